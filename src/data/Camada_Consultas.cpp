// The layer's queries, commands and record editing. On a file the statements go straight to
// the engine; on a server, read-only queries and commands go as pass-through batches through
// two stored queries of the front-end file, while editable reads go through the linked tables.
// Values that the layer renders into SQL text are checked and escaped here; where the engine
// takes parameters (seek), they are bound.

#include "Camada_BaseDados.h"

#include "TratamentoErro.h"
#include "base/Espera.h"
#include "engine/LexicoSql.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace vvz {

namespace {

// Server sources that start with this prefix, in any case, are table names that CONSULTA_Carregar
// wraps in SELECT * FROM; EDITAR_CopiarRegistros also looks for it to find a target table.
const QString kPrefixoTabela = QStringLiteral("TABELA_");
// Placeholder text that a new pass-through query is created with; the real batch replaces it
// before each run.
const QString kTextoPassagem = QStringLiteral("SELECT VERSAO FROM TABELA_CONFIG");
// Must match the alias in the final SELECT of fLoteComandoServidor, which executarTexto reads back
// as the affected row count.
const QString kCampoRegistrosAfetados = QStringLiteral("RegistroAfetados");
// Routine names handed to Erro_Tratar, so a treated failure shows where it came from.
const QString kRotinaCarregar = QStringLiteral("Camada_BaseDados.CONSULTA_Carregar");
const QString kRotinaComando = QStringLiteral("Camada_BaseDados.COMANDO_Executar");
const QString kRotinaPassagem = QStringLiteral("Camada_BaseDados.CONSULTA_CriarConsultaPassagem");
const QString kRotinaSeek = QStringLiteral("Camada_BaseDados.CONSULTA_Seek");
/// The server errors of a database that reached its size limit.
constexpr long kBaseNoLimite1 = 5701;
constexpr long kBaseNoLimite2 = 5703;
// Timeout that CONSULTA_Carregar forces while EmTransacao is set; trocarCodigo also gives it to
// its renumbering UPDATE.
constexpr qint16 kTempoEmTransacao = 3;
// Default timeout of the pass-through queries and of the lookups in CONSULTA_TamanhoCampo and
// trocarCodigo.
constexpr qint16 kTempoPadrao = 270;
// On a file, CONSULTA_Seek with more key values than this returns after setting the index but
// without seeking, so it reports no match and no error.
constexpr int kMaximoValoresSeek = 5;
// Attempts, and the pause between them, that trocarCodigo spends waiting for the inserted row with
// the temporary code to be found.
constexpr int kTentativasTroca = 10;
constexpr double kPausaTroca = 0.5;

// Message for an INSERT that changed no rows on the direct path, reported as a duplicate key; the
// statement text ends it, so the treatment shows which command failed.
QString fTextoDuplicado(const QString& vSQL) {
    return QStringLiteral(
               "As alterações solicitadas para a tabela não tiveram êxito porque criariam "
               "valores duplicados no índice, chave primária ou relação.") +
           kCrLf + kCrLf + QStringLiteral("RecordsAffected = 0") + kCrLf +
           QStringLiteral("Comando: ") + vSQL;
}

Erro erroArgumento(const QString& texto) {
    return Erro{erros::kChamadaInvalida, texto};
}

/// The source is a bare name of a table rather than SQL text.
bool fNomeDeTabela(const QString& vFonte) {
    // Trimmed first: "TABELA_CLI" passes, while "SELECT * FROM TABELA_CLI" fails because of its
    // spaces.
    return fNomeSqlValido(vFonte.trimmed());
}

/// The rows of the last result of a batch that returned any (the SET lines return none).
motor::Resultado fUltimoComColunas(std::vector<motor::Resultado>& resultados) {
    // Searched from the end, so for a fLoteConsultaServidor batch the SET lines' empty results are
    // skipped and the query's rows returned; the entry is moved out of the vector. If no result
    // has columns, an empty Resultado comes back, which a Consulta reads as being at Eof.
    for (auto it = resultados.rbegin(); it != resultados.rend(); ++it)
        if (!it->colunas.isEmpty()) return std::move(*it);
    return {};
}

// Compared without case; -1 when absent, which callers take as "not found".
int fPosicaoColuna(const QStringList& colunas, const QString& nome) {
    for (int i = 0; i < colunas.size(); ++i)
        if (colunas[i].compare(nome, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

/// Runs the operation; on failure loads and treats it, and runs it again while the treatment
/// answers "repeat", a bounded number of times. vRepetivel: a deadlock undid all the operation
/// sent (fRepetivelAposImpasse). The last failure, or none.
Erro fRepetirTratando(Camada_BaseDados& camada, const std::function<Erro()>& vOperacao,
                      const std::function<void()>& vAntesDeCarregar,
                      const std::function<QString()>& vDetalhe, const QString& vRotina,
                      const QString& vSQL, bool vRepetivel) {
    // Each attempt clears the layer's error first, so a failure treated in an earlier round does
    // not leak into the next. vAntesDeCarregar runs before Erro_Carregar so it can read the
    // engine's error list as the failure left it. The loop ends on success, on any answer other
    // than kRespostaRepetir, when the treatment asks to end the program, or after
    // kTentativasRepeticao attempts, pausing kPausaRepeticao between rounds.
    for (int tentativa = 1;; ++tentativa) {
        camada.Erro_Limpar();
        const Erro erro = vOperacao();
        if (!erro) return {};
        if (vAntesDeCarregar) vAntesDeCarregar();
        camada.Erro_Carregar(erro);
        const Tratamento t = camada.Erro_Tratar(
            vRotina,
            {.detalhe = vDetalhe ? vDetalhe() : QString(), .sql = vSQL, .repetivel = vRepetivel});
        if (t.resposta != kRespostaRepetir || t.encerrarPrograma ||
            tentativa >= kTentativasRepeticao)
            return erro;
        pEsperar(camada.ambiente(), kPausaRepeticao);
    }
}

using Simbolo = motor::SimboloSql;

// Matches one lexer symbol: a word compared without case, or a one-character sign.
bool fPalavra(const Simbolo& s, const char* palavra) {
    return s.tipo == Simbolo::Tipo::palavra &&
           s.nome.compare(QLatin1String(palavra), Qt::CaseInsensitive) == 0;
}

bool fSinal(const Simbolo& s, char sinal) {
    return s.tipo == Simbolo::Tipo::sinal && s.nome == QLatin1Char(sinal);
}

// True when the symbol is any of the listed words.
bool fUmaDas(const Simbolo& s, std::initializer_list<const char*> palavras) {
    return std::any_of(palavras.begin(), palavras.end(),
                       [&s](const char* p) { return fPalavra(s, p); });
}

/// The words that begin a statement of their own: met where the statement being read cannot go
/// on with them, they mean a second statement (the server needs no ";" between statements).
const std::initializer_list<const char*> kInicios = {
    "INSERT", "UPDATE",    "DELETE",  "MERGE", "TRUNCATE", "CREATE",   "ALTER", "DROP",
    "EXEC",   "EXECUTE",   "DECLARE", "BEGIN", "COMMIT",   "ROLLBACK", "SAVE",  "GRANT",
    "REVOKE", "DENY",      "WAITFOR", "USE",   "PRINT",    "IF",       "WHILE", "RETURN",
    "THROW",  "RAISERROR", "GO",      "SET",   "SELECT",   "WITH"};

/// Where a session setting that starts at i ends (one past it, its ";" included), or i when
/// none starts there: SET, an option's names (no variable) and ON or OFF, as in
/// "SET IDENTITY_INSERT dbo.t ON". Settings change no data.
std::size_t fFimDoAjuste(const std::vector<Simbolo>& s, std::size_t i, std::size_t fim) {
    // A setting needs at least SET, a name and ON or OFF, hence i + 2 < fim; a first name starting
    // with '@' is a variable assignment such as SET @x = 1, which is no setting.
    if (i + 2 >= fim || !fPalavra(s[i], "SET") || s[i + 1].tipo != Simbolo::Tipo::palavra ||
        s[i + 1].nome.startsWith(QLatin1Char('@')))
        return i;
    // Walks names, quoted names, dots and commas until ON or OFF: "SET IDENTITY_INSERT dbo.t ON;"
    // reads SET, IDENTITY_INSERT, dbo, '.', t, ON, ';' and ends one past the ';'. Any other
    // symbol, a statement-starting word included, means no setting, and i is returned.
    for (std::size_t j = i + 1; j < fim; ++j) {
        // j > i + 1 keeps the first name from being ON or OFF itself.
        if (j > i + 1 && fUmaDas(s[j], {"ON", "OFF"})) {
            std::size_t k = j + 1;
            while (k < fim && fSinal(s[k], ';')) ++k;
            return k;
        }
        const bool nome = (s[j].tipo == Simbolo::Tipo::palavra && !fUmaDas(s[j], kInicios)) ||
                          s[j].tipo == Simbolo::Tipo::nomeCitado || fSinal(s[j], '.') ||
                          fSinal(s[j], ',');
        if (!nome) return i;
    }
    return i;
}

/// s[ini, fim) is one select, insert, update or delete.
bool fUmaInstrucao(const std::vector<Simbolo>& s, std::size_t ini, std::size_t fim) {
    if (ini >= fim || !fUmaDas(s[ini], {"SELECT", "INSERT", "UPDATE", "DELETE"})) return false;
    const Simbolo& verbo = s[ini];
    // These flags let each continuing word pass only once: the SELECT that feeds an INSERT only
    // before VALUES and only once, the SET of an UPDATE only once. In "UPDATE t SET a = 1 SET b =
    // 2" the second SET ends the statement, so the text counts as two.
    bool valores = false, origemDoInsert = false, setDoUpdate = false;
    int nivel = 0;
    const Simbolo* anterior = &verbo;  // the last symbol outside parentheses
    for (std::size_t k = ini + 1; k < fim; ++k) {
        const Simbolo& x = s[k];
        // A ';' anywhere, even inside parentheses, ends the first statement before fim, so the
        // text is more than one.
        if (fSinal(x, ';')) return false;
        if (fSinal(x, '(')) ++nivel;
        if (fSinal(x, ')')) --nivel;
        // Words inside parentheses, such as subqueries, VALUES rows or function arguments, never
        // start a new statement.
        if (nivel != 0) continue;
        const Simbolo* antes = anterior;
        anterior = &x;
        if (x.tipo != Simbolo::Tipo::palavra) continue;
        if (fPalavra(x, "VALUES")) valores = true;
        if (!fUmaDas(x, kInicios)) continue;
        // The words that also go on within one statement: a union's next select, an insert's
        // rows, an update's SET, "FOR UPDATE", "ON DELETE", a table hint "WITH (...)".
        if (fPalavra(x, "SELECT") &&
            (fUmaDas(*antes, {"UNION", "ALL", "EXCEPT", "INTERSECT"}) ||
             (fPalavra(verbo, "INSERT") && !valores && !std::exchange(origemDoInsert, true))))
            continue;
        if (fPalavra(x, "SET") && fPalavra(verbo, "UPDATE") && !std::exchange(setDoUpdate, true))
            continue;
        if (fUmaDas(x, {"UPDATE", "DELETE"}) && fUmaDas(*antes, {"FOR", "ON"})) continue;
        if (fPalavra(x, "WITH") && k + 1 < fim && fSinal(s[k + 1], '(')) continue;
        // Any other statement-starting word at depth zero begins a second statement: "DELETE FROM
        // t SELECT 1" is two.
        return false;
    }
    return true;
}

/// s[ini, fim) is a transaction of its own around all it changes: BEGIN [TRAN[SACTION] [name]]
/// first and COMMIT [TRAN[SACTION]|WORK] [name] last, with no other transaction control within.
bool fTransacaoPropria(const std::vector<Simbolo>& s, std::size_t ini, std::size_t fim) {
    // At least two symbols, so that s[ini + 1] below exists.
    if (fim - ini < 2 || !fPalavra(s[ini], "BEGIN")) return false;
    std::size_t dentro = ini + 1;
    // Without a name, TRAN is followed directly by the first statement, and the kInicios check
    // keeps that from being taken as the name: in "BEGIN TRAN UPDATE ..." the UPDATE stays inside.
    if (fUmaDas(s[dentro], {"TRAN", "TRANSACTION"})) {
        ++dentro;
        const bool nome = dentro < fim &&
                          (s[dentro].tipo == Simbolo::Tipo::palavra ||
                           s[dentro].tipo == Simbolo::Tipo::nomeCitado) &&
                          !fUmaDas(s[dentro], kInicios);
        if (nome) ++dentro;  // the transaction's name
    } else if (fPalavra(s[dentro], "WORK")) {
        ++dentro;
    } else if (!fSinal(s[dentro], ';')) {
        return false;  // a block (BEGIN ... END, BEGIN TRY), not a transaction
    }
    // The COMMIT: the last statement.
    std::size_t commit = fim;
    // Takes the last COMMIT after the opening. Only TRAN and a name may follow it, hence fim -
    // commit <= 3, and those must be words or quoted names. In "BEGIN TRAN x UPDATE t SET a = 1
    // COMMIT TRAN x" the COMMIT is third from the end and is accepted.
    for (std::size_t k = fim; k-- > dentro;)
        if (fPalavra(s[k], "COMMIT")) {
            commit = k;
            break;
        }
    if (commit == fim || fim - commit > 3) return false;
    for (std::size_t k = commit + 1; k < fim; ++k)
        if (s[k].tipo != Simbolo::Tipo::palavra && s[k].tipo != Simbolo::Tipo::nomeCitado)
            return false;
    // Any other transaction control in between (an early COMMIT or ROLLBACK, a SAVE point, a
    // nested BEGIN TRAN, DISTRIBUTED or WORK, or a BEGIN followed by ';') refuses the text.
    for (std::size_t k = dentro; k < commit; ++k) {
        if (fUmaDas(s[k], {"COMMIT", "ROLLBACK", "SAVE"})) return false;
        if (fPalavra(s[k], "BEGIN") && k + 1 < commit &&
            (fUmaDas(s[k + 1], {"TRAN", "TRANSACTION", "DISTRIBUTED", "WORK"}) ||
             fSinal(s[k + 1], ';')))
            return false;
    }
    return true;
}

/// A whole number as the old runtime read one: optional sign, digits.
bool fInteiroValido(const QString& t) {
    // "+12" and "-7" pass; " 5", "1.0" and the empty text fail, so callers trim first.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    return re.match(t).hasMatch();
}

/// Typed text read as a fixed-point currency value (four decimals), the comma as the decimal
/// separator when present.
std::optional<QString> fMoedaDeTexto(QString t) {
    // With a comma present, dots are taken as thousands separators: "1.234,567" becomes
    // "1234.567". Without a comma the dot stays decimal, so "1.5" is 1.5.
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    // Rounded to four decimals, then trailing zeros and a bare point are dropped: "12,50" gives
    // "12.5000" and then "12.5"; "3" gives "3.0000" and then "3".
    QString r = QString::number(std::round(v * 10000.0) / 10000.0, 'f', 4);
    while (r.endsWith(QLatin1Char('0'))) r.chop(1);
    if (r.endsWith(QLatin1Char('.'))) r.chop(1);
    return r;
}

// A real bool is taken as it is. The texts "true"/"verdadeiro" and "false"/"falso" in any case
// count, and so does any number, nonzero as true ("2" true, "0" false). Anything else gives none,
// which EDITAR_CampoValor reports as incompatible types.
std::optional<bool> fComoBooleano(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("verdadeiro")) return true;
    if (t == QLatin1String("false") || t == QLatin1String("falso")) return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok) return d != 0.0;
    return std::nullopt;
}

/// A copied value of a field type without a value kind of its own (a big or exact number, a key,
/// bytes) as SQL text that stands for that value alone: a number as a validated number, a date
/// as the dialect's date, bytes as a binary literal, anything else as quoted text. The stored
/// text itself never reaches the statement, whatever SQL it may read as. None for a number
/// without a value (infinite or not a number).
std::optional<QString> fLiteralCopiado(const Camada_BaseDados& c, const QVariant& v,
                                       int tipoCampo) {
    // Accepts plain and exponent forms such as "12", "-3.5", ".5" and "1e10"; used only for text
    // coming from big-integer or decimal fields.
    static const QRegularExpression numero(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    switch (v.typeId()) {
        case QMetaType::Bool:
            return c.Con_Boolean(v.toBool());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            // Integer kinds print as plain digits and need no check.
            return v.toString();
        case QMetaType::Double:
        case QMetaType::Float:
            if (!std::isfinite(v.toDouble())) return std::nullopt;
            return v.toString();
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            // The time is kept only for a date-time value.
            return c.Con_DataHora(v, {.comHora = v.typeId() == QMetaType::QDateTime});
        case QMetaType::QByteArray: {
            const QString hex = QString::fromLatin1(v.toByteArray().toHex());
            // The server form is 0x followed by hex digits, any other engine gets X'..': the bytes
            // 0x01 0xAB give "0x01ab" or "X'01ab'".
            if (c.TipoBancoDados == kTipoServidor) return QStringLiteral("0x") + hex;
            return QStringLiteral("X'") + hex + QLatin1Char('\'');
        }
        default:
            break;
    }
    const QString texto = v.toString();
    const bool campoNumerico =
        tipoCampo == motor::kTipoInteiroGrande || tipoCampo == motor::kTipoDecimal;
    // Only for the two numeric field types, and only when the whole trimmed text is a number;
    // everything else is quoted by Con_Texto.
    if (campoNumerico && numero.match(texto.trimmed()).hasMatch()) return texto.trimmed();
    return c.Con_Texto(texto);
}

}  // namespace

// Tells whether the text is one unit that a deadlock rollback undoes entirely. Leading settings
// are peeled off first, then trailing settings and trailing ';'. The fInsertComIdentidade batch
// "SET IDENTITY_INSERT t ON INSERT ... SET IDENTITY_INSERT t OFF" reduces to the INSERT alone and
// counts. Text made only of settings, or empty, counts too.
bool fDesfeitoPorInteiro(const QString& vSQL) {
    const std::vector<Simbolo> s = motor::fSimbolosSql(vSQL);
    std::size_t ini = 0, fim = s.size();
    // Settings before and after change nothing, and doing them again is harmless.
    for (std::size_t depois = fFimDoAjuste(s, ini, fim); depois > ini;
         depois = fFimDoAjuste(s, ini, fim))
        ini = depois;
    // Repeated so that several trailing settings come off one at a time from the end; a SET counts
    // only when its setting reaches exactly the current end.
    for (bool achou = true; achou;) {
        achou = false;
        for (std::size_t k = fim; k-- > ini;)
            if (fPalavra(s[k], "SET") && fFimDoAjuste(s, k, fim) == fim) {
                fim = k;
                achou = true;
                break;
            }
    }
    while (fim > ini && fSinal(s[fim - 1], ';')) --fim;
    if (ini == fim) return true;
    return fTransacaoPropria(s, ini, fim) || fUmaInstrucao(s, ini, fim);
}

// Within an open transaction the answer is always no, whatever the text.
bool Camada_BaseDados::fRepetivelAposImpasse(const QString& vSQL) const {
    return !EmTransacao && fDesfeitoPorInteiro(vSQL);
}

// The language line comes first and makes an empty line when vIdioma is empty; then
// read-uncommitted isolation, then the query. fUltimoComColunas later picks the query's rows out
// of the batch's results.
QString fLoteConsultaServidor(const QString& vIdioma, const QString& vSQL) {
    return vIdioma + kCrLf + QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED") +
           kCrLf + vSQL;
}

// NOCOUNT suppresses the per-statement counts, and the closing SELECT of @@RowCount returns the
// count of the last statement of vSQL under the kCampoRegistrosAfetados name. With several
// statements only the last one's count is reported. An empty vIdioma adds no line.
QString fLoteComandoServidor(const QString& vIdioma, const QString& vSQL) {
    QString lote;
    if (!vIdioma.isEmpty()) lote = vIdioma + kCrLf;
    return lote + QStringLiteral(" SET NOCOUNT ON ") + kCrLf + vSQL + kCrLf +
           QStringLiteral(" SELECT @@RowCount AS RegistroAfetados ");
}

// Lets one INSERT give explicit values to the table's identity column, then switches that off
// again; fDesfeitoPorInteiro strips both SET lines, so the batch still counts as one statement.
QString fInsertComIdentidade(const QString& vTabela, const QString& vInsert) {
    return QStringLiteral("SET IDENTITY_INSERT ") + vTabela + QStringLiteral(" ON") + kCrLf +
           vInsert + kCrLf + QStringLiteral("SET IDENTITY_INSERT ") + vTabela +
           QStringLiteral(" OFF");
}

// Builds a negative temporary code from a three-digit draw plus minutes and seconds, then appends
// the machine text. A draw of 42 at 13:05:09 with machine "7" gives "042" + "0509", read as
// 420509, so "-420509" and then "-4205097". The draw's leading zero is lost once the digits are
// read as a number.
QString fCodigoTemporario(int vSorteio, const QTime& vHora, const QString& vMaquina) {
    const QString digitos = QStringLiteral("%1").arg(vSorteio, 3, 10, QLatin1Char('0')) +
                            vHora.toString(QStringLiteral("mmss"));
    return QString::number(-1 * digitos.toLongLong()) + vMaquina;
}

// The unit in two digits, then the identity in eight, read as a 32-bit number: unit 3 and identity
// 1234 give "0300001234", which is 300001234. Unit 21 with identity 99999999 gives 2199999999,
// above the 32-bit maximum, so none. A negative unit, an identity outside 1..99999999 or a
// three-digit unit also give none.
std::optional<qint32> fCodigoFinal(qint32 vUnidade, qint64 vIdentidade) {
    if (vUnidade < 0 || vIdentidade <= 0 || vIdentidade > 99999999) return std::nullopt;
    const QString texto = QStringLiteral("%1").arg(vUnidade, 2, 10, QLatin1Char('0')) +
                          QStringLiteral("%1").arg(vIdentidade, 8, 10, QLatin1Char('0'));
    bool ok = false;
    const qint32 v = texto.toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

// Accepts either a plain identifier ("TABELA_CLI", "_x1") or one bracketed name without ']' or
// line breaks ("[Nome Cliente]"); dotted names like "dbo.t" and names with spaces or quotes
// outside brackets fail.
bool fNomeSqlValido(const QString& vNome) {
    static const QRegularExpression simples(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QRegularExpression colchetes(QStringLiteral("^\\[[^\\]\\r\\n]+\\]$"));
    return simples.match(vNome).hasMatch() || colchetes.match(vNome).hasMatch();
}

// ---- The result of a load ----

Consulta::Consulta(std::unique_ptr<motor::Registros> registros)
    : registros_(std::move(registros)) {}
// A Consulta holds either editable engine records or a read-only cursor, and every method below
// tries registros_ first.
Consulta::Consulta(std::unique_ptr<motor::Cursor> cursor) : cursor_(std::move(cursor)) {}
// A batch result is served through a cursor over the rows already fetched.
Consulta::Consulta(motor::Resultado instantaneo)
    : cursor_(std::make_unique<motor::CursorDeResultado>(std::move(instantaneo))) {}

// With neither holder, the result reads as empty.
bool Consulta::Eof() const {
    if (registros_) return registros_->Eof();
    return !cursor_ || cursor_->Eof();
}
int Consulta::RecordCount() const {
    if (registros_) return registros_->RecordCount();
    // The cursor's 64-bit count is clamped to INT_MAX.
    return cursor_ ? static_cast<int>(std::min<qint64>(cursor_->RecordCount(), INT_MAX)) : 0;
}
Erro Consulta::MoveFirst() {
    if (registros_) return registros_->MoveFirst();
    if (!cursor_) return Erro{erros::kSemRegistroAtual, {}};
    return cursor_->MoveFirst();
}
Erro Consulta::MoveLast() {
    if (registros_) return registros_->MoveLast();
    if (!cursor_) return Erro{erros::kSemRegistroAtual, {}};
    return cursor_->MoveLast();
}
Erro Consulta::MoveNext() {
    if (registros_) return registros_->MoveNext();
    // Checked here, so an absent cursor or one at the end gives kSemRegistroAtual instead of
    // moving.
    if (Eof()) return Erro{erros::kSemRegistroAtual, {}};
    return cursor_->MoveNext();
}
int Consulta::numeroCampos() const {
    if (registros_) return registros_->numeroCampos();
    return cursor_ ? static_cast<int>(cursor_->colunas().size()) : 0;
}
QString Consulta::nomeCampo(int indice) const {
    if (registros_) return registros_->nomeCampo(indice);
    return cursor_ ? cursor_->colunas().value(indice) : QString();
}
QVariant Consulta::campo(const QString& nome, Erro* erro) const {
    if (registros_) return registros_->campo(nome, erro);
    // Looked up by name without case, then read by position; an unknown name gives
    // kCampoNaoEncontrado and an empty value.
    const int i = cursor_ ? fPosicaoColuna(cursor_->colunas(), nome) : -1;
    if (i < 0) {
        if (erro)
            *erro = Erro{motor::kCampoNaoEncontrado, QStringLiteral("Item não encontrado "
                                                                    "nesta coleção: ") +
                                                         nome};
        return {};
    }
    return campo(i, erro);
}
QVariant Consulta::campo(int indice, Erro* erro) const {
    if (registros_) return registros_->campo(indice, erro);
    // No current row, or an index outside 0..numeroCampos()-1, each give their own error and an
    // empty value before the cursor is asked.
    if (Eof()) {
        if (erro) *erro = Erro{erros::kSemRegistroAtual, QStringLiteral("Nenhum registro atual.")};
        return {};
    }
    if (indice < 0 || indice >= numeroCampos()) {
        if (erro) *erro = Erro{erros::kSubscritoForaDoIntervalo, {}};
        return {};
    }
    return cursor_->valor(indice, erro);
}
// registros_ is closed but kept, while the cursor is dropped; afterwards a cursor-based result has
// Eof true and RecordCount 0.
void Consulta::Close() {
    if (registros_) registros_->Close();
    cursor_.reset();
}

// ---- Loading and commands ----

std::unique_ptr<Consulta> Camada_BaseDados::CONSULTA_Carregar(QString vSQL, Erro& vErro, bool vEdit,
                                                              bool vRotinaQueChamaTemTratamentoErro,
                                                              qint16 vTimeOut) {
    // vErro is reset first; without a database the result is null with no error.
    vErro = {};
    if (!BancoDados) return nullptr;
    Erro_Limpar();
    // Inside a transaction the timeout is cut to kTempoEmTransacao, whatever the caller asked for.
    if (EmTransacao) vTimeOut = kTempoEmTransacao;
    QString fonte = vSQL;
    const bool servidor = TipoBancoDados == kTipoServidor;
    // On a server, a source starting with the table prefix is wrapped whether or not it is edited:
    // "tabela_cli" becomes "SELECT * FROM tabela_cli". On a file only read-only bare names are
    // wrapped, because an editable bare name is opened as a table below.
    if (servidor ? fonte.left(7).toUpper() == kPrefixoTabela : (!vEdit && fNomeDeTabela(fonte)))
        fonte = QStringLiteral("SELECT * FROM ") + fonte;

    std::unique_ptr<Consulta> resultado;
    const auto operacao = [&]() -> Erro {
        Erro erro;
        if (vEdit) {
            // On a file a bare name opens the table itself, which CONSULTA_Seek needs; any other
            // text opens an editable query.
            auto r = !servidor && fNomeDeTabela(fonte)
                         ? BancoDados->abrirTabela(fonte.trimmed(), erro)
                         : BancoDados->abrirConsulta(fonte, {}, erro);
            if (erro) return erro;
            resultado = std::make_unique<Consulta>(std::move(r));
            return {};
        }
        if (!servidor) {
            auto cursor = BancoDados->abrirCursor(fonte, {}, erro);
            if (erro) return erro;
            resultado = std::make_unique<Consulta>(std::move(cursor));
            return {};
        }
        // A server read goes through the stored pass-through query: its text becomes the
        // fLoteConsultaServidor batch, pointed at the config table's connection, and after the run
        // the last result with columns is kept.
        if ((erro = CONSULTA_CriarConsultaPassagem(false))) return erro;
        const auto tabela = BancoDados->tabela(kTabelaConfig);
        const motor::DefinicaoConsulta def{cConsultaPadrao,
                                           fLoteConsultaServidor(Con_Idioma(), fonte),
                                           tabela ? tabela->conexao : QString(), true, vTimeOut};
        if ((erro = BancoDados->alterarConsulta(def))) return erro;
        std::vector<motor::Resultado> resultados;
        if ((erro = BancoDados->executarConsulta(cConsultaPadrao, resultados))) return erro;
        resultado = std::make_unique<Consulta>(fUltimoComColunas(resultados));
        return {};
    };
    // When the caller treats errors itself there is one attempt and the raw error; otherwise
    // fRepetirTratando may retry, and a deadlock retry is allowed only if the text, with a bare
    // table name seen as its SELECT, is one undoable unit.
    if (vRotinaQueChamaTemTratamentoErro)
        vErro = operacao();
    else
        vErro = fRepetirTratando(
            *this, operacao, {}, {}, kRotinaCarregar, QStringLiteral(" SQL = ") + fonte,
            fRepetivelAposImpasse(fNomeDeTabela(fonte) ? QStringLiteral("SELECT * FROM ") + fonte
                                                       : fonte));
    if (vErro) return nullptr;
    // A server read-only result is named after the pass-through query, which lets
    // EDITAR_CopiarRegistros fetch the query's SQL through that name; other results keep the
    // caller's text.
    resultado->nome = servidor && !vEdit ? cConsultaPadrao : vSQL;
    return resultado;
}

// The direct path (a file, or a server command run as on a file) executes on the engine and gets
// back the new identity and the changed row count.
Erro Camada_BaseDados::executarTexto(QString& vSQL, bool vRodarComoAccess, qint16 vTimeOut) {
    if (TipoBancoDados != kTipoServidor || vRodarComoAccess) {
        qint64 novoId = 0, alteradas = 0;
        if (Erro erro = BancoDados->executar(vSQL, {}, &novoId, &alteradas)) return erro;
        const QString maiusculo = vSQL.toUpper();
        // An INSERT, after trimming, that changed no rows becomes a duplicate-key error and clears
        // the pending pairs; text that contains the connection marker checked here is exempt.
        if (!maiusculo.contains(QLatin1String("MS ACCESS;DATABASE")) && alteradas == 0 &&
            maiusculo.trimmed().left(6) == QLatin1String("INSERT")) {
            EDITAR_Limpar();
            return Erro{motor::kChaveDuplicada, fTextoDuplicado(vSQL)};
        }
        RegistrosAfetados = static_cast<qint32>(alteradas);
        // ultimaIdentidade_ changes only when the engine reports a new identity above zero.
        if (novoId > 0) ultimaIdentidade_ = novoId;
        return {};
    }
    // The server path puts vSQL, already a batch from COMANDO_Executar, into the second
    // pass-through query and reads the count back from its RegistroAfetados column; without that
    // column or a row the count stays as the caller set it.
    if (Erro erro = CONSULTA_CriarConsultaPassagem(true)) return erro;
    const auto tabela = BancoDados->tabela(kTabelaConfig);
    const motor::DefinicaoConsulta def{cConsultaExecutar, vSQL,
                                       tabela ? tabela->conexao : QString(), true, vTimeOut};
    if (Erro erro = BancoDados->alterarConsulta(def)) return erro;
    std::vector<motor::Resultado> resultados;
    // A failure of any statement of the batch fails the whole call: it never reads as 0 rows.
    if (Erro erro = BancoDados->executarConsulta(cConsultaExecutar, resultados)) return erro;
    const motor::Resultado r = fUltimoComColunas(resultados);
    const int i = fPosicaoColuna(r.colunas, kCampoRegistrosAfetados);
    if (i >= 0 && !r.linhas.empty()) RegistrosAfetados = r.linhas.front().value(i).toInt();
    return {};
}

// Positional form that only packs its flags into OpcoesComando.
Erro Camada_BaseDados::COMANDO_Executar(QString& vSQL, bool vRotinaQueChamaTemTratamentoErro,
                                        bool vRodarComoAccess, bool vDefinirIdioma,
                                        qint16 vTimeOut) {
    return COMANDO_Executar(vSQL,
                            {.rotinaQueChamaTemTratamentoErro = vRotinaQueChamaTemTratamentoErro,
                             .rodarComoAccess = vRodarComoAccess,
                             .definirIdioma = vDefinirIdioma,
                             .timeOut = vTimeOut});
}

Erro Camada_BaseDados::COMANDO_Executar(QString& vSQL, const OpcoesComando& vOpcoes) {
    // Without a database nothing runs and no error is returned.
    if (!BancoDados) return {};
    Erro_Limpar();
    RegistrosAfetados = 0;
    // On the server vSQL itself is rewritten into the batch, so the caller's string comes back
    // changed.
    const bool passagem = TipoBancoDados == kTipoServidor && !vOpcoes.rodarComoAccess;
    // Judged on the caller's text: the lines the batch adds around it change no data.
    const bool repetivel = fRepetivelAposImpasse(vSQL);
    if (passagem)
        vSQL = fLoteComandoServidor(vOpcoes.definirIdioma ? Con_Idioma() : QString(), vSQL);
    QString texto = vSQL;
    // Each attempt resets the count, so a failed try cannot leave an earlier value behind.
    const auto operacao = [&]() -> Erro {
        RegistrosAfetados = 0;
        return executarTexto(texto, vOpcoes.rodarComoAccess, vOpcoes.timeOut);
    };
    if (vOpcoes.rotinaQueChamaTemTratamentoErro) return operacao();

    // antes runs before the error is loaded and flags a server size-limit error from the first
    // engine error; detalhe then turns that flag into ErroDescricao.
    bool noLimite = false;
    const auto antes = [&] {
        const auto& lista = BancoDados->errosDoMotor();
        noLimite =
            TipoBancoDados == kTipoServidor && !lista.empty() &&
            (lista.front().numero == kBaseNoLimite1 || lista.front().numero == kBaseNoLimite2);
    };
    // The detail is the error list of this layer, not of the shared instance.
    const auto detalhe = [&]() -> QString {
        // Each engine error appears as "(number-description)", all on one line that follows a
        // kCrLf; on a file no detail is added.
        if (noLimite)
            ErroDescricao = QStringLiteral("(Tamanho do banco de dados atingiu o limite de dados)");
        if (TipoBancoDados != kTipoServidor) return {};
        QString t;
        for (const motor::ErroDoMotor& e : errosMotor_)
            t += QLatin1Char('(') + QString::number(e.numero) + QLatin1Char('-') + e.descricao +
                 QLatin1Char(')');
        if (!t.trimmed().isEmpty()) t.prepend(kCrLf);
        return t;
    };
    return fRepetirTratando(*this, operacao, antes, detalhe, kRotinaComando,
                            QStringLiteral(" SQL = ") + vSQL, repetivel);
}

// Query names default to the executable's name plus a suffix, so each program keeps its own pair;
// a query that already exists is reused untouched.
Erro Camada_BaseDados::CONSULTA_CriarConsultaPassagem(bool vExecutar) {
    if (!BancoDados) return {};
    const QString executavel = fNomeExecutavel();
    if (cConsultaPadrao.trimmed().isEmpty())
        cConsultaPadrao = executavel + QStringLiteral("ConsultaPadrao");
    if (cConsultaExecutar.trimmed().isEmpty())
        cConsultaExecutar = executavel + QStringLiteral("ConsultaExecutar");
    const QString nome = vExecutar ? cConsultaExecutar : cConsultaPadrao;
    if (BancoDados->consulta(nome)) return {};
    const auto tabela = BancoDados->tabela(kTabelaConfig);
    const QString conexao = tabela ? tabela->conexao : QString();
    // Created with the placeholder text against the config table's connection, returning rows,
    // with the default timeout.
    motor::DefinicaoConsulta def{nome, kTextoPassagem, conexao, true, kTempoPadrao};
    Erro erro = BancoDados->criarConsulta(def);
    if (erro.numero == motor::kObjetoJaExiste) {
        // Another copy of the program made it meanwhile: only its server may need mending.
        const auto existente = BancoDados->consulta(nome);
        erro = {};
        if (existente && existente->conexao != conexao) {
            def = *existente;
            def.conexao = conexao;
            def.retornaRegistros = true;
            erro = BancoDados->alterarConsulta(def);
        }
    }
    // Any other failure is loaded and treated under this routine's name before being returned.
    if (!erro) return {};
    Erro_Carregar(erro);
    Erro_Tratar(kRotinaPassagem, {});
    return erro;
}

// Removes this program's pass-through queries, taken as those with a connection whose name
// contains the executable name; deletion errors are ignored.
void Camada_BaseDados::CONSULTA_Limpar() {
    if (!BancoDados) return;
    const QString executavel = fNomeExecutavel();
    // Without a name every query would match: nothing is deleted then.
    if (executavel.isEmpty()) return;
    for (const motor::DefinicaoConsulta& c : BancoDados->consultas()) {
        if (c.conexao.trimmed().isEmpty()) continue;
        if (!c.nome.contains(executavel)) continue;
        (void)BancoDados->excluirConsulta(c.nome);
    }
}

// Acts only when asked for the current engine type and the result holds exactly one record; moving
// to the last and back to the first leaves it on that record.
void Camada_BaseDados::CONSULTA_Refresh(Consulta& vRecordset, bool vNoAccess, bool vNoSQLServer) {
    const bool pedido = (TipoBancoDados == kTipoArquivo && vNoAccess) ||
                        (TipoBancoDados == kTipoServidor && vNoSQLServer);
    if (!pedido || vRecordset.Eof() || vRecordset.RecordCount() != 1) return;
    (void)vRecordset.MoveLast();
    (void)vRecordset.MoveFirst();
}

// Returns true when nothing matched. vCampos, vValores and vFormato are '|'-separated lists
// aligned by position, and a value "NULL" in any case stands for null.
bool Camada_BaseDados::CONSULTA_Seek(std::unique_ptr<Consulta>& vRecordset, const QString& vTabela,
                                     const QString& vIndex, const QString& vCampos,
                                     const QString& vValores, const QString& vFormato, Erro& vErro,
                                     bool vRotinaQueChamaTemTratamentoErro) {
    vErro = {};
    const QStringList valores = vValores.split(QLatin1Char('|'));
    const QStringList campos = vCampos.split(QLatin1Char('|'));
    const QStringList formatos = vFormato.split(QLatin1Char('|'));
    Erro_Limpar();
    bool semCorrespondencia = true;
    const auto operacao = [&]() -> Erro {
        // On a file the seek uses the open table's index, so vRecordset must come from
        // CONSULTA_Carregar with vEdit and a bare table name.
        if (TipoBancoDados != kTipoServidor) {
            if (!vRecordset || !vRecordset->registros())
                return Erro{motor::kOperacaoNaoSuportada,
                            QStringLiteral("A busca por índice pede a tabela aberta diretamente.")};
            motor::Registros& r = *vRecordset->registros();
            if (Erro e = r.definirIndice(vIndex)) return e;
            if (valores.size() > kMaximoValoresSeek) return {};
            QVariantList chave;
            for (const QString& v : valores)
                chave << (v.toUpper() == QLatin1String("NULL") ? QVariant() : QVariant(v));
            if (Erro e = r.Seek(chave)) return e;
            semCorrespondencia = r.NoMatch();
            return {};
        }
        // The values are bound, so no key can change the statement.
        QStringList condicao;
        QVariantList parametros;
        // The loop follows the values: a value without a matching field name gets an empty name
        // and fails the name check. Fields "CODIGO|NOME", values "12|Ana" and formats "0|1" give
        // "CODIGO = ? AND NOME = ?" with 12.0 and "Ana" bound.
        for (int i = 0; i < valores.size(); ++i) {
            const QString campo = campos.value(i).trimmed();
            if (!fNomeSqlValido(campo))
                return erroArgumento(QStringLiteral("Nome de campo inválido: ") + campo);
            if (valores[i].toUpper() == QLatin1String("NULL")) {
                condicao << Con_IsNull(campo);
                continue;
            }
            condicao << campo + QStringLiteral(" = ?");
            // Format "1" binds the text; any other or missing format must parse as a number, else
            // kTiposIncompativeis.
            if (formatos.value(i) == QLatin1String("1")) {
                parametros << valores[i];
            } else {
                bool ok = false;
                const double n = valores[i].trimmed().toDouble(&ok);
                if (!ok)
                    return Erro{erros::kTiposIncompativeis,
                                QStringLiteral("Tipos incompatíveis: ") + valores[i]};
                parametros << n;
            }
        }
        if (!fNomeSqlValido(vTabela.trimmed()))
            return erroArgumento(QStringLiteral("Nome de tabela inválido: ") + vTabela);
        Erro e;
        auto r = BancoDados->abrirConsulta(QStringLiteral("SELECT * FROM ") + vTabela.trimmed() +
                                               QStringLiteral(" WHERE ") +
                                               condicao.join(QStringLiteral(" AND ")),
                                           parametros, e);
        if (e) return e;
        // The caller's recordset is replaced by the new result; no match is an empty result.
        vRecordset = std::make_unique<Consulta>(std::move(r));
        semCorrespondencia = vRecordset->Eof();
        return {};
    };
    // Without a database it reports no match and no error.
    if (!BancoDados) return true;
    if (vRotinaQueChamaTemTratamentoErro) {
        vErro = operacao();
        return semCorrespondencia;
    }
    // No SQL goes to the treatment, and repeats after a deadlock are judged on the table's SELECT.
    vErro = fRepetirTratando(*this, operacao, {}, {}, kRotinaSeek, {},
                             fRepetivelAposImpasse(QStringLiteral("SELECT * FROM ") + vTabela));
    return semCorrespondencia;
}

// Returns -1 for no database, an unknown table or field, any error, or a value that is not an
// integer.
qint32 Camada_BaseDados::CONSULTA_TamanhoCampo(const QString& vTabela, const QString& vCampo) {
    if (!BancoDados) return -1;
    if (TipoBancoDados == kTipoArquivo) {
        std::vector<motor::Campo> campos;
        if (BancoDados->campos(vTabela, campos)) return -1;
        for (const motor::Campo& c : campos)
            if (c.nome.compare(vCampo, Qt::CaseInsensitive) == 0) return c.tamanho;
        return -1;
    }
    Erro erro;
    // The names go in as escaped text literals; the caller-treats flag makes this a single attempt
    // whose error just yields -1.
    auto r = CONSULTA_Carregar(
        QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                       "TABLE_NAME = ") +
            Con_Texto(vTabela).trimmed() + QStringLiteral(" AND COLUMN_NAME = ") +
            Con_Texto(vCampo).trimmed(),
        erro, false, true, kTempoPadrao);
    if (erro || !r || r->Eof()) return -1;
    bool ok = false;
    const qint32 tamanho = r->campo(0).toInt(&ok);
    return ok ? tamanho : -1;
}

// ---- Record editing ----

Erro Camada_BaseDados::EDITAR_CampoValor(const QString& vCampo, const QVariant& vValor,
                                         qint32 vTipo) {
    // Renders the value as SQL text and queues the field/value pair for the next INSERT or UPDATE.
    // The field name must pass fNomeSqlValido and vTipo lie between kValorTexto and kValorLiteral;
    // each call adds a pair, so a field set twice appears twice.
    if (!fNomeSqlValido(vCampo.trimmed()))
        return erroArgumento(QStringLiteral("Nome de campo inválido: ") + vCampo);
    if (vTipo < kValorTexto || vTipo > kValorLiteral)
        return erroArgumento(QStringLiteral("Tipo de valor desconhecido: ") +
                             QString::number(vTipo));
    QString valor;
    const QString texto = vValor.toString().trimmed();
    const auto incompativel = [&] {
        return Erro{erros::kTiposIncompativeis, QStringLiteral("Tipos incompatíveis: ") + vCampo +
                                                    QStringLiteral(" = ") + vValor.toString()};
    };
    // A null value becomes NULL for every type.
    if (vValor.isNull()) {
        valor = QStringLiteral("NULL");
    } else {
        switch (vTipo) {
            case kValorTexto:
                valor = Con_Texto(texto);
                break;
            case kValorInteiro:
                // The text must be a whole number as it stands: "12" passes, "12.0" gives
                // incompatible types.
                if (!fInteiroValido(texto)) return incompativel();
                valor = texto;
                break;
            case kValorDecimal: {
                QString numero = texto;
                // Only typed text is rounded to currency; a copied floating value stays as is.
                const bool digitado = vValor.typeId() == QMetaType::QString;
                static const QRegularExpression operadores(QStringLiteral("[/*+\\-]"));
                // Text containing / * + or - skips the currency step and goes to Con_Valor as it
                // is, "-5,5" among such texts; typed "1.234,5" becomes "1234.5". An empty answer
                // from Con_Valor means incompatible types.
                if (digitado && !numero.contains(operadores)) {
                    const auto moeda = fMoedaDeTexto(numero);
                    if (!moeda) return incompativel();
                    numero = *moeda;
                }
                valor = Con_Valor(numero);
                if (valor.isEmpty()) return incompativel();
                break;
            }
            case kValorData:
            case kValorDataHora:
                valor =
                    Con_DataHora(vValor.typeId() == QMetaType::QString ? QVariant(texto) : vValor,
                                 {.comHora = vTipo == kValorDataHora});
                break;
            case kValorBooleano: {
                const auto b = fComoBooleano(vValor);
                if (!b) return incompativel();
                valor = Con_Boolean(*b);
                break;
            }
            default:
                // Any other type in range, kValorLiteral among them, puts the trimmed text in
                // unchanged, so it must already be valid SQL, as fLiteralCopiado produces.
                valor = texto;
                break;
        }
    }
    Camada_BaseDados_Estrutura par;
    par.comCampo = vCampo.trimmed();
    par.comValor = valor;
    EditarCampoValor.push_back(std::move(par));
    return {};
}

void Camada_BaseDados::EDITAR_Limpar() {
    EditarCampoValor.clear();
}

// Takes the pending pairs, builds "INSERT INTO t (a, b) VALUES (x, y)", runs it through
// COMANDO_Executar and then replaces a numbered table's temporary code with its final one.
Erro Camada_BaseDados::EDITAR_Executar_INSERT(const QString& vTabela,
                                              bool vRotinaQueChamaTemTratamentoErro,
                                              bool vCopiandoRegistro,
                                              bool bInsert_Key_Unidade_Negocio) {
    // The pairs belong to this statement alone, whatever becomes of it.
    std::vector<Camada_BaseDados_Estrutura> pares;
    // Swapped out first, so the list is empty afterwards even when the name check or the command
    // fails.
    pares.swap(EditarCampoValor);
    if (!fNomeSqlValido(vTabela.trimmed()))
        return erroArgumento(QStringLiteral("Nome de tabela inválido: ") + vTabela);
    QString campos, valores;
    for (const Camada_BaseDados_Estrutura& p : pares) {
        if (!campos.trimmed().isEmpty()) campos += QStringLiteral(", ");
        campos += p.comCampo;
        if (!valores.trimmed().isEmpty()) valores += QStringLiteral(", ");
        valores += p.comValor;
    }
    QString texto = QStringLiteral("INSERT INTO ") + vTabela + QStringLiteral(" (") + campos +
                    QStringLiteral(") VALUES (") + valores + QLatin1Char(')');
    const QString tabela = vTabela.trimmed().toUpper();
    // On a server, TABELA_OPER or the flag allow explicit identity values; the name is compared
    // trimmed and upper-cased.
    if (TipoBancoDados == kTipoServidor &&
        (bInsert_Key_Unidade_Negocio || tabela == QLatin1String("TABELA_OPER")))
        texto = fInsertComIdentidade(vTabela, texto);
    // Reset so that an identity from an earlier insert is not taken for this one's.
    ultimaIdentidade_ = 0;
    if (Erro erro = COMANDO_Executar(
            texto, {.rotinaQueChamaTemTratamentoErro = vRotinaQueChamaTemTratamentoErro}))
        return erro;
    // A copied row keeps its codes; otherwise the table picks the family whose temporary code,
    // held in its member, is renumbered now.
    if (vCopiandoRegistro) return {};
    if (tabela == QLatin1String("TABELA_FLUXO"))
        Editar_Trocar_CodigoFluxo();
    else if (tabela == QLatin1String("TABELA_USO_CUPONS"))
        Editar_Trocar_CodigoCupom();
    else if (tabela == QLatin1String("TABELA_MOV"))
        Editar_Trocar_CodigoMov();
    else if (tabela == QLatin1String("TABELA_USO_SENHA"))
        Editar_Trocar_CodigoSenha();
    else if (tabela == QLatin1String("TABELA_MOV_BANCARIA"))
        Editar_Trocar_CodigoMovBancaria();
    else if (tabela == QLatin1String("TABELA_CHEQUE"))
        Editar_Trocar_CodigoCheque();
    else if (tabela == QLatin1String("TABELA_CREDITOS"))
        Editar_Trocar_CodigoCredito();
    return {};
}

// Renders the pending pairs as "UPDATE t SET a = x, b = y", adding " WHERE " and vWhere when that
// is not blank; the pairs stay queued, and the last three parameters are unused.
QString Camada_BaseDados::Func_Get_SQL_EDITAR_Executar_UPDATE(const QString& vTabela,
                                                              const QString& vWhere,
                                                              bool vRotinaQueChamaTemTratamentoErro,
                                                              bool vRodarComoAccess,
                                                              qint16 vTimeOut) const {
    (void)vRotinaQueChamaTemTratamentoErro;
    (void)vRodarComoAccess;
    (void)vTimeOut;
    QStringList lista;
    for (const Camada_BaseDados_Estrutura& p : EditarCampoValor)
        lista << p.comCampo + QStringLiteral(" = ") + p.comValor;
    QString texto = QStringLiteral("UPDATE ") + vTabela + QStringLiteral(" SET ") +
                    lista.join(QStringLiteral(", "));
    if (!vWhere.trimmed().isEmpty()) texto += QStringLiteral(" WHERE ") + vWhere;
    return texto;
}

Erro Camada_BaseDados::EDITAR_Executar_UPDATE(const QString& vTabela, const QString& vWhere,
                                              bool vRotinaQueChamaTemTratamentoErro,
                                              bool vRodarComoAccess, qint16 vTimeOut) {
    // A blank WHERE is refused with a message, except for TABELA_NF and the config table; on this
    // path the pairs stay queued.
    const QString tabela = vTabela.trimmed().toUpper();
    if (vWhere.trimmed().isEmpty() && tabela != QLatin1String("TABELA_NF") &&
        tabela != kTabelaConfig) {
        amb_.interacao.mensagemTitulada(QStringLiteral("ATENÇÃO!"),
                                        QStringLiteral("Erro catastrófico: UPDATE SEM TABELA!") +
                                            kCrLf + QStringLiteral("O comando não foi executado!"),
                                        Icone::erro);
        return Erro{erros::kChamadaInvalida,
                    QStringLiteral("Erro catastrófico: UPDATE SEM TABELA!")};
    }
    // Built before the pairs are cleared; the name check comes afterwards, so an invalid table
    // name also discards the pairs.
    QString texto = Func_Get_SQL_EDITAR_Executar_UPDATE(vTabela, vWhere);
    // The pairs belong to this statement alone, whatever becomes of it.
    EDITAR_Limpar();
    if (!fNomeSqlValido(vTabela.trimmed()))
        return erroArgumento(QStringLiteral("Nome de tabela inválido: ") + vTabela);
    return COMANDO_Executar(texto,
                            {.rotinaQueChamaTemTratamentoErro = vRotinaQueChamaTemTratamentoErro,
                             .rodarComoAccess = vRodarComoAccess,
                             .timeOut = vTimeOut});
}

// Queues one pair for each source field that the target table also has, for a following
// EDITAR_Executar_INSERT; returns false on the first failure, leaving the pairs queued so far in
// place.
bool Camada_BaseDados::EDITAR_CopiarRegistros(Consulta& RSTabelaOrigem, const QString& vRestricoes,
                                              const QString& vNaoNulos,
                                              const QString& vTabelaRecebidaDireto) {
    if (!BancoDados) return false;
    // The target is the name given, else the result's name; on a server that name is the
    // pass-through query's, so its SQL is read instead. A name starting with TABELA_ is used
    // whole, otherwise the first TABELA_ word of the upper-cased text: "SELECT * FROM TABELA_CLI
    // WHERE X = 1" gives "TABELA_CLI".
    QString alvo = vTabelaRecebidaDireto.trimmed().toUpper();
    if (alvo.isEmpty()) {
        QString nome = RSTabelaOrigem.nome;
        if (TipoBancoDados == kTipoServidor)
            if (const auto q = BancoDados->consulta(nome)) nome = q->sql;
        if (nome.trimmed().toUpper().startsWith(kPrefixoTabela)) {
            alvo = nome.trimmed();
        } else {
            static const QRegularExpression palavra(QStringLiteral("TABELA_[^\\s]*"));
            alvo = palavra.match(nome.toUpper()).captured(0);
        }
    }
    std::vector<motor::Campo> camposAlvo;
    // A missing target, or an error reading its fields, ends the copy with false.
    if (alvo.isEmpty() || BancoDados->campos(alvo, camposAlvo)) return false;
    const QString restricoes = vRestricoes.toUpper();
    for (int i = 0; i < RSTabelaOrigem.numeroCampos(); ++i) {
        const QString nome = RSTabelaOrigem.nomeCampo(i);
        const auto campo = std::find_if(camposAlvo.begin(), camposAlvo.end(), [&](const auto& c) {
            return c.nome.compare(nome, Qt::CaseInsensitive) == 0;
        });
        if (campo == camposAlvo.end()) continue;
        // Field names are matched in vRestricoes as ",NAME,"; a restricted field is skipped, or
        // set to 0 when vNaoNulos also lists it.
        const QString marcado = QLatin1Char(',') + nome.toUpper() + QLatin1Char(',');
        if (restricoes.contains(marcado)) {
            if (vNaoNulos.contains(marcado) && EDITAR_CampoValor(nome, 0, kValorInteiro))
                return false;
            continue;
        }
        Erro erro;
        const QVariant valor = RSTabelaOrigem.campo(i, &erro);
        if (erro) return false;
        qint32 tipo = kValorLiteral;
        switch (campo->tipo) {
            case motor::kTipoBooleano:
                tipo = kValorBooleano;
                break;
            case motor::kTipoByte:
            case motor::kTipoInteiro:
            case motor::kTipoLongo:
                tipo = kValorInteiro;
                break;
            case motor::kTipoMoeda:
            case motor::kTipoSimples:
            case motor::kTipoDuplo:
                tipo = kValorDecimal;
                break;
            case motor::kTipoData:
            case motor::kTipoHora:
                // Text of twelve or more characters is taken as carrying a time: a ten-character
                // date gives a date, and one followed by a time gives date and time.
                tipo = !valor.isNull() && valor.toString().trimmed().size() >= 12 ? kValorDataHora
                                                                                  : kValorData;
                break;
            case motor::kTipoTexto:
            case motor::kTipoMemorando:
                tipo = kValorTexto;
                break;
            default:
                break;
        }
        // Field types without a value kind go through fLiteralCopiado, so the stored value becomes
        // a literal of its own; nulls go on as NULL.
        if (tipo == kValorLiteral && !valor.isNull()) {
            const auto literal = fLiteralCopiado(*this, valor, campo->tipo);
            if (!literal || EDITAR_CampoValor(nome, *literal, tipo)) return false;
            continue;
        }
        if (EDITAR_CampoValor(nome, valor, tipo)) return false;
    }
    return true;
}

// ---- The two-step numbering of the movement tables ----

struct Camada_BaseDados::FamiliaCodigo {
    // One numbered table: the table, its identity column, the code column, the date column stamped
    // at renumbering, and the member holding this layer's temporary and then final code.
    QString tabela;
    QString identidade;
    QString codigo;
    QString data;
    QString Camada_BaseDados::*variavel;
};

QString Camada_BaseDados::buscarCodigo(QString Camada_BaseDados::*variavel) {
    // generateDouble lies in [0, 1), so the draw runs from 1 to 987.
    const int sorteio = static_cast<int>(987 * QRandomGenerator::global()->generateDouble() + 1);
    this->*variavel = fCodigoTemporario(sorteio, amb_.relogio.agora().time(), MinhaMaquina);
    return this->*variavel;
}

void Camada_BaseDados::trocarCodigo(const FamiliaCodigo& f) {
    const QString temporario = this->*f.variavel;
    // Only a code that reads as a whole number is looked up, since it goes unquoted into the
    // WHERE.
    if (!fInteiroValido(temporario)) return;
    const QString rotina = QStringLiteral("Camada_BaseDados.Editar_Trocar_") + f.codigo;
    for (int tentativa = 1; tentativa <= kTentativasTroca; ++tentativa) {
        Erro erro;
        // Goes through CONSULTA_Carregar with its own treatment and retries; while the row is not
        // found, the loop waits kPausaTroca and tries again, at most kTentativasTroca times, after
        // which the temporary code stays.
        auto r = CONSULTA_Carregar(
            QStringLiteral("SELECT ") + f.identidade + QStringLiteral(" FROM ") + f.tabela +
                QStringLiteral(" WHERE ") + f.codigo + QStringLiteral(" = ") + temporario,
            erro, false, false, kTempoPadrao);
        if (r && r->RecordCount() > 1) {
            // Two rows drew the same code: renumbering either could give both one final code.
            Erro_Carregar(Erro{motor::kChaveDuplicada,
                               QStringLiteral("Mais de um registro com o código temporário ") +
                                   temporario + QStringLiteral(" em ") + f.tabela});
            Erro_Tratar(rotina, {});
            return;
        }
        // A missing, failed or empty result gives id 0 and another round.
        const qint64 id = r && !r->Eof() ? r->campo(0).toLongLong() : 0;
        if (r) r->Close();
        if (id > 0) {
            const auto final = fCodigoFinal(MinhaUN, id);
            if (!final) {
                Erro_Carregar(Erro{erros::kEstouro,
                                   QStringLiteral("O código final não cabe em 32 bits: unidade ") +
                                       QString::number(MinhaUN) + QStringLiteral(", registro ") +
                                       QString::number(id)});
                Erro_Tratar(rotina, {});
                return;
            }
            // Any pairs queued by the caller are dropped, so the UPDATE sets only the code and the
            // date.
            EDITAR_Limpar();
            (void)EDITAR_CampoValor(f.codigo, *final, kValorInteiro);
            (void)EDITAR_CampoValor(f.data, amb_.relogio.agora().date(), kValorData);
            // The WHERE matches both the temporary code and the identity; a failed UPDATE leaves
            // the member on the temporary code.
            if (EDITAR_Executar_UPDATE(f.tabela,
                                       f.codigo + QStringLiteral(" = ") + temporario +
                                           QStringLiteral(" AND ") + f.identidade +
                                           QStringLiteral(" = ") + QString::number(id),
                                       false, false, kTempoEmTransacao))
                return;
            // The member holds the final code only after the UPDATE succeeds.
            this->*f.variavel = QString::number(*final);
            return;
        }
        pEsperar(amb_, kPausaTroca);
    }
}

namespace {
using F = Camada_BaseDados;
}

// Each use defines Editar_Buscar_X, which draws a temporary code into the member, and
// Editar_Trocar_X, which renumbers the row in that table; the arguments fill FamiliaCodigo in
// field order.
#define VVZ_FAMILIA(Sufixo, Tabela, Identidade, Codigo, Data, Variavel)                           \
    QString Camada_BaseDados::Editar_Buscar_##Sufixo() {                                          \
        return buscarCodigo(&F::Variavel);                                                        \
    }                                                                                             \
    void Camada_BaseDados::Editar_Trocar_##Sufixo() {                                             \
        trocarCodigo({QStringLiteral(Tabela), QStringLiteral(Identidade), QStringLiteral(Codigo), \
                      QStringLiteral(Data), &F::Variavel});                                       \
    }

VVZ_FAMILIA(CodigoFluxo, "TABELA_FLUXO", "CODIGO", "CODIGO_FLUXO", "DATA_INCLUSAO", CodigoFluxoTemp)
VVZ_FAMILIA(CodigoMov, "TABELA_MOV", "CONTADOR", "CODIGO_CONTADOR", "DATA_INCLUSAO", CodigoMovTemp)
VVZ_FAMILIA(CodigoMovBancaria, "TABELA_MOV_BANCARIA", "CODIGO", "CODIGO_MOV_BANCARIA",
            "DATA_INCLUSAO", CodigoMovBancariaTemp)
VVZ_FAMILIA(CodigoCheque, "TABELA_CHEQUE", "CONTADOR", "CODIGO", "DATA_INCLUSAO", CodigoChequeTemp)
VVZ_FAMILIA(CodigoCredito, "TABELA_CREDITOS", "CODIGO", "CODIGO_CONTADOR", "DATA_ATUALIZADO",
            CodigoCreditoTemp)
VVZ_FAMILIA(CodigoSenha, "TABELA_USO_SENHA", "CONTADOR", "CODIGO_CONTADOR", "DATA_INCLUSAO",
            CodigoSenhaTemp)
VVZ_FAMILIA(CodigoCupom, "TABELA_USO_CUPONS", "CONTADOR", "CODIGO_CONTADOR", "DATA_ATUALIZADO",
            CodigoCupomTemp)

#undef VVZ_FAMILIA

}  // namespace vvz
