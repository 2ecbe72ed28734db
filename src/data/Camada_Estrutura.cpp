// The layer's schema changes and schema queries. Each change is queued as an item and run
// later; the server's statements are built here as text, so every name that goes into them is
// checked to be a plain name and every text value is quoted with its apostrophes doubled.

#include "Camada_BaseDados.h"

#include "EstruturaArquivo.h"
#include "base/ErrosBanco.h"
#include "base/Interacao.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace vvz {

// Accepts a letter or underscore followed by letters, digits or underscores, so a name that passes
// can be pasted into statement text unquoted. "Preco_1" passes; an empty string, "1Preco",
// "dbo.Preco" and anything with a space, bracket or apostrophe fail. The static regex is built
// once.
bool fNomeSimples(const QString& vNome) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(vNome).hasMatch();
}

// Also used when a default value is refused, so the message can quote a value rather than a name.
Erro erroNome(const QString& vNome) {
    return Erro{erros::kChamadaInvalida,
                QStringLiteral("Nome inválido para a estrutura: '%1'.").arg(vNome)};
}

namespace {

// Gives the yes/no words used in the lines of an item's detail text.
QString fSimNao(bool v) {
    return v ? QStringLiteral("Sim") : QStringLiteral("Não");
}

// Doubles each apostrophe and wraps the result in apostrophes. For example, O'Brien becomes
// 'O''Brien', which is safe to paste into a server statement.
QString fApostrofos(const QString& v) {
    QString r = v;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

Erro erroTipo(const QString& vDefinicao) {
    return Erro{erros::kChamadaInvalida,
                QStringLiteral("Tipo de campo desconhecido: '%1'.").arg(vDefinicao)};
}

/// A Jet type word (upper case, trimmed) in the server's types; none when unknown.
std::optional<QString> fTipoServidor(const QString& vTipo) {
    // Expects the type word already upper-cased and trimmed, because all matching here is exact.
    // "TEXT(50)" becomes "NVARCHAR(50)". "TEXT(12345)", "TEXT (50)" and a bare "TEXT" match
    // neither this pattern nor the table, so they yield none.
    static const QRegularExpression texto(QStringLiteral("^TEXT\\(([0-9]{1,4})\\)$"));
    if (const auto m = texto.match(vTipo); m.hasMatch())
        return QStringLiteral("NVARCHAR(") + m.captured(1) + QLatin1Char(')');
    // Each Jet word maps to one server type. INTEGER becomes SMALLINT and LONG becomes INT, and
    // COUNTER carries its identity and NOT NULL clauses in the type text.
    static const std::pair<const char*, const char*> tabela[] = {
        {"MEMO", "NVARCHAR(MAX)"},
        {"BYTE", "TINYINT"},
        {"INTEGER", "SMALLINT"},
        {"LONG", "INT"},
        {"SINGLE", "REAL"},
        {"DOUBLE", "FLOAT"},
        {"DATE", "DATETIME"},
        {"DATETIME", "DATETIME"},
        {"CURRENCY", "MONEY"},
        {"COUNTER", "INT IDENTITY(1,1) NOT NULL"},
        // The Jet words of a yes/no field are the ones that really are bit fields.
        {"YESNO", "BIT"},
        {"BIT", "BIT"},
        {"LOGICAL", "BIT"},
        {"BOOLEAN", "BIT"},
    };
    // A linear scan for an exact match, so lower-case input is never found.
    for (const auto& [jet, servidor] : tabela)
        if (vTipo == QLatin1String(jet)) return QString::fromLatin1(servidor);
    return std::nullopt;
}

/// A default value as statement text: quoted when the field holds text; otherwise only a
/// number or a bare word (TRUE, NULL, a function without arguments) is taken.
std::optional<QString> fValorPadrao(const Camada_BaseDados_Estrutura& vItem) {
    // A text default is quoted whole and is not trimmed, so its surrounding spaces stay part of
    // the value.
    if (vItem.CampoTexto) return fApostrofos(vItem.ValorPadrao);
    // Takes an optional minus sign, digits and an optional decimal part, or a bare word optionally
    // followed by "()". "-1.5", "TRUE" and "GETDATE()" pass; "1e3", "'x'" and "F(1)" fail. The
    // trimmed value is what gets returned.
    static const QRegularExpression re(
        QStringLiteral("^(-?[0-9]+(\\.[0-9]+)?|[A-Za-z_][A-Za-z0-9_]*(\\(\\))?)$"));
    const QString v = vItem.ValorPadrao.trimmed();
    if (!re.match(v).hasMatch()) return std::nullopt;
    return v;
}

// Gives the bracketed name of a field's default constraint. Table Produto and field Preco give
// [VP_Produto_Preco]. Callers check both names with fNomeSimples first.
QString fRestricaoPadrao(const QString& t, const QString& c) {
    return QStringLiteral("[VP_") + t + QLatin1Char('_') + c + QLatin1Char(']');
}

}  // namespace

// ---- Items ----

Camada_BaseDados_Estrutura Camada_BaseDados_Estrutura::AddTabela(
    qint32 newTipoOperacao, const QString& newTabela, const QString& newCamposSeparadosPorVirgula,
    const QString& newTabelaDestino, bool newIgnorarErro) {
    // Fields this builder does not set keep the values the type gives them, including Criado,
    // which ESTRUTURA_Executar reads to skip items.
    Camada_BaseDados_Estrutura e;
    e.TipoOperacao = newTipoOperacao;
    e.Tabela = newTabela;
    e.CamposSeparadosPorVirgula = newCamposSeparadosPorVirgula;
    e.TabelaDestino = newTabelaDestino;
    e.IgnorarErro = newIgnorarErro;
    return e;
}

// Builds a field item. Only Tabela, Campo, CampoDestino, ValorPadrao, CampoTexto and IgnorarErro
// are set.
Camada_BaseDados_Estrutura Camada_BaseDados_Estrutura::AddCampo(
    qint32 newTipoOperacao, const QString& newTabela, const QString& newCampo,
    const QString& newCampoDestino, const QString& newValorPadrao, bool newCampoTexto,
    bool newIgnorarErro) {
    Camada_BaseDados_Estrutura e;
    e.TipoOperacao = newTipoOperacao;
    e.Tabela = newTabela;
    e.Campo = newCampo;
    e.CampoDestino = newCampoDestino;
    e.ValorPadrao = newValorPadrao;
    e.CampoTexto = newCampoTexto;
    e.IgnorarErro = newIgnorarErro;
    return e;
}

// Builds an index item. Unico, Primario and IgnorarErro arrive as separate flags here.
Camada_BaseDados_Estrutura Camada_BaseDados_Estrutura::AddIndice(
    qint32 newTipoOperacao, const QString& newTabela, const QString& newIndice,
    const QString& newCamposSeparadosPorVirgula, bool newUnico, bool newPrimario,
    const QString& newIndiceDestino, bool newIgnorarErro) {
    Camada_BaseDados_Estrutura e;
    e.TipoOperacao = newTipoOperacao;
    e.Tabela = newTabela;
    e.Indice = newIndice;
    e.CamposSeparadosPorVirgula = newCamposSeparadosPorVirgula;
    e.Unico = newUnico;
    e.Primario = newPrimario;
    e.IndiceDestino = newIndiceDestino;
    e.IgnorarErro = newIgnorarErro;
    return e;
}

// Unpacks the options into the flag overload above, in the same order.
Camada_BaseDados_Estrutura Camada_BaseDados_Estrutura::AddIndice(
    qint32 newTipoOperacao, const QString& newTabela, const QString& newIndice,
    const QString& newCamposSeparadosPorVirgula, const OpcoesCriacaoIndice& newOpcoes,
    const QString& newIndiceDestino) {
    return AddIndice(newTipoOperacao, newTabela, newIndice, newCamposSeparadosPorVirgula,
                     newOpcoes.unico, newOpcoes.primario, newIndiceDestino, newOpcoes.ignorarErro);
}

// ---- Texts ----

std::optional<QString> fDefinicaoServidor(const QString& vCampo) {
    // Splits the definition at its first space. No space, or a leading space, yields none. The
    // name keeps its trailing space, so the result is name, space, server type. "Preco currency"
    // becomes "Preco MONEY".
    const qsizetype branco = vCampo.indexOf(QLatin1Char(' '));
    if (branco <= 0) return std::nullopt;
    const QString nome = vCampo.left(branco + 1);
    if (!fNomeSimples(nome.trimmed())) return std::nullopt;
    // Upper-cases the type part, so lower-case Jet words are accepted even though fTipoServidor
    // compares exactly.
    const auto tipo = fTipoServidor(vCampo.mid(branco + 1).toUpper().trimmed());
    if (!tipo) return std::nullopt;
    return nome + *tipo;
}

// Builds a title line followed by tab-indented label lines, joined by kCrLf. Field creation gives
// "Criando Campo", then "\tTabela: T" and "\tCampo: C". An operation this switch does not know
// gives an empty text, which ESTRUTURA_Executar treats as nothing to run.
QString fDetalheEstrutura(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& i) {
    using Linha = std::pair<QString, QString>;
    QString titulo;
    std::vector<Linha> linhas{{QStringLiteral("Tabela: "), i.Tabela}};
    switch (vFila) {
        case kFilaTabela:
            switch (i.TipoOperacao) {
                case kTabelaCriar:
                    titulo = QStringLiteral("Criando Tabela");
                    linhas.push_back({QStringLiteral("Campos: "), i.CamposSeparadosPorVirgula});
                    break;
                case kTabelaDeletar:
                    titulo = QStringLiteral("Deletando Tabela");
                    break;
                case kTabelaAlterarNome:
                    titulo = QStringLiteral("Alterando Nome de Tabela");
                    linhas.push_back({QStringLiteral("Nova Tabela: "), i.TabelaDestino});
                    break;
                default:
                    return {};
            }
            break;
        case kFilaCampo:
            linhas.push_back({QStringLiteral("Campo: "), i.Campo});
            switch (i.TipoOperacao) {
                case kCampoCriar:
                    titulo = QStringLiteral("Criando Campo");
                    break;
                case kCampoDeletar:
                    titulo = QStringLiteral("Deletando Campo");
                    break;
                case kCampoAlterarNome:
                    titulo = QStringLiteral("Alterando Nome de Campo");
                    linhas.push_back({QStringLiteral("Novo Campo: "), i.CampoDestino});
                    break;
                case kCampoAlterarValorPadrao:
                    titulo = QStringLiteral("Alterando Valor Padrão de Campo");
                    linhas.push_back({QStringLiteral("Valor Padrão: "), i.ValorPadrao});
                    linhas.push_back({QStringLiteral("Campo Texto: "), fSimNao(i.CampoTexto)});
                    break;
                case kCampoAlterarTamanho:
                    titulo = QStringLiteral("Alterando Tamanho do Campo");
                    linhas.push_back({QStringLiteral("Tamanho: "), i.CampoDestino});
                    // A size change always concerns a text field, because Est_Campo_AlterarTamanho
                    // queues it with CampoTexto set.
                    linhas.push_back({QStringLiteral("Campo Texto: "), QStringLiteral("Sim")});
                    break;
                default:
                    return {};
            }
            break;
        case kFilaIndice:
            linhas.push_back({QStringLiteral("Índice: "), i.Indice});
            switch (i.TipoOperacao) {
                case kIndiceCriar:
                    titulo = QStringLiteral("Criando Índice");
                    linhas.push_back({QStringLiteral("Campos: "), i.CamposSeparadosPorVirgula});
                    linhas.push_back({QStringLiteral("Índice Único: "), fSimNao(i.Unico)});
                    linhas.push_back({QStringLiteral("Índice Primário: "), fSimNao(i.Primario)});
                    break;
                case kIndiceDeletar:
                    titulo = QStringLiteral("Deletando Índice");
                    break;
                case kIndiceAlterarNome:
                    titulo = QStringLiteral("Alterando Nome de Índice");
                    linhas.push_back({QStringLiteral("Novo Índice: "), i.IndiceDestino});
                    break;
                default:
                    return {};
            }
            break;
    }
    QStringList texto;
    for (const auto& [rotulo, valor] : linhas) texto << QLatin1Char('\t') + rotulo + valor;
    // The title comes first so that a caller can take it alone with section(kCrLf, 0, 0).
    return titulo + kCrLf + texto.join(kCrLf);
}

// Fills vComandos with the server statements for one item, to be run in order. The list is cleared
// first. The table name is checked for every queue, and the first bad name or type returns an
// error with an empty list. An unknown operation gives no statements and no error.
Erro fComandosServidor(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& i,
                       QStringList& vComandos) {
    vComandos.clear();
    const QString& t = i.Tabela;
    if (!fNomeSimples(t)) return erroNome(t);
    const QString alterar = QStringLiteral("ALTER TABLE ") + t;
    if (vFila == kFilaTabela) {
        switch (i.TipoOperacao) {
            case kTabelaCriar: {
                QStringList definicoes;
                // Each comma-separated part is trimmed and converted, and one bad part fails the
                // whole item. "A LONG, B TEXT(10)" on table T gives "CREATE TABLE T(A INT,B
                // NVARCHAR(10))".
                for (const QString& parte : i.CamposSeparadosPorVirgula.split(QLatin1Char(','))) {
                    const auto d = fDefinicaoServidor(parte.trimmed());
                    if (!d) return erroTipo(parte.trimmed());
                    definicoes << *d;
                }
                vComandos << QStringLiteral("CREATE TABLE ") + t + QLatin1Char('(') +
                                 definicoes.join(QLatin1Char(',')) + QLatin1Char(')');
                return {};
            }
            case kTabelaDeletar:
                vComandos << QStringLiteral("DROP TABLE ") + t;
                return {};
            case kTabelaAlterarNome:
                if (!fNomeSimples(i.TabelaDestino)) return erroNome(i.TabelaDestino);
                // sp_rename receives both table names as quoted literals.
                vComandos << QStringLiteral("EXEC SP_RENAME ") + fApostrofos(t) +
                                 QStringLiteral(", ") + fApostrofos(i.TabelaDestino);
                return {};
            default:
                return {};
        }
    }
    if (vFila == kFilaCampo) {
        if (i.TipoOperacao == kCampoCriar) {
            // The field name is checked inside fDefinicaoServidor, so this branch does not check
            // it separately.
            const auto d = fDefinicaoServidor(i.Campo);
            if (!d) return erroTipo(i.Campo);
            vComandos << alterar + QStringLiteral(" ADD ") + *d;
            return {};
        }
        const QString& c = i.Campo;
        // Every other field operation names an existing field, which must be a plain name.
        if (!fNomeSimples(c)) return erroNome(c);
        const QString restricao = fRestricaoPadrao(t, c);
        switch (i.TipoOperacao) {
            case kCampoDeletar:
                // The named default constraint is dropped before the column, because the server
                // refuses to drop a column that a default constraint still depends on.
                vComandos << alterar + QStringLiteral(" DROP CONSTRAINT ") + restricao
                          << alterar + QStringLiteral(" DROP COLUMN ") + c;
                return {};
            case kCampoAlterarNome:
                if (!fNomeSimples(i.CampoDestino)) return erroNome(i.CampoDestino);
                // The names are already plain, so 'T.[C]' can be built without quoting. The third
                // argument tells sp_rename to rename a column.
                vComandos << QStringLiteral("EXEC SP_RENAME '") + t + QStringLiteral(".[") + c +
                                 QStringLiteral("]', '") + i.CampoDestino +
                                 QStringLiteral("', 'COLUMN'");
                return {};
            // Three statements in order: drop the old default constraint, add the new one under
            // the same name, then write the value into rows where the field is NULL. A value
            // fValorPadrao refuses is reported through erroNome.
            case kCampoAlterarValorPadrao: {
                const auto v = fValorPadrao(i);
                if (!v) return erroNome(i.ValorPadrao);
                vComandos << alterar + QStringLiteral(" DROP CONSTRAINT ") + restricao
                          << alterar + QStringLiteral(" ADD CONSTRAINT ") + restricao +
                                 QStringLiteral(" DEFAULT ") + *v + QStringLiteral(" FOR ") + c
                          << QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + c +
                                 QStringLiteral(" = ") + *v + QStringLiteral(" WHERE ") + c +
                                 QStringLiteral(" IS NULL");
                return {};
            }
            case kCampoAlterarTamanho: {
                // CampoDestino holds the size in parentheses, as queued by
                // Est_Campo_AlterarTamanho, so "TEXT" plus "(40)" becomes "TEXT(40)" and then
                // NVARCHAR(40).
                const auto tipo = fTipoServidor(QStringLiteral("TEXT") + i.CampoDestino);
                if (!tipo) return erroTipo(QStringLiteral("TEXT") + i.CampoDestino);
                vComandos << alterar + QStringLiteral(" ALTER COLUMN ") + c + QLatin1Char(' ') +
                                 *tipo;
                return {};
            }
            default:
                return {};
        }
    }
    const QString& ind = i.Indice;
    if (!fNomeSimples(ind)) return erroNome(ind);
    switch (i.TipoOperacao) {
        case kIndiceCriar: {
            // Each listed field must be a plain name. The list is then pasted as written, spaces
            // included.
            for (const QString& parte : i.CamposSeparadosPorVirgula.split(QLatin1Char(',')))
                if (!fNomeSimples(parte.trimmed())) return erroNome(parte.trimmed());
            // UNIQUE and CLUSTERED are added by the flags, and a primary index is also placed ON
            // [PRIMARY]. The doubled spaces this produces do not change the statement.
            vComandos << QStringLiteral("CREATE ") +
                             (i.Unico ? QStringLiteral(" UNIQUE ") : QString()) +
                             (i.Primario ? QStringLiteral(" CLUSTERED ") : QString()) +
                             QStringLiteral(" INDEX ") + ind + QStringLiteral(" ON ") + t +
                             QStringLiteral(" (") + i.CamposSeparadosPorVirgula + QLatin1Char(')') +
                             (i.Primario ? QStringLiteral(" ON [PRIMARY]") : QString());
            return {};
        }
        case kIndiceDeletar:
            // The server statement names the index together with its table.
            vComandos << QStringLiteral("DROP INDEX ") + ind + QStringLiteral(" ON ") + t;
            return {};
        case kIndiceAlterarNome:
            if (!fNomeSimples(i.IndiceDestino)) return erroNome(i.IndiceDestino);
            // Same form as the column rename, with 'INDEX' as the object kind.
            vComandos << QStringLiteral("EXEC SP_RENAME '") + t + QStringLiteral(".[") + ind +
                             QStringLiteral("]', '") + i.IndiceDestino +
                             QStringLiteral("', 'INDEX'");
            return {};
        default:
            return {};
    }
}

// ---- Queues ----

void Camada_BaseDados::Est_Tabela_Criar(const QString& vTabela,
                                        const QString& vCamposSeparadosPorVirgula,
                                        bool vIgnorarErro) {
    // The Est_ methods only append to a queue. Nothing reaches the database until
    // ESTRUTURA_Executar runs the queues.
    EstruturaTabela.push_back(Camada_BaseDados_Estrutura::AddTabela(
        kTabelaCriar, vTabela, vCamposSeparadosPorVirgula, {}, vIgnorarErro));
}

void Camada_BaseDados::Est_Tabela_Deletar(const QString& vTabela, bool vIgnorarErro) {
    EstruturaTabela.push_back(
        Camada_BaseDados_Estrutura::AddTabela(kTabelaDeletar, vTabela, {}, {}, vIgnorarErro));
}

void Camada_BaseDados::Est_Tabela_AlterarNome(const QString& vTabela, const QString& vTabelaDestino,
                                              bool vIgnorarErro) {
    EstruturaTabela.push_back(Camada_BaseDados_Estrutura::AddTabela(kTabelaAlterarNome, vTabela, {},
                                                                    vTabelaDestino, vIgnorarErro));
}

void Camada_BaseDados::Est_Campo_Criar(const QString& vTabela, const QString& vCampo,
                                       bool vIgnorarErro) {
    EstruturaCampo.push_back(Camada_BaseDados_Estrutura::AddCampo(kCampoCriar, vTabela, vCampo, {},
                                                                  {}, false, vIgnorarErro));
}

void Camada_BaseDados::Est_Campo_Deletar(const QString& vTabela, const QString& vCampo,
                                         bool vIgnorarErro) {
    EstruturaCampo.push_back(Camada_BaseDados_Estrutura::AddCampo(kCampoDeletar, vTabela, vCampo,
                                                                  {}, {}, false, vIgnorarErro));
}

void Camada_BaseDados::Est_Campo_AlterarNome(const QString& vTabela, const QString& vCampoOrigem,
                                             const QString& vCampoDestino, bool vIgnorarErro) {
    EstruturaCampo.push_back(Camada_BaseDados_Estrutura::AddCampo(
        kCampoAlterarNome, vTabela, vCampoOrigem, vCampoDestino, {}, false, vIgnorarErro));
}

void Camada_BaseDados::Est_Campo_AlterarValorPadrao(const QString& vTabela, const QString& vCampo,
                                                    const QString& vValorPadrao, bool vCampoTexto,
                                                    bool vIgnorarErro) {
    EstruturaCampo.push_back(Camada_BaseDados_Estrutura::AddCampo(
        kCampoAlterarValorPadrao, vTabela, vCampo, {}, vValorPadrao, vCampoTexto, vIgnorarErro));
}

void Camada_BaseDados::Est_Campo_AlterarTamanho(const QString& vTabela, const QString& vCampo,
                                                qint16 vTamanho, bool vIgnorarErro) {
    // The size is stored as text in parentheses in CampoDestino, so 40 becomes "(40)". CampoTexto
    // is set because only text fields are resized.
    EstruturaCampo.push_back(Camada_BaseDados_Estrutura::AddCampo(
        kCampoAlterarTamanho, vTabela, vCampo,
        QLatin1Char('(') + QString::number(vTamanho) + QLatin1Char(')'), {}, true, vIgnorarErro));
}

void Camada_BaseDados::Est_Indice_Criar(const QString& vTabela,
                                        const QString& vCamposSeparadosPorVirgula,
                                        const QString& vIndice, bool vUnico, bool vPrimario,
                                        bool vIgnorarErro) {
    // Forwards to the options form, so both forms queue the same item.
    Est_Indice_Criar(vTabela, vCamposSeparadosPorVirgula, vIndice,
                     {.unico = vUnico, .primario = vPrimario, .ignorarErro = vIgnorarErro});
}

void Camada_BaseDados::Est_Indice_Criar(const QString& vTabela,
                                        const QString& vCamposSeparadosPorVirgula,
                                        const QString& vIndice,
                                        const OpcoesCriacaoIndice& vOpcoes) {
    EstruturaIndice.push_back(Camada_BaseDados_Estrutura::AddIndice(
        kIndiceCriar, vTabela, vIndice, vCamposSeparadosPorVirgula, vOpcoes));
}

void Camada_BaseDados::Est_Indice_Deletar(const QString& vTabela, const QString& vIndice,
                                          bool vIgnorarErro) {
    // Only ignorarErro is set, and the other options keep the defaults of OpcoesCriacaoIndice.
    EstruturaIndice.push_back(Camada_BaseDados_Estrutura::AddIndice(
        kIndiceDeletar, vTabela, vIndice, {}, {.ignorarErro = vIgnorarErro}));
}

void Camada_BaseDados::Est_Indice_AlterarNome(const QString& vTabela, const QString& vIndiceOrigem,
                                              const QString& vIndiceDestino, bool vIgnorarErro) {
    EstruturaIndice.push_back(
        Camada_BaseDados_Estrutura::AddIndice(kIndiceAlterarNome, vTabela, vIndiceOrigem, {},
                                              {.ignorarErro = vIgnorarErro}, vIndiceDestino));
}

// Returns the server form of a definition, or an empty text when the name or type word is not
// accepted.
QString Camada_BaseDados::Est_TrocarTipoCampo(const QString& vCampo) const {
    return fDefinicaoServidor(vCampo).value_or(QString());
}

// Returns the Criado flag of the first queued item whose operation, table and field match exactly,
// letter case included, and false when none matches. A fully run queue is cleared, so true is seen
// only while a later item of a failed run keeps the queue alive.
bool Camada_BaseDados::Est_Campo_Criado(qint32 vTipoOperacao, const QString& vTabela,
                                        const QString& vCampo) const {
    for (const auto& e : EstruturaCampo)
        if (e.TipoOperacao == vTipoOperacao && e.Tabela == vTabela && e.Campo == vCampo)
            return e.Criado;
    return false;
}

// Same search over the index queue, matched by the index name.
bool Camada_BaseDados::Est_Indice_Criado(qint32 vTipoOperacao, const QString& vTabela,
                                         const QString& vIndice) const {
    for (const auto& e : EstruturaIndice)
        if (e.TipoOperacao == vTipoOperacao && e.Tabela == vTabela && e.Indice == vIndice)
            return e.Criado;
    return false;
}

// ---- Execution ----

namespace {

// The routine name reported to Erro_Tratar when an item fails.
const QString kRotinaEstrutura = QStringLiteral("Camada_BaseDados.ESTRUTURA_Executar");

/// The name part of a field definition.
QString fNomeDaDefinicao(const QString& vCampo) {
    // "  Preco CURRENCY" gives "Preco".
    return vCampo.trimmed().section(QLatin1Char(' '), 0, 0);
}

/// A file's field definitions: every one a plain name and a known type word.
Erro fConferirDefinicoes(const QString& vCampos) {
    // File definitions are checked with the server converter, so the file accepts only the same
    // plain names and Jet words, even though the statement keeps the original text.
    for (const QString& parte : vCampos.split(QLatin1Char(',')))
        if (!fDefinicaoServidor(parte.trimmed())) return erroTipo(parte.trimmed());
    return {};
}

}  // namespace

Erro erroNaoSuportado(const QString& detalhe) {
    return Erro{motor::kOperacaoNaoSuportada,
                QStringLiteral("Operação não suportada neste banco de dados: ") + detalhe};
}

// Rebuilds a file table under a temporary name with one field's type or default replaced, or with
// a given primary key. It copies the rows and recreates the indexes, views and triggers inside a
// savepoint, so any failed step leaves the table as it was.
Erro fRefazerTabela(motor::Banco& banco, const QString& t, const QString& campo,
                    const QString& novoTipo, const std::optional<QString>& novoPadrao, int tamanho,
                    const std::optional<motor::DefinicaoIndice>& novaChave) {
    const Erro naoSuportado = erroNaoSuportado(QStringLiteral("reconstrução da tabela ") + t);
    const auto def = banco.tabela(t);
    // Refuses a table the engine does not know, or one whose definition carries a conexao.
    if (!def || !def->conexao.isEmpty()) return naoSuportado;
    motor::Resultado r;
    if (Erro e = banco.consultar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = "
                                                "'table' AND name = ? COLLATE NOCASE"),
                                 {t}, r))
        return e;
    if (r.linhas.empty()) return naoSuportado;
    const QString original = r.linhas.front().value(0).toString().toUpper();
    // The new table is built only from name, type, NOT NULL, default and key, so a CREATE text
    // containing any of these words is refused rather than losing what they declare. The match is
    // on substrings of the whole text.
    for (const char* palavra :
         {"AUTOINCREMENT", "CHECK", "REFERENCES", "UNIQUE", "COLLATE", "GENERATED", "WITHOUT"})
        if (original.contains(QLatin1String(palavra))) return naoSuportado;
    // Reads each column's name, type, not-null flag, stored default and key position, in column
    // order.
    if (Erro e = banco.consultar(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, "
                                                "pk FROM pragma_table_info(?) ORDER BY cid"),
                                 {t}, r))
        return e;
    QStringList colunas, definicoes, tipos;
    // With no field named, the rebuild only changes the key, so there is nothing to find.
    bool achou = campo.isEmpty();
    for (const auto& l : r.linhas) {
        const QString nome = l.value(0).toString();
        if (!fNomeSimples(nome)) return erroNome(nome);
        const bool este = nome.compare(campo, Qt::CaseInsensitive) == 0;
        achou = achou || este;
        // The new type replaces the old one only for the named field, and only when a type is
        // given.
        QString d = nome + QLatin1Char(' ') +
                    (este && !novoTipo.isEmpty() ? novoTipo : l.value(1).toString());
        if (l.value(2).toInt() == 1) d += QStringLiteral(" NOT NULL");
        // The stored default is already SQL text, so it is copied as it is, unless this field
        // receives a new one.
        const QString padrao = este && novoPadrao ? *novoPadrao : l.value(3).toString();
        if (!padrao.isEmpty()) d += QStringLiteral(" DEFAULT ") + padrao;
        colunas << nome;
        tipos << l.value(1).toString();
        definicoes << d;
    }
    if (!achou)
        return Erro{motor::kCampoNaoEncontrado,
                    QStringLiteral("Item não encontrado nesta coleção: ") + campo};
    // Before narrowing a text field, any row longer than the new size stops the rebuild. With size
    // 40, one 41-character value returns kCampoPequeno and changes nothing. The field name is safe
    // in the text because it matched a checked column name.
    if (tamanho > 0) {
        if (Erro e = banco.consultar(QStringLiteral("SELECT COUNT(*) FROM ") + t +
                                         QStringLiteral(" WHERE length(") + campo +
                                         QStringLiteral(") > ?"),
                                     {tamanho}, r))
            return e;
        // An empty count result is refused the same way as a positive count.
        if (r.linhas.empty() || r.linhas.front().value(0).toLongLong() > 0)
            return Erro{motor::kCampoPequeno,
                        QStringLiteral("O campo %1.%2 tem textos maiores que %3 caracteres: o "
                                       "tamanho não foi alterado.")
                            .arg(t, campo)
                            .arg(tamanho)};
    }
    // The key goes over under its own name, so a primary index keeps the name it was made with.
    std::vector<motor::DefinicaoIndice> indices;
    if (Erro e = banco.indices(t, indices)) return e;
    std::optional<motor::DefinicaoIndice> chave = novaChave;
    // Without a new key, only the first index is examined, and it is kept as the key when it is
    // primary.
    if (!chave && !indices.empty() && indices.front().primario) chave = indices.front();
    bool chaveEhIdentidade = false;
    // Every key field must be a plain name and an existing column, or the rebuild stops before
    // changing anything.
    if (chave && !chave->campos.isEmpty()) {
        for (const QString& c : chave->campos) {
            if (!fNomeSimples(c) || !colunas.contains(c, Qt::CaseInsensitive))
                return Erro{motor::kCampoNaoEncontrado,
                            QStringLiteral("Item não encontrado nesta coleção: ") + c};
        }
        // A key whose name the engine generated is declared without CONSTRAINT, so the engine
        // names it again.
        const bool comNome =
            !chave->nome.startsWith(QStringLiteral("sqlite_autoindex_"), Qt::CaseInsensitive);
        if (comNome && !fNomeSimples(chave->nome)) return erroNome(chave->nome);
        definicoes << (comNome ? QStringLiteral("CONSTRAINT ") + chave->nome + QLatin1Char(' ')
                               : QString()) +
                          QStringLiteral("PRIMARY KEY (") + chave->campos.join(QLatin1Char(',')) +
                          QLatin1Char(')');
        // A key of one whole-number field is the row's identity itself: it cannot also take the
        // old identities.
        if (chave->campos.size() == 1)
            for (qsizetype k = 0; k < colunas.size(); ++k)
                if (colunas[k].compare(chave->campos.front(), Qt::CaseInsensitive) == 0 &&
                    tipos[k].compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0)
                    chaveEhIdentidade = true;
    }
    // Reads the CREATE statements of the table's indexes. Rows with no sql, the engine's own
    // indexes, are left out.
    if (Erro e = banco.consultar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = "
                                                "'index' AND tbl_name = ? COLLATE NOCASE AND sql "
                                                "IS NOT NULL"),
                                 {t}, r))
        return e;
    // The temporary table carries the reserved prefix, so it stays out of table lists while it
    // exists.
    const QString novo = QStringLiteral("_vvz_refazer_") + t;
    const QString lista = colunas.join(QLatin1Char(','));
    // Steps in order: create the new table, copy the rows, drop the old table, rename the new one
    // to the old name. Without a single INTEGER key, rowid is copied explicitly so each row keeps
    // its identity.
    QStringList passos{
        QStringLiteral("CREATE TABLE ") + novo + QLatin1Char('(') +
            definicoes.join(QLatin1Char(',')) + QLatin1Char(')'),
        chaveEhIdentidade
            ? QStringLiteral("INSERT INTO ") + novo + QStringLiteral(" (") + lista +
                  QStringLiteral(") SELECT ") + lista + QStringLiteral(" FROM ") + t
            : QStringLiteral("INSERT INTO ") + novo + QStringLiteral(" (rowid,") + lista +
                  QStringLiteral(") SELECT rowid,") + lista + QStringLiteral(" FROM ") + t,
        QStringLiteral("DROP TABLE ") + t,
        QStringLiteral("ALTER TABLE ") + novo + QStringLiteral(" RENAME TO ") + t,
    };
    // The index statements run after the rename, so each index attaches to the rebuilt table under
    // its old name.
    for (const auto& l : r.linhas) passos << l.value(0).toString();

    // What goes with the table when it is dropped, its triggers, and what the engine would refuse
    // at the rename, the views and the other triggers that name it: all dropped before and made
    // again after, in the order they were first made.
    if (Erro e =
            banco.consultar(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                           "WHERE type IN ('view', 'trigger') AND sql IS NOT "
                                           "NULL ORDER BY rowid"),
                            {}, r))
        return e;
    // Matches the table name as a whole word, ignoring case. "Produto" matches "FROM Produto
    // WHERE" but not "Produtos".
    const QRegularExpression nomeia(QStringLiteral("(^|[^A-Za-z0-9_])") +
                                        QRegularExpression::escape(t) +
                                        QStringLiteral("($|[^A-Za-z0-9_])"),
                                    QRegularExpression::CaseInsensitiveOption);
    QStringList visoes, excluir, refazerVisoes, refazerGatilhos;
    // Brackets a name for a DROP statement. A name that itself contains ']' cannot be bracketed,
    // so the rebuild is refused.
    const auto citar = [](const QString& nome) -> std::optional<QString> {
        if (nome.contains(QLatin1Char(']'))) return std::nullopt;
        return QLatin1Char('[') + nome + QLatin1Char(']');
    };
    // Each view whose text names the table is dropped and made again afterwards. Its name is kept
    // in upper case so triggers on it can be found below.
    for (const auto& l : r.linhas) {
        if (l.value(0).toString() != QLatin1String("view") ||
            !nomeia.match(l.value(3).toString()).hasMatch())
            continue;
        const auto nome = citar(l.value(1).toString());
        if (!nome) return naoSuportado;
        visoes << l.value(1).toString().toUpper();
        excluir << QStringLiteral("DROP VIEW ") + *nome;
        refazerVisoes << l.value(3).toString();
    }
    // Triggers of the table vanish with DROP TABLE, and triggers of a dropped view vanish with
    // DROP VIEW. Only other triggers that name the table are dropped explicitly, and all of these
    // are remade.
    for (const auto& l : r.linhas) {
        if (l.value(0).toString() != QLatin1String("trigger")) continue;
        // The engine's own (the type words' rules) are made again by the engine at the rename.
        if (l.value(1).toString().startsWith(QLatin1String("_vvz_"), Qt::CaseInsensitive)) continue;
        const QString dono = l.value(2).toString();
        const bool daTabela = dono.compare(t, Qt::CaseInsensitive) == 0;
        const bool daVisao = visoes.contains(dono.toUpper());
        if (!daTabela && !daVisao && !nomeia.match(l.value(3).toString()).hasMatch()) continue;
        // A trigger of the table or of a view dropped here goes with it.
        if (!daTabela && !daVisao) {
            const auto nome = citar(l.value(1).toString());
            if (!nome) return naoSuportado;
            excluir << QStringLiteral("DROP TRIGGER ") + *nome;
        }
        refazerGatilhos << l.value(3).toString();
    }
    // Final order: the drops, the rebuild steps with the indexes, then the views and triggers,
    // each in the order they were first made.
    passos = excluir + passos + refazerVisoes + refazerGatilhos;

    // A savepoint, so that the rebuild also holds inside the item's own transaction.
    if (Erro e = banco.executar(QStringLiteral("SAVEPOINT refazer"), {})) return e;
    // Rolls back to the savepoint and then releases it, so the outer transaction continues as it
    // was before the rebuild.
    const auto desfazer = [&banco] {
        (void)banco.executar(QStringLiteral("ROLLBACK TO refazer"), {});
        (void)banco.executar(QStringLiteral("RELEASE refazer"), {});
    };
    // The first failing step undoes every earlier step, and its error is returned.
    for (const QString& p : passos)
        if (Erro e = banco.executar(p, {})) {
            desfazer();
            return e;
        }
    // A failed release is also undone, so no partial rebuild is left behind.
    if (Erro e = banco.executar(QStringLiteral("RELEASE refazer"), {})) {
        desfazer();
        return e;
    }
    return {};
}

