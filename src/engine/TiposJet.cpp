/*
 * Turns the old engine's declared type words into SQLite statements. fTipoJet reads one declared
 * type, fComandoEstrutura finds the table a CREATE or ALTER statement touches, and
 * fTrocarPalavrasDeTipo rewrites an AUTOINCREMENT type word before SQLite sees it. From the
 * columns read back, fComandosJet builds the count rows, data repairs and triggers that enforce
 * the words. fNomesGatilhosJet lists the same trigger names, so they can be found and dropped.
 * Both build each name through fNomeGatilho with the same prefixes, so the two must change
 * together. Statements are read as fSimbolosSql tokens through small look-ahead helpers that check
 * bounds themselves.
 */
#include "TiposJet.h"

#include "LexicoSql.h"

#include <QRegularExpression>

namespace vvz::motor {

namespace {

// The reserved table holding one count row per (table, field) counter. Its rows outlive the
// table's own rows, which keeps a number from being handed out twice.
const char* const kTabelaContadores = "_vvz_contadores";

// True when token k is the given keyword, in any case. An index past the end gives false, so
// callers can look ahead without checking the size.
bool fPalavra(const std::vector<SimboloSql>& s, std::size_t k, const char* texto) {
    return k < s.size() && s[k].tipo == SimboloSql::Tipo::palavra &&
           s[k].nome.compare(QLatin1String(texto), Qt::CaseInsensitive) == 0;
}

// A punctuation token matched exactly; an index past the end gives false.
bool fSinal(const std::vector<SimboloSql>& s, std::size_t k, const char* texto) {
    return k < s.size() && s[k].tipo == SimboloSql::Tipo::sinal &&
           s[k].nome == QLatin1String(texto);
}

// A bare word or a quoted name with text. Keywords pass as well, since they are words to the
// tokenizer.
bool fNome(const std::vector<SimboloSql>& s, std::size_t k) {
    return k < s.size() &&
           (s[k].tipo == SimboloSql::Tipo::palavra || s[k].tipo == SimboloSql::Tipo::nomeCitado) &&
           !s[k].nome.isEmpty();
}

/// The name at k, or the one after "schema." there; k ends past it. Empty when there is none.
QString fNomeDeObjeto(const std::vector<SimboloSql>& s, std::size_t& k) {
    // At "dbo.t" this returns "t" and moves k past it. When "dbo." has no name after it, the
    // result is empty and k is not moved.
    if (!fNome(s, k)) return {};
    if (fSinal(s, k + 1, ".")) {
        if (!fNome(s, k + 2)) return {};
        k += 2;
    }
    return s[k++].nome;
}

}  // namespace

// A name holding a double quote, such as a"b, comes back as "a""b", so any name can be placed in
// generated SQL as an identifier.
QString fCitarNome(const QString& vNome) {
    QString s = vNome;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString fCitarTexto(const QString& vTexto) {
    QString s = vTexto;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString fTextoCampoPequeno() {
    return QStringLiteral(
        "O campo é pequeno demais para aceitar a quantidade de dados que você tentou adicionar.");
}

// "counter(100, 5)" gives a contador with seed 100 and step 5. "TEXT(300)", "TEXT" without a size,
// and anything unmatched give outro.
TipoJet fTipoJet(const QString& vDeclarado) {
    // The seed may be negative but the step may not, so a step of 0 is the only one refused below.
    // Fifteen digits at most keeps toLongLong in range.
    static const QRegularExpression contador(
        QStringLiteral("^(?:COUNTER|AUTOINCREMENT)(?:\\s*\\(\\s*(-?\\d{1,15})\\s*,\\s*(\\d{1,15})"
                       "\\s*\\))?$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression texto(
        QStringLiteral("^(?:TEXT|CHAR|CHARACTER|VARCHAR|STRING|ALPHANUMERIC|NCHAR|NVARCHAR)"
                       "\\s*\\(\\s*(\\d{1,5})\\s*\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression simNao(
        QStringLiteral("^(?:YESNO|BIT|LOGICAL|LOGICAL1|BOOLEAN)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString d = vDeclarado.trimmed();
    TipoJet t;
    if (const auto m = contador.match(d); m.hasMatch()) {
        if (m.hasCaptured(1)) {
            t.semente = m.captured(1).toLongLong();
            t.passo = m.captured(2).toLongLong();
            // An empty brace returns the default TipoJet: outro, seed 1, step 1.
            if (t.passo <= 0) return {};
        }
        t.tipo = TipoJet::Tipo::contador;
    } else if (const auto n = texto.match(d); n.hasMatch()) {
        // Up to five digits can reach 99999, hence the range check.
        t.tamanho = n.captured(1).toLongLong();
        if (t.tamanho < 1 || t.tamanho > 255) return {};
        t.tipo = TipoJet::Tipo::texto;
    } else if (simNao.match(d).hasMatch()) {
        t.tipo = TipoJet::Tipo::simNao;
    }
    return t;
}

ComandoEstrutura fComandoEstrutura(const QString& vSql) {
    // Looking at the first six characters spares tokenizing every statement. "ALTER" must be
    // followed by a blank so that a longer word starting with it is passed over.
    const QString inicio = vSql.trimmed().left(6);
    if (inicio.compare(QLatin1String("CREATE"), Qt::CaseInsensitive) != 0 &&
        inicio.compare(QLatin1String("ALTER "), Qt::CaseInsensitive) != 0 &&
        inicio.compare(QLatin1String("ALTER\t"), Qt::CaseInsensitive) != 0 &&
        inicio.compare(QLatin1String("ALTER\n"), Qt::CaseInsensitive) != 0)
        return {};
    const std::vector<SimboloSql> s = fSimbolosSql(vSql);
    ComandoEstrutura c;
    // k points at the name after "CREATE TABLE" or "ALTER TABLE".
    std::size_t k = 2;
    // "CREATE TEMP TABLE" has TEMP at index 1, so it fails both this test and the ALTER test
    // below, giving nenhum.
    if (fPalavra(s, 0, "CREATE") && fPalavra(s, 1, "TABLE")) {
        if (fPalavra(s, 2, "IF") && fPalavra(s, 3, "NOT") && fPalavra(s, 4, "EXISTS")) k = 5;
        c.tabela = fNomeDeObjeto(s, k);
        // When no name can be read, the type stays nenhum.
        if (!c.tabela.isEmpty()) c.tipo = ComandoEstrutura::Tipo::criar;
        return c;
    }
    if (!fPalavra(s, 0, "ALTER") || !fPalavra(s, 1, "TABLE")) return {};
    c.tabela = fNomeDeObjeto(s, k);
    if (c.tabela.isEmpty()) return {};
    c.tipo = ComandoEstrutura::Tipo::alterar;
    // An ALTER other than a rename (ADD, DROP, ...) reports only the table.
    if (!fPalavra(s, k, "RENAME")) return c;
    ++k;
    // The new table name is a single token; no schema is read before it.
    if (fPalavra(s, k, "TO") && fNome(s, k + 1)) {
        c.novoNome = s[k + 1].nome;
        return c;
    }
    // Both "RENAME COLUMN a TO b" and "RENAME a TO b" reach the test below. Any other shape
    // returns alterar with the field names left empty.
    if (fPalavra(s, k, "COLUMN")) ++k;
    if (fNome(s, k) && fPalavra(s, k + 1, "TO") && fNome(s, k + 2)) {
        c.campo = s[k].nome;
        c.novoCampo = s[k + 2].nome;
    }
    return c;
}

namespace {

QString fNomeGatilho(const QString& vTipo, const QString& vTabela) {
    return kPrefixoGatilhoJet + vTipo + vTabela;
}

}  // namespace

// The names come in the order fComandosJet makes the triggers: one per counter, in column order;
// then the insert/update pair for text sizes; then the pair for yes/no fields. Each pair appears
// only when some column needs it.
QStringList fNomesGatilhosJet(const QString& vTabela, const std::vector<ColunaJet>& vColunas) {
    QStringList nomes;
    bool texto = false, simNao = false;
    for (const ColunaJet& c : vColunas) {
        texto = texto || c.tipo.tipo == TipoJet::Tipo::texto;
        simNao = simNao || c.tipo.tipo == TipoJet::Tipo::simNao;
        if (c.tipo.tipo == TipoJet::Tipo::contador)
            nomes << fNomeGatilho(QStringLiteral("contador_"), vTabela + QLatin1Char('.') + c.nome);
    }
    if (texto)
        nomes << fNomeGatilho(QStringLiteral("tamanho_i_"), vTabela)
              << fNomeGatilho(QStringLiteral("tamanho_u_"), vTabela);
    if (simNao)
        nomes << fNomeGatilho(QStringLiteral("simnao_i_"), vTabela)
              << fNomeGatilho(QStringLiteral("simnao_u_"), vTabela);
    return nomes;
}

QString fTrocarPalavrasDeTipo(const QString& vSql) {
    // Without the word anywhere, the text comes back unchanged and no tokens are built.
    if (!vSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive)) return vSql;
    const std::vector<SimboloSql> s = fSimbolosSql(vSql);
    // Where a field's definition starts: inside the first parentheses of CREATE TABLE, after the
    // opening one or a comma; in ALTER TABLE, after ADD [COLUMN].
    std::vector<std::size_t> inicios;
    if (fPalavra(s, 0, "CREATE") && fPalavra(s, 1, "TABLE")) {
        int nivel = 0;
        for (std::size_t k = 2; k < s.size(); ++k) {
            // "(" is tested before ")" and ",", and only the outer parentheses count. In "(a
            // AUTOINCREMENT, b NUMERIC(10, 2))" the comma inside NUMERIC is at level 2, so it does
            // not start a field.
            if (fSinal(s, k, "(") && ++nivel == 1) inicios.push_back(k + 1);
            if (fSinal(s, k, ")") && --nivel == 0) break;
            if (fSinal(s, k, ",") && nivel == 1) inicios.push_back(k + 1);
        }
    } else if (fPalavra(s, 0, "ALTER") && fPalavra(s, 1, "TABLE")) {
        for (std::size_t k = 2; k < s.size(); ++k)
            if (fPalavra(s, k, "ADD")) {
                // Only the first ADD is used, since ALTER TABLE adds one field.
                inicios.push_back(fPalavra(s, k + 1, "COLUMN") ? k + 2 : k + 1);
                break;
            }
    }
    // Replacing shortens the text (13 characters become 7), so the loop works from the last start
    // backwards; the token offsets of earlier starts still point into unchanged text. "id INTEGER
    // PRIMARY KEY AUTOINCREMENT" is left as it is, because the token after the name is INTEGER.
    QString r = vSql;
    // From the end, so that the positions still to replace stay valid.
    for (auto it = inicios.rbegin(); it != inicios.rend(); ++it)
        if (fNome(s, *it) && fPalavra(s, *it + 1, "AUTOINCREMENT"))
            r.replace(s[*it + 1].inicio, s[*it + 1].tamanho, QStringLiteral("COUNTER"));
    return r;
}

QStringList fComandosJet(const QString& vTabela, const std::vector<ColunaJet>& vColunas) {
    QStringList comandos;
    // The table name is quoted two ways: as an identifier for statements, and as a text literal
    // for the count rows' tabela column.
    const QString t = fCitarNome(vTabela);
    const QString tabelaTexto = fCitarTexto(vTabela);
    const QString contadores = QString::fromLatin1(kTabelaContadores);
    QStringList textosMaiores, camposTexto, simNaoFora, camposSimNao, ajustesSimNao;
    for (const ColunaJet& c : vColunas) {
        const QString n = fCitarNome(c.nome);
        const QString novo = QStringLiteral("NEW.") + n;
        switch (c.tipo.tipo) {
            case TipoJet::Tipo::outro:
                break;
            case TipoJet::Tipo::texto:
                textosMaiores
                    << QStringLiteral("length(%1) > %2").arg(novo, QString::number(c.tipo.tamanho));
                camposTexto << n;
                break;
            case TipoJet::Tipo::simNao:
                // For a null value, NEW.x NOT IN (0, -1) is null rather than true, so a null alone
                // never fires the yes/no triggers.
                simNaoFora << novo + QStringLiteral(" NOT IN (0, -1)");
                camposSimNao << n;
                // The fix-up leaves nulls, 0 and -1 alone and makes anything else -1. A row these
                // triggers have written therefore no longer matches their WHEN.
                ajustesSimNao << QStringLiteral(
                                     "%1 = CASE WHEN %1 IS NULL OR %1 IN (0, -1) THEN "
                                     "%1 ELSE -1 END")
                                     .arg(n);
                // Values stored before the rule: the old engine never held anything but 0 and -1.
                comandos
                    << QStringLiteral("UPDATE %1 SET %2 = -1 WHERE %2 NOT IN (0, -1)").arg(t, n);
                break;
            case TipoJet::Tipo::contador: {
                const QString campo = fCitarTexto(c.nome);
                const QString onde =
                    QStringLiteral("tabela = %1 AND campo = %2").arg(tabelaTexto, campo);
                // antes is the number just before the first one. With seed 100 and step 5 it is
                // 95, so the first number handed out is 95 + 5 = 100.
                const QString antes = QString::number(c.tipo.semente - c.tipo.passo);
                // The count row is inserted only when none exists, so a count kept from before is
                // never lowered. Its value is the larger of the rows' highest number and antes:
                // with rows holding 120 it is 120, with rows holding only 3 it stays 95.
                const QString passo = QString::number(c.tipo.passo);
                // One substitution per text, so a name holding "%1" is never read as a marker.
                comandos << QStringLiteral(
                                "CREATE TABLE IF NOT EXISTS %1 (tabela TEXT NOT NULL COLLATE "
                                "NOCASE, campo TEXT NOT NULL COLLATE NOCASE, valor INTEGER NOT "
                                "NULL, passo INTEGER NOT NULL, PRIMARY KEY (tabela, campo))")
                                .arg(contadores);
                // The count starts past every number the rows already hold, and rows without one
                // (a counter added to a table with rows) are numbered in their order.
                comandos << QStringLiteral(
                                "INSERT OR IGNORE INTO %1 (tabela, campo, valor, passo) "
                                "SELECT %2, %3, max(coalesce(max(%4), %5), %5), %6 "
                                "FROM %7")
                                .arg(contadores, tabelaTexto, campo, n, antes, passo, t);
                // Numbers the rows that still have none, with k = 1, 2, ... in rowid order. With
                // the count at 120 and step 5, they get 125 and 130.
                comandos << QStringLiteral(
                                "UPDATE %1 SET %2 = _vvz_c.valor + _vvz_n.k * _vvz_c.passo FROM "
                                "(SELECT rowid AS r, row_number() OVER (ORDER BY rowid) AS k FROM "
                                "%1 WHERE %2 IS NULL) AS _vvz_n, (SELECT valor, passo FROM %3 "
                                "WHERE %4) AS _vvz_c WHERE %1.rowid = _vvz_n.r")
                                .arg(t, n, contadores, onde);
                // Raises the count to the largest number now stored (130 in that example), so the
                // trigger's next number follows the ones just given.
                comandos << QStringLiteral(
                                "UPDATE %1 SET valor = max(valor, coalesce((SELECT "
                                "max(%2) FROM %3), valor)) WHERE %4")
                                .arg(contadores, n, t, onde);
                // The trigger first re-creates the count row if it is gone, then moves the count.
                // A row added without a number advances it one step; an integer above the count
                // becomes the count; anything else leaves it. Last, it writes the count into the
                // new row when the number was left null.
                comandos << QStringLiteral(
                                "CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN "
                                "INSERT OR IGNORE INTO %3 (tabela, campo, valor, passo) VALUES "
                                "(%4, %5, %6, %7); "
                                "UPDATE %3 SET valor = CASE WHEN %8 IS NULL THEN valor + passo "
                                "WHEN typeof(%8) = 'integer' AND %8 > valor THEN %8 ELSE valor "
                                "END WHERE %9; "
                                "UPDATE %2 SET %10 = (SELECT valor FROM %3 WHERE %9) WHERE %8 IS "
                                "NULL AND rowid = NEW.rowid; END")
                                .arg(fCitarNome(fNomeGatilho(QStringLiteral("contador_"),
                                                             vTabela + QLatin1Char('.') + c.nome)),
                                     t, contadores, tabelaTexto, campo, antes, passo, novo, onde,
                                     n);
                break;
            }
        }
    }
    if (!camposTexto.isEmpty()) {
        // A value is refused when any one text field is longer than its declared size.
        const QString quando = textosMaiores.join(QStringLiteral(" OR "));
        const QString corpo = QStringLiteral(" BEGIN SELECT RAISE(ABORT, %1); END")
                                  .arg(fCitarTexto(fTextoCampoPequeno()));
        comandos << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 WHEN %3")
                            .arg(fCitarNome(fNomeGatilho(QStringLiteral("tamanho_i_"), vTabela)), t,
                                 quando) +
                        corpo;
        // UPDATE OF fires only when a listed text field is in the statement's SET list.
        comandos << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN %4")
                            .arg(fCitarNome(fNomeGatilho(QStringLiteral("tamanho_u_"), vTabela)),
                                 camposTexto.join(QStringLiteral(", ")), t, quando) +
                        corpo;
    }
    if (!camposSimNao.isEmpty()) {
        const QString quando = simNaoFora.join(QStringLiteral(" OR "));
        // One body fixes every yes/no field of the row at once, whichever field was out of range.
        const QString corpo = QStringLiteral(" BEGIN UPDATE %1 SET %2 WHERE rowid = NEW.rowid; END")
                                  .arg(t, ajustesSimNao.join(QStringLiteral(", ")));
        comandos << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN %3")
                            .arg(fCitarNome(fNomeGatilho(QStringLiteral("simnao_i_"), vTabela)), t,
                                 quando) +
                        corpo;
        // As with text, the update trigger fires only when a yes/no field is in the SET list.
        comandos << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN %4")
                            .arg(fCitarNome(fNomeGatilho(QStringLiteral("simnao_u_"), vTabela)),
                                 camposSimNao.join(QStringLiteral(", ")), t, quando) +
                        corpo;
    }
    return comandos;
}

}  // namespace vvz::motor
