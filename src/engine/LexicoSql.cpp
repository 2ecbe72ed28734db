/*
 * Splits SQL text into symbols in one left-to-right pass, and uses that split to find a table's
 * named primary key. fSimbolosSql skips blanks and comments, reads quoted runs through fimCitado
 * and tags names, numbers and single signs. fNomeDaChavePrimaria walks those symbols, tracking
 * parenthesis depth.
 */
#include "LexicoSql.h"

namespace vvz::motor {

namespace {

bool inicioDeNome(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
// The characters $ # @ are allowed only after a name's first character; at the start they become
// signs.
bool parteDeNome(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#') || c == QLatin1Char('@');
}

/// The end of a quoted run that starts at i (on the opening quote) and closes with `fecha`,
/// a doubled closing quote standing for one; the unquoted text goes to `conteudo`.
qsizetype fimCitado(const QString& s, qsizetype i, QChar fecha, QString& conteudo) {
    // Returns the position just past the closing quote, or n when it never closes. Example: for
    // 'it''s' from 0, conteudo becomes it's and the result is 7.
    const qsizetype n = s.size();
    for (++i; i < n; ++i) {
        if (s[i] == fecha) {
            if (i + 1 < n && s[i + 1] == fecha) {
                conteudo += fecha;
                ++i;
                continue;
            }
            return i + 1;
        }
        conteudo += s[i];
    }
    return n;
}

}  // namespace

std::vector<SimboloSql> fSimbolosSql(const QString& sql) {
    std::vector<SimboloSql> simbolos;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // The newline that ends a line comment is then skipped as a blank.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype fim = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = fim < 0 ? n : fim + 2;
            continue;
        }
        // A character no branch below claims stays a one-character sign, so every pass advances at
        // least one position.
        SimboloSql s{SimboloSql::Tipo::sinal, i, 1, QString(c)};
        if (c == QLatin1Char('\'')) {
            s.tipo = SimboloSql::Tipo::texto;
            s.nome.clear();
            s.tamanho = fimCitado(sql, i, c, s.nome) - i;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            s.tipo = SimboloSql::Tipo::nomeCitado;
            s.nome.clear();
            const QChar fecha = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            s.tamanho = fimCitado(sql, i, fecha, s.nome) - i;
        } else if (inicioDeNome(c)) {
            qsizetype j = i + 1;
            while (j < n && parteDeNome(sql[j])) ++j;
            s.tipo = SimboloSql::Tipo::palavra;
            s.tamanho = j - i;
            s.nome = sql.mid(i, s.tamanho);
        } else if (c.isDigit()) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('.'))) ++j;
            s.tipo = SimboloSql::Tipo::numero;
            s.tamanho = j - i;
            s.nome = sql.mid(i, s.tamanho);
        }
        i += s.tamanho;
        simbolos.push_back(std::move(s));
    }
    return simbolos;
}

QString fNomeDaChavePrimaria(const QString& definicaoTabela) {
    const std::vector<SimboloSql> s = fSimbolosSql(definicaoTabela);
    const auto palavra = [&s](std::size_t k, const char* texto) {
        return k < s.size() && s[k].tipo == SimboloSql::Tipo::palavra &&
               s[k].nome.compare(QLatin1String(texto), Qt::CaseInsensitive) == 0;
    };
    // Only inside the table's own parentheses: a name in a CHECK or DEFAULT expression is not it.
    int nivel = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k].tipo == SimboloSql::Tipo::sinal) {
            if (s[k].nome == QStringLiteral("(")) ++nivel;
            if (s[k].nome == QStringLiteral(")")) --nivel;
            continue;
        }
        // The name, PRIMARY and KEY must all follow CONSTRAINT; the first match wins. Example: (id
        // INT CONSTRAINT pk PRIMARY KEY) gives pk.
        if (nivel != 1 || !palavra(k, "CONSTRAINT") || k + 3 >= s.size()) continue;
        const SimboloSql& nome = s[k + 1];
        if ((nome.tipo == SimboloSql::Tipo::palavra || nome.tipo == SimboloSql::Tipo::nomeCitado) &&
            palavra(k + 2, "PRIMARY") && palavra(k + 3, "KEY"))
            return nome.nome;
    }
    return {};
}

}  // namespace vvz::motor