// Uses the index listing as an existence test. A table-not-found error means it does not exist and
// is not a failure, and a table with no indexes still exists.
Erro Camada_BaseDados::fExisteTabelaNoArquivo(const QString& vTabela, bool& vExiste) {
    vExiste = false;
    std::vector<motor::DefinicaoIndice> lista;
    const Erro e = BancoDados->indices(vTabela, lista);
    if (e.numero == motor::kTabelaNaoEncontrada) return {};
    if (e) return e;
    vExiste = true;
    return {};
}

// The table is missing only when kTabelaNaoEncontrada comes back. Field names are compared
// ignoring letter case.
Erro Camada_BaseDados::fExisteCampoNoArquivo(const QString& vTabela, const QString& vCampo,
                                             bool& vExiste) {
    vExiste = false;
    std::vector<motor::Campo> campos;
    const Erro e = BancoDados->campos(vTabela, campos);
    if (e.numero == motor::kTabelaNaoEncontrada) return {};
    if (e) return e;
    vExiste = std::any_of(campos.begin(), campos.end(), [&](const motor::Campo& c) {
        return c.nome.compare(vCampo, Qt::CaseInsensitive) == 0;
    });
    return {};
}

// Tells whether an item's change is already in place. On the server the answer comes from
// fEstadoNoServidor for the whole item. On a file it comes from catalogue checks, and an operation
// with no check here is never in place.
Erro Camada_BaseDados::fEstruturaEmVigor(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& i,
                                         bool& vEmVigor) {
    vEmVigor = false;
    if (TipoBancoDados == kTipoServidor) {
        vEmVigor = fEstadoNoServidor(vFila, i, kItemInteiro) == EstadoEstrutura::emVigor;
        return {};
    }
    // Every answer of the catalogue is asked for with its failure: a check that could not be
    // made must never pass a drop or a rename over as done.
    Erro falha;
    // Once one check fails, the later ones are skipped and return false. Their result is thrown
    // away at the end in favour of the error.
    const auto tabela = [&](const QString& t) {
        bool existe = false;
        if (!falha) falha = fExisteTabelaNoArquivo(t, existe);
        return existe;
    };
    const auto campo = [&](const QString& t, const QString& c) {
        bool existe = false;
        if (!falha) falha = fExisteCampoNoArquivo(t, c, existe);
        return existe;
    };
    const auto indice = [&](const QString& t, const QString& ind) {
        std::optional<motor::DefinicaoIndice> d;
        if (!falha) falha = fLerIndice(t, ind, d);
        return d.has_value();
    };
    const QString& t = i.Tabela;
    bool emVigor = false;
    switch (vFila) {
        case kFilaTabela:
            // A rename is in place when the old table is gone and the new one exists. Re-running
            // "rename Z to Y" thus finds Z missing and Y present.
            if (i.TipoOperacao == kTabelaCriar) emVigor = tabela(t);
            if (i.TipoOperacao == kTabelaDeletar) emVigor = !tabela(t);
            if (i.TipoOperacao == kTabelaAlterarNome)
                emVigor = !tabela(t) && tabela(i.TabelaDestino);
            break;
        case kFilaCampo:
            // Only the name part of the definition is looked for, so "Preco CURRENCY" checks
            // Preco.
            if (i.TipoOperacao == kCampoCriar) emVigor = campo(t, fNomeDaDefinicao(i.Campo));
            // The table must exist: a missing table also has no field, and that alone must not
            // count as a finished drop.
            if (i.TipoOperacao == kCampoDeletar) emVigor = tabela(t) && !campo(t, i.Campo);
            if (i.TipoOperacao == kCampoAlterarNome)
                emVigor = !campo(t, i.Campo) && campo(t, i.CampoDestino);
            break;
        case kFilaIndice:
            if (i.TipoOperacao == kIndiceCriar) emVigor = indice(t, i.Indice);
            // Same rule for an index drop.
            if (i.TipoOperacao == kIndiceDeletar) emVigor = tabela(t) && !indice(t, i.Indice);
            if (i.TipoOperacao == kIndiceAlterarNome)
                emVigor = !indice(t, i.Indice) && indice(t, i.IndiceDestino);
            break;
    }
    if (falha) return falha;
    vEmVigor = emVigor;
    return {};
}

// Runs one item on the file engine. Table and field operations build plain statements or call
// fRefazerTabela, and the index queue is handed to fExecutarIndiceArquivo.
Erro Camada_BaseDados::fExecutarItemArquivo(FilaEstrutura vFila,
                                            const Camada_BaseDados_Estrutura& i) {
    const QString& t = i.Tabela;
    if (!fNomeSimples(t)) return erroNome(t);
    QStringList comandos;
    const QString alterar = QStringLiteral("ALTER TABLE ") + t;
    if (vFila == kFilaTabela) {
        if (i.TipoOperacao == kTabelaCriar) {
            if (Erro e = fConferirDefinicoes(i.CamposSeparadosPorVirgula)) return e;
            // The Jet definitions go into the statement as written, after fConferirDefinicoes has
            // accepted every part.
            comandos << QStringLiteral("CREATE TABLE ") + t + QLatin1Char('(') +
                            i.CamposSeparadosPorVirgula + QLatin1Char(')');
        } else if (i.TipoOperacao == kTabelaDeletar) {
            comandos << QStringLiteral("DROP TABLE ") + t;
        } else if (i.TipoOperacao == kTabelaAlterarNome) {
            if (!fNomeSimples(i.TabelaDestino)) return erroNome(i.TabelaDestino);
            comandos << alterar + QStringLiteral(" RENAME TO ") + i.TabelaDestino;
        }
    } else if (vFila == kFilaCampo) {
        if (i.TipoOperacao == kCampoCriar) {
            if (Erro e = fConferirDefinicoes(i.Campo)) return e;
            comandos << alterar + QStringLiteral(" ADD COLUMN ") + i.Campo;
        } else {
            if (!fNomeSimples(i.Campo)) return erroNome(i.Campo);
            if (i.TipoOperacao == kCampoDeletar) {
                comandos << alterar + QStringLiteral(" DROP COLUMN ") + i.Campo;
            } else if (i.TipoOperacao == kCampoAlterarNome) {
                if (!fNomeSimples(i.CampoDestino)) return erroNome(i.CampoDestino);
                comandos << alterar + QStringLiteral(" RENAME COLUMN ") + i.Campo +
                                QStringLiteral(" TO ") + i.CampoDestino;
            } else if (i.TipoOperacao == kCampoAlterarTamanho) {
                // The size text "(40)" is checked as TEXT(40). mid(1, size - 2) strips the
                // parentheses to give 40 as the rebuild's length limit.
                const auto tipo = fTipoServidor(QStringLiteral("TEXT") + i.CampoDestino);
                if (!tipo) return erroTipo(QStringLiteral("TEXT") + i.CampoDestino);
                return fRefazerTabela(*BancoDados, t, i.Campo,
                                      QStringLiteral("TEXT") + i.CampoDestino, std::nullopt,
                                      i.CampoDestino.mid(1, i.CampoDestino.size() - 2).toInt());
            } else if (i.TipoOperacao == kCampoAlterarValorPadrao) {
                const auto v = fValorPadrao(i);
                if (!v) return erroNome(i.ValorPadrao);
                // The rebuild sets the new default while keeping the type, and the UPDATE then
                // fills the rows that are NULL.
                if (Erro e = fRefazerTabela(*BancoDados, t, i.Campo, {}, *v, 0)) return e;
                comandos << QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + i.Campo +
                                QStringLiteral(" = ") + *v + QStringLiteral(" WHERE ") + i.Campo +
                                QStringLiteral(" IS NULL");
            }
        }
    } else {
        return fExecutarIndiceArquivo(i);
    }
    // The statements run in order, and the first failure stops the item with that error.
    for (const QString& c : comandos)
        if (Erro e = BancoDados->executar(c, {})) return e;
    return {};
}

// Runs the table, field and index queues in that order and returns false at the first item that
// fails. With no BancoDados it returns true without running anything.
bool Camada_BaseDados::ESTRUTURA_Executar(bool vMostrarErro, QStringList* vSituacoes) {
    if (!BancoDados) return true;
    const std::pair<FilaEstrutura, std::vector<Camada_BaseDados_Estrutura>*> filas[] = {
        {kFilaTabela, &EstruturaTabela},
        {kFilaCampo, &EstruturaCampo},
        {kFilaIndice, &EstruturaIndice},
    };
    for (const auto& [fila, itens] : filas) {
        // The same item twice in a queue is two changes ("add X; drop X; add X"): each is known
        // by its place among its equals.
        std::vector<int> ordens;
        QHash<QString, int> vistos;
        for (const auto& item : *itens)
            ordens.push_back(vistos[fIdentidadeEstrutura(fila, item, 0)]++);
        for (std::size_t k = 0; k < itens->size(); ++k) {
            auto& item = (*itens)[k];
            // Items already done are never run again: re-running "drop Y; rename Z to Y" would
            // drop the renamed field.
            if (item.Criado) continue;
            const QString detalhe = fDetalheEstrutura(fila, item);
            const auto anotar = [&](const char* situacao) {
                if (vSituacoes)
                    *vSituacoes << QString::fromLatin1(situacao) + QLatin1Char('\t') +
                                       detalhe.section(kCrLf, 0, 0) + QLatin1Char('\t') +
                                       item.Tabela;
            };
            // An empty detail means an operation fDetalheEstrutura does not know. It is marked
            // done without running.
            if (detalhe.isEmpty()) {
                item.Criado = true;
                continue;
            }
            const char* situacao = "feito";
            Erro erro = fAplicarItem(fila, item, ordens[k], situacao);
            // While the database is busy, the user is asked whether to retry, and the item runs
            // again each time they choose to.
            while (erro && erros::fBancoOcupadoNaEstrutura(erro.numero) &&
                   amb_.interacao.mensagem(
                       QStringLiteral("As modificações na base de dados não puderam ser "
                                      "efetuadas pois a base de dados está ocupada!") +
                           kCrLf + kCrLf +
                           QStringLiteral("Gostaria de tentar fazer a operação novamente?"),
                       Icone::erro, Botoes::repetirCancelar) == Escolha::repetir)
                erro = fAplicarItem(fila, item, ordens[k], situacao);
            // IgnorarErro marks the item done and records it as "ignorado", except for busy
            // errors, which are never ignored.
            if (erro && item.IgnorarErro && !erros::fBancoOcupadoNaEstrutura(erro.numero)) {
                item.Criado = true;
                anotar("ignorado");
                continue;
            }
            // Records the failure, loads the error and reports it, then stops. The queue keeps its
            // items, so nothing after this item runs.
            if (erro) {
                anotar("erro");
                Erro_Carregar(erro, errosDoItem_);
                // Nothing here sends the item again: a deadlock is reported as it is.
                Erro_Tratar(kRotinaEstrutura, {.mostrarErro = vMostrarErro,
                                               .detalhe = detalhe,
                                               .atualizacao = true,
                                               .repetivel = false});
                return false;
            }
            item.Criado = true;
            anotar(situacao);
        }
        // The queue is cleared only after every item in it has succeeded or been ignored.
        itens->clear();
    }
    // The result of refreshing the links becomes the result of the whole run.
    return fAtualizarVinculosDaEstrutura(vSituacoes);
}

// Parses a tab-separated queue line: the routine name, its text arguments, its 0/1 flags, and an
// optional final IgnorarErro flag. For example, "Est_Campo_AlterarNome", "T", "A", "B", "1" queues
// a rename of A to B with errors ignored.
Erro Camada_BaseDados::fEnfileirarLinha(const QString& vLinha) {
    const QStringList a = vLinha.split(QLatin1Char('\t'));
    const QString& rotina = a.value(0);
    struct Forma {
        const char* nome;
        int textos;  // arguments before the booleans and numbers
        int outros;  // booleans (or the size) after them, IgnorarErro not counted
    };
    static const Forma formas[] = {
        {"Est_Tabela_Criar", 2, 0},
        {"Est_Tabela_Deletar", 1, 0},
        {"Est_Tabela_AlterarNome", 2, 0},
        {"Est_Campo_Criar", 2, 0},
        {"Est_Campo_Deletar", 2, 0},
        {"Est_Campo_AlterarNome", 3, 0},
        {"Est_Campo_AlterarValorPadrao", 3, 1},
        {"Est_Campo_AlterarTamanho", 2, 1},
        {"Est_Indice_Criar", 3, 2},
        {"Est_Indice_Deletar", 2, 0},
        {"Est_Indice_AlterarNome", 3, 0},
    };
    const Forma* forma = nullptr;
    for (const auto& f : formas)
        if (rotina == QLatin1String(f.nome)) forma = &f;
    const Erro invalida{erros::kChamadaInvalida,
                        QStringLiteral("Linha inválida na fila: ") + vLinha.left(200)};
    if (!forma) return invalida;
    // One field for the name plus the texts and the other values. The line must have exactly this
    // many fields, or one more for IgnorarErro.
    const int fixos = 1 + forma->textos + forma->outros;
    if (a.size() != fixos && a.size() != fixos + 1) return invalida;
    std::vector<bool> b;
    // Every field after the texts must be 0 or 1, except the size at position 3 of
    // Est_Campo_AlterarTamanho, which is read below.
    for (int i = 1 + forma->textos; i < a.size(); ++i) {
        if (rotina == QLatin1String("Est_Campo_AlterarTamanho") && i == 3) continue;
        if (a[i] != QLatin1String("0") && a[i] != QLatin1String("1")) return invalida;
        b.push_back(a[i] == QLatin1String("1"));
    }
    // IgnorarErro is the last flag and is true only when the extra field is present. When it is
    // absent, b.back() is never evaluated, so an empty b causes no harm.
    const bool ig = a.size() == fixos + 1 && b.back();
    if (rotina == QLatin1String("Est_Tabela_Criar"))
        Est_Tabela_Criar(a[1], a[2], ig);
    else if (rotina == QLatin1String("Est_Tabela_Deletar"))
        Est_Tabela_Deletar(a[1], ig);
    else if (rotina == QLatin1String("Est_Tabela_AlterarNome"))
        Est_Tabela_AlterarNome(a[1], a[2], ig);
    else if (rotina == QLatin1String("Est_Campo_Criar"))
        Est_Campo_Criar(a[1], a[2], ig);
    else if (rotina == QLatin1String("Est_Campo_Deletar"))
        Est_Campo_Deletar(a[1], a[2], ig);
    else if (rotina == QLatin1String("Est_Campo_AlterarNome"))
        Est_Campo_AlterarNome(a[1], a[2], a[3], ig);
    else if (rotina == QLatin1String("Est_Campo_AlterarValorPadrao"))
        Est_Campo_AlterarValorPadrao(a[1], a[2], a[3], b[0], ig);
    else if (rotina == QLatin1String("Est_Campo_AlterarTamanho")) {
        bool ok = false;
        const int n = a[3].toInt(&ok);
        // The size must be a whole number from 1 to 255, which also keeps the cast to qint16
        // within range.
        if (!ok || n < 1 || n > 255) return invalida;
        Est_Campo_AlterarTamanho(a[1], a[2], static_cast<qint16>(n), ig);
    } else if (rotina == QLatin1String("Est_Indice_Criar"))
        Est_Indice_Criar(a[1], a[2], a[3], {.unico = b[0], .primario = b[1], .ignorarErro = ig});
    else if (rotina == QLatin1String("Est_Indice_Deletar"))
        Est_Indice_Deletar(a[1], a[2], ig);
    else
        Est_Indice_AlterarNome(a[1], a[2], a[3], ig);
    return {};
}

// ---- Schema queries ----

bool Camada_BaseDados::Existe_Tabela(const QString& vTabela) {
    // With no BancoDados, every table is reported missing.
    if (!BancoDados) return false;
    return BancoDados->tabela(vTabela).has_value();
}

namespace {

// Any error from the field listing reads as no field, so a missing table and a failed query give
// the same answer.
std::optional<motor::Campo> fCampoDe(motor::Banco& banco, const QString& vTabela,
                                     const QString& vCampo) {
    std::vector<motor::Campo> campos;
    if (banco.campos(vTabela, campos)) return std::nullopt;
    for (const auto& c : campos)
        if (c.nome.compare(vCampo, Qt::CaseInsensitive) == 0) return c;
    return std::nullopt;
}

}  // namespace

bool Camada_BaseDados::Existe_Campo(const QString& vTabela, const QString& vCampo) {
    if (!BancoDados) return false;
    return fCampoDe(*BancoDados, vTabela, vCampo).has_value();
}

// Returns 0 when the field or the database is missing.
qint32 Camada_BaseDados::Tipo_Campo_Tabela(const QString& vTabela, const QString& vCampo) {
    if (!BancoDados) return 0;
    const auto c = fCampoDe(*BancoDados, vTabela, vCampo);
    return c ? c->tipo : 0;
}

// The engine's size is narrowed to qint32, and 0 is returned when the field is not found.
qint32 Camada_BaseDados::Tamanho_Campo(const QString& vTabela, const QString& vCampo) {
    if (!BancoDados) return 0;
    const auto c = fCampoDe(*BancoDados, vTabela, vCampo);
    return c ? static_cast<qint32>(c->tamanho) : 0;
}

}  // namespace vvz
