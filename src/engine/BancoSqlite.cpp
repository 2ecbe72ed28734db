// The embedded engine: SQLite files, which may also be front-ends whose linked tables and
// pass-through queries live on ODBC servers (a catalogue in reserved tables of the file).

#include "Banco.h"
#include "FuncoesJet.h"
#include "LexicoSql.h"
#include "Odbc.h"
#include "TiposJet.h"
#include "platform/Bloqueio.h"
#include "platform/Plataforma.h"

#include <sqlite3.h>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace vvz::motor {

namespace {

/// Only what ends a statement or says nothing: blanks, semicolons and comments. The lexer decides
/// where a comment ends, so this agrees with the rest of the engine on what follows a statement.
bool fSoSeparadores(const QString& t) {
    // Every symbol the lexer finds after the statement must be a ";" sign, and an empty list
    // passes too. Example: a tail of "; -- fim" passes, while "; DELETE FROM b" also yields words
    // and fails.
    const std::vector<SimboloSql> simbolos = fSimbolosSql(t);
    return std::all_of(simbolos.begin(), simbolos.end(), [](const SimboloSql& s) {
        return s.tipo == SimboloSql::Tipo::sinal && s.nome == QLatin1String(";");
    });
}

// The password guards the file as the old engine's did; only a salted, stretched hash of it is
// kept in the file.
constexpr int kIteracoes = 20000;
// A lock is retried this often while waiting, so the window repaints several times a second.
constexpr int kPassoEsperaMs = 50;
const char* const kTabelaSenha = "_vvz_senha";
// The front-end's catalogue: linked tables with their fields, and stored queries.
const char* const kPrefixoReservado = "_vvz_";
// Built once, on the first call. Each statement is CREATE TABLE IF NOT EXISTS, so criarCatalogo
// can run all three on a file that already has some or all of them. Columns marked COLLATE NOCASE
// compare with the collation that conectar registers under that name, not SQLite's built-in one.
const QStringList& definicoesDoCatalogo() {
    static const QStringList d{
        QStringLiteral("CREATE TABLE IF NOT EXISTS _vvz_vinculos (nome TEXT PRIMARY KEY COLLATE "
                       "NOCASE, conexao TEXT NOT NULL, origem TEXT NOT NULL, atributos INTEGER "
                       "NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS _vvz_campos_vinculados (tabela TEXT NOT NULL "
                       "COLLATE NOCASE, posicao INTEGER NOT NULL, nome TEXT NOT NULL, tamanho "
                       "INTEGER NOT NULL, tipo INTEGER NOT NULL, padrao TEXT NOT NULL, PRIMARY KEY "
                       "(tabela, posicao))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS _vvz_consultas (nome TEXT PRIMARY KEY COLLATE "
                       "NOCASE, sql TEXT NOT NULL, conexao TEXT NOT NULL, retorna INTEGER NOT "
                       "NULL, tempo INTEGER NOT NULL)"),
    };
    return d;
}
// Statements on linked tables wait this long by default, as the old engine's did.
constexpr int kTempoLimitePadrao = 60;

// Deleters that let Conexao and Comando close the connection and finalize the statement when they
// go out of scope. sqlite3_close_v2 defers the real close while unfinalized statements remain, so
// the order in which handles die does not make the close fail.
struct FecharBanco {
    void operator()(sqlite3* b) const { sqlite3_close_v2(b); }
};
struct FinalizarComando {
    void operator()(sqlite3_stmt* c) const { sqlite3_finalize(c); }
};
using Conexao = std::unique_ptr<sqlite3, FecharBanco>;
using Comando = std::unique_ptr<sqlite3_stmt, FinalizarComando>;

// This is PBKDF2. U1 is the HMAC of the salt followed by the block index 1 in four big-endian
// bytes, keyed with the UTF-8 password. Each later U is the HMAC of the one before, and the result
// is the XOR of all of them: 32 bytes, one SHA-256 block. With an iteration count of 1 or less,
// the loop does not run and the result is U1.
QByteArray derivar(const QString& senha, const QByteArray& sal, int iteracoes) {
    // PBKDF2 with HMAC-SHA-256, one block.
    const QByteArray chave = senha.toUtf8();
    QByteArray u = QMessageAuthenticationCode::hash(sal + QByteArray("\x00\x00\x00\x01", 4), chave,
                                                    QCryptographicHash::Sha256);
    QByteArray t = u;
    for (int i = 1; i < iteracoes; ++i) {
        u = QMessageAuthenticationCode::hash(u, chave, QCryptographicHash::Sha256);
        for (int k = 0; k < t.size(); ++k) t[k] = static_cast<char>(t[k] ^ u[k]);
    }
    return t;
}

// The loop ORs the XOR of every byte pair, so it touches all bytes whether the first difference is
// at byte 0 or at the end. Only a length mismatch returns early; the derived hash always has the
// same length.
bool iguaisEmTempoConstante(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char d = 0;
    for (int i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

/// The passwords this process has already found right for a file's password record. The
/// derivation is slow on purpose, and one run opens the same file several times: it is paid once
/// per record and password. What is kept is a keyed hash of the record with the password, under
/// a key drawn when the process starts, in this process's memory only: never the password.
class SenhasConferidas {
public:
    // A function-local static is made once per process on first use, and C++ makes that first
    // initialization thread-safe. The random key is therefore drawn once and shared by every
    // opening in the process.
    static SenhasConferidas& doProcesso() {
        static SenhasConferidas conferidas;
        return conferidas;
    }

    /// The mark of that password against that record (salt, derived bytes, iterations).
    QByteArray marca(const QString& senha, const QByteArray& sal, const QByteArray& derivada,
                     int iteracoes) const {
        // The marks are HMAC-SHA-256 values under the process key. A mark found in the set
        // therefore proves that this exact salt, hash, count and password passed before in this
        // process.
        QMessageAuthenticationCode mac(QCryptographicHash::Sha256, chave_);
        // Every part with its length, so that no two different sets of parts read the same.
        for (const QByteArray& parte :
             {sal, derivada, QByteArray::number(iteracoes), senha.toUtf8()}) {
            // Each part is fed as its decimal length, a colon, then the bytes. Parts "ab","c" give
            // "2:ab1:c" while "a","bc" give "1:a2:bc", so the two never collide.
            mac.addData(QByteArray::number(parte.size()) + ':');
            mac.addData(parte);
        }
        return mac.result();
    }
    // contem and guardar both take the mutex, so the shared set can be read and extended from
    // different threads.
    bool contem(const QByteArray& marca) const {
        const std::lock_guard<std::mutex> trava(mutex_);
        return marcas_.contains(marca);
    }
    void guardar(const QByteArray& marca) {
        const std::lock_guard<std::mutex> trava(mutex_);
        marcas_.insert(marca);
    }

private:
    // The key starts as 32 zero bytes and is overwritten as 32/4 = 8 random quint32 words from the
    // system generator.
    SenhasConferidas() : chave_(32, '\0') {
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(chave_.data()),
                                              chave_.size() / 4);
    }

    QByteArray chave_;
    mutable std::mutex mutex_;
    QSet<QByteArray> marcas_;
};

// Whether the failed statement read or wrote, so a lock message can say which was refused.
enum class Acesso { leitura, escrita };

// Maps a SQLite failure to the engine's error numbers and texts. With a connection, the message
// and extended code come from it; without one (a failed open), both come from the code passed in.
// Constraint kinds are told apart first by extended code. The primary code then decides lock,
// read-only, format and open failures, and anything else becomes a missing-table error or a
// reserved error carrying SQLite's message.
Erro erroDoSqlite(sqlite3* banco, int codigo, const QString& arquivo,
                  Acesso acesso = Acesso::escrita) {
    const QString mensagem =
        QString::fromUtf8(banco ? sqlite3_errmsg(banco) : sqlite3_errstr(codigo));
    const int extendido = banco ? sqlite3_extended_errcode(banco) : codigo;
    switch (extendido) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return Erro{
                kChaveDuplicada,
                QStringLiteral("As alterações solicitadas na tabela não foram bem-sucedidas "
                               "porque criariam valores duplicados no índice, chave primária "
                               "ou relação.")};
        case SQLITE_CONSTRAINT_CHECK:
            return Erro{kCampoPequeno, fTextoCampoPequeno()};
        // A trigger's RAISE message is compared exactly with the engine's length text. Other
        // trigger failures fall through to the generic cases below.
        case SQLITE_CONSTRAINT_TRIGGER:
            // The length rule of a sized text field (see TiposJet.h).
            if (mensagem == fTextoCampoPequeno()) return Erro{kCampoPequeno, mensagem};
            break;
        case SQLITE_CONSTRAINT_NOTNULL:
            return Erro{kCampoObrigatorio,
                        QStringLiteral("O campo requer um valor (%1).").arg(mensagem)};
        default:
            break;
    }
    // Extended codes keep the primary code in their low byte. For example, SQLITE_BUSY_SNAPSHOT
    // (517) masked with 0xFF gives 5, which is SQLITE_BUSY, so every kind of busy and locked
    // failure reaches the lock message.
    switch (codigo & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Erro{kBloqueado,
                        QStringLiteral("O banco de dados '%1' está bloqueado por outro usuário: "
                                       "não foi possível %2 os dados.")
                            .arg(arquivo, acesso == Acesso::leitura ? QStringLiteral("ler")
                                                                    : QStringLiteral("gravar"))};
        case SQLITE_READONLY:
            return Erro{kSomenteLeitura,
                        QStringLiteral("Não é possível atualizar. O banco de dados '%1' é "
                                       "somente leitura.")
                            .arg(arquivo)};
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Erro{
                kFormatoNaoReconhecido,
                QStringLiteral("Formato de banco de dados não reconhecido '%1'.").arg(arquivo)};
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return Erro{kNaoPodeAbrir,
                        QStringLiteral("O mecanismo de banco de dados não pode abrir o "
                                       "arquivo '%1' (%2).")
                            .arg(arquivo, mensagem)};
        default:
            break;
    }
    // SQLite's text "no such table: Pedidos" yields "Pedidos": the part after the first colon,
    // trimmed.
    if (mensagem.startsWith(QStringLiteral("no such table")))
        return erroTabelaNaoEncontrada(mensagem.section(QLatin1Char(':'), 1).trimmed());
    return Erro{kErroReservado, QStringLiteral("Erro reservado (%1).").arg(mensagem)};
}

class CursorSqlite;

class BancoSqlite : public Banco {
public:
    // The busy handler gets this object's address, so every wait on this connection goes through
    // esperarBloqueio with this object's options.
    BancoSqlite(Conexao conexao, QString arquivo, OpcoesAbertura opcoes = {})
        : conexao_(std::move(conexao)), arquivo_(std::move(arquivo)), opcoes_(std::move(opcoes)) {
        sqlite3_busy_handler(conexao_.get(), &BancoSqlite::esperarBloqueio, this);
    }
    ~BancoSqlite() override;
    BancoSqlite(const BancoSqlite&) = delete;  // the busy handler holds this object's address
    BancoSqlite& operator=(const BancoSqlite&) = delete;

    // Prepares one statement on this connection and binds the parameters. The SQL is first put
    // through fReescreverJet and encoded as UTF-8. The statement is handed to comando before the
    // result is checked, so anything SQLite made is finalized by comando. On any failure the
    // caller gets the error and must not step comando.
    Erro preparar(const QString& sql, const QVariantList& parametros, Comando& comando,
                  Acesso acesso) {
        sqlite3_stmt* c = nullptr;
        const QByteArray texto = fReescreverJet(sql).toUtf8();
        const char* resto = nullptr;
        const int r = sqlite3_prepare_v2(conexao_.get(), texto.constData(),
                                         static_cast<int>(texto.size()), &c, &resto);
        comando.reset(c);
        // acesso only chooses the verb ("ler" or "gravar") of a lock message raised while
        // preparing.
        if (r != SQLITE_OK) return erroDoSqlite(conexao_.get(), r, arquivo_, acesso);
        // One statement per command, as the old engine took it: a second one would otherwise be
        // dropped unseen while the first ran and its count was reported.
        if (resto &&
            !fSoSeparadores(QString::fromUtf8(
                resto, static_cast<qsizetype>(texto.constData() + texto.size() - resto)))) {
            comando.reset();
            return Erro{kCaracteresAposInstrucao,
                        QStringLiteral("Caracteres encontrados após o final da instrução SQL.")};
        }
        // Positional binding: parameter i of the list fills placeholder i + 1, since SQLite
        // numbers placeholders from 1. A null QVariant of any type binds as SQL NULL before its
        // type is looked at.
        for (int i = 0; i < parametros.size(); ++i) {
            const QVariant& v = parametros[i];
            const int n = i + 1;
            int b = SQLITE_OK;
            if (v.isNull()) {
                b = sqlite3_bind_null(c, n);
            } else {
                switch (v.typeId()) {
                    case QMetaType::Bool:
                        // The old engine's True, as the rewritten TRUE of the statements.
                        b = sqlite3_bind_int64(c, n, v.toBool() ? -1 : 0);
                        break;
                    case QMetaType::Int:
                    case QMetaType::UInt:
                    case QMetaType::Short:
                    case QMetaType::UShort:
                    case QMetaType::Long:
                    case QMetaType::LongLong:
                    case QMetaType::ULongLong:
                        b = sqlite3_bind_int64(c, n, v.toLongLong());
                        break;
                    case QMetaType::Double:
                    case QMetaType::Float:
                        b = sqlite3_bind_double(c, n, v.toDouble());
                        break;
                    case QMetaType::QByteArray: {
                        const QByteArray bytes = v.toByteArray();
                        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, because the local
                        // QByteArray dies at the end of this case.
                        b = sqlite3_bind_blob64(c, n, bytes.constData(),
                                                static_cast<sqlite3_uint64>(bytes.size()),
                                                SQLITE_TRANSIENT);
                        break;
                    }
                    // Every other type (dates, strings, anything else) is bound as its
                    // QVariant::toString text in UTF-8.
                    default: {
                        const QByteArray t = v.toString().toUtf8();
                        b = sqlite3_bind_text64(c, n, t.constData(),
                                                static_cast<sqlite3_uint64>(t.size()),
                                                SQLITE_TRANSIENT, SQLITE_UTF8);
                    }
                }
            }
            if (b != SQLITE_OK) return erroDoSqlite(conexao_.get(), b, arquivo_);
        }
        return {};
    }

    // Reads every row of a statement on the file itself, never routed to a server. resultado is
    // cleared only once the statement has prepared, so a preparation failure leaves whatever it
    // held before.
    Erro consultarLocal(const QString& sql, const QVariantList& parametros, Resultado& resultado) {
        Comando c;
        if (Erro e = preparar(sql, parametros, c, Acesso::leitura)) return e;
        resultado = {};
        resultado.colunas = nomesDasColunas(c.get());
        bool fim = false;
        return lerLinhas(c.get(), resultado.linhas, SIZE_MAX, fim);
    }

    /// Steps the statement for up to maximo rows, appending them; fim when it is done.
    Erro lerLinhas(sqlite3_stmt* c, std::vector<QVariantList>& linhas, std::size_t maximo,
                   bool& fim) {
        // fim turns true only when a step returns SQLITE_DONE. Example: with maximo 100 and 30
        // rows left, 30 are appended and fim is true. With exactly 100 left, 100 are appended, fim
        // stays false, and the next call appends nothing and sets fim.
        fim = false;
        const int colunas = sqlite3_column_count(c);
        for (std::size_t n = 0; n < maximo; ++n) {
            const int r = sqlite3_step(c);
            if (r == SQLITE_DONE) {
                fim = true;
                return {};
            }
            if (r != SQLITE_ROW) return erroDoSqlite(conexao_.get(), r, arquivo_, Acesso::leitura);
            QVariantList linha;
            linha.reserve(colunas);
            for (int i = 0; i < colunas; ++i) {
                // Each value is typed by what the row actually stores, not by the column's
                // declaration, so one column can yield integers in some rows and text in others.
                // SQL NULL becomes an invalid QVariant.
                switch (sqlite3_column_type(c, i)) {
                    case SQLITE_INTEGER:
                        linha << QVariant(static_cast<qlonglong>(sqlite3_column_int64(c, i)));
                        break;
                    case SQLITE_FLOAT:
                        linha << QVariant(sqlite3_column_double(c, i));
                        break;
                    case SQLITE_TEXT:
                        // sqlite3_column_text is called before sqlite3_column_bytes, so the byte
                        // count is that of the UTF-8 text just fetched.
                        linha << QVariant(QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(c, i)),
                            sqlite3_column_bytes(c, i)));
                        break;
                    case SQLITE_BLOB:
                        linha << QVariant(
                            QByteArray(static_cast<const char*>(sqlite3_column_blob(c, i)),
                                       sqlite3_column_bytes(c, i)));
                        break;
                    default:
                        linha << QVariant();
                }
            }
            linhas.push_back(std::move(linha));
        }
        return {};
    }

    // Static, so the cursor can take its column names from its own statement without a connection
    // call.
    static QStringList nomesDasColunas(sqlite3_stmt* c) {
        QStringList nomes;
        const int colunas = sqlite3_column_count(c);
        for (int i = 0; i < colunas; ++i) nomes << QString::fromUtf8(sqlite3_column_name(c, i));
        return nomes;
    }

    std::unique_ptr<Cursor> abrirCursor(const QString& sql, const QVariantList& parametros,
                                        Erro& erro) override;

    /// Runs a statement here. One that makes or changes a table also brings the table's triggers
    /// in line with its type words (TiposJet.h), all of it or none.
    Erro executarLocal(const QString& sql, const QVariantList& parametros, qint64* novoId = nullptr,
                       qint64* alteradas = nullptr) {
        // The DDL shape of the statement (none, create, alter, with any new table or field name)
        // decides whether type triggers and counters must follow it. alvo is the name the table
        // has once the statement has run.
        const ComandoEstrutura ddl = fComandoEstrutura(sql);
        const QString alvo = ddl.novoNome.isEmpty() ? ddl.tabela : ddl.novoNome;
        // Plain statements, and any statement on a reserved table, run as given. The engine's own
        // catalogue, password and counter tables therefore never get type triggers.
        if (ddl.tipo == ComandoEstrutura::Tipo::nenhum || reservada(alvo))
            return executarComando(sql, parametros, novoId, alteradas);
        // Checked before the statement runs, because afterwards the table exists either way.
        // Example: CREATE TABLE IF NOT EXISTS on a table already there gives nova false, so its
        // counters are left alone.
        const bool nova = ddl.tipo == ComandoEstrutura::Tipo::criar && !existeTabelaLocal(alvo);
        // Outside a transaction, a SAVEPOINT opens one and its RELEASE commits it. Inside a
        // caller's transaction, it nests. Either way, the statement, the counter changes and the
        // new triggers stand or fall together.
        if (Erro e = executarComando(QStringLiteral("SAVEPOINT _vvz_tipos"), {})) return e;
        Erro e;
        // The engine's triggers name the table's fields: a field they name could not be dropped.
        if (ddl.tipo == ComandoEstrutura::Tipo::alterar) e = excluirGatilhosJet(ddl.tabela);
        if (!e) e = executarComando(fTrocarPalavrasDeTipo(sql), parametros, novoId, alteradas);
        // A table made anew counts from its seed, even under the name of one dropped before; a
        // table rebuilt under a reserved name and renamed keeps the count its old self left.
        if (!e && nova)
            e = executarSeHaContadores(QStringLiteral("DELETE FROM _vvz_contadores "
                                                      "WHERE tabela = ?"),
                                       {alvo});
        // Renaming table "Pedidos" to "Vendas" copies each counter row of Pedidos to Vendas. If
        // Vendas already has that field, the larger value is kept: 40 against 25 keeps 40. The
        // next step then deletes the rows of Pedidos. A rename that only changes case skips both
        // steps.
        if (!e && !ddl.novoNome.isEmpty() &&
            ddl.tabela.compare(ddl.novoNome, Qt::CaseInsensitive) != 0)
            e = executarSeHaContadores(
                QStringLiteral("INSERT INTO _vvz_contadores (tabela, campo, valor, passo) SELECT "
                               "?, campo, valor, passo FROM _vvz_contadores WHERE tabela = ? ON "
                               "CONFLICT (tabela, campo) DO UPDATE SET valor = max(valor, "
                               "excluded.valor)"),
                {ddl.novoNome, ddl.tabela});
        if (!e && !ddl.novoNome.isEmpty() &&
            ddl.tabela.compare(ddl.novoNome, Qt::CaseInsensitive) != 0)
            e = executarSeHaContadores(
                QStringLiteral("DELETE FROM _vvz_contadores WHERE tabela = ?"), {ddl.tabela});
        // Renaming a field moves its counter row to the new field name. UPDATE OR REPLACE drops
        // any row the table already had under that new name, which would otherwise break the
        // (tabela, campo) key.
        if (!e && !ddl.campo.isEmpty() &&
            ddl.campo.compare(ddl.novoCampo, Qt::CaseInsensitive) != 0)
            e = executarSeHaContadores(QStringLiteral("UPDATE OR REPLACE _vvz_contadores SET "
                                                      "campo = ? WHERE tabela = ? AND campo = ?"),
                                       {ddl.novoCampo, alvo, ddl.campo});
        if (!e) e = aplicarTiposJet(alvo);
        // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE still has to end
        // it. Both results are ignored, so the caller sees the first error.
        if (e) {
            (void)executarComando(QStringLiteral("ROLLBACK TO _vvz_tipos"), {});
            (void)executarComando(QStringLiteral("RELEASE _vvz_tipos"), {});
            return e;
        }
        return executarComando(QStringLiteral("RELEASE _vvz_tipos"), {});
    }

    // Files without a counter table have nothing to adjust, so these steps quietly do nothing
    // there.
    Erro executarSeHaContadores(const QString& sql, const QVariantList& parametros) {
        if (!existeTabelaLocal(QStringLiteral("_vvz_contadores"))) return {};
        return executarComando(sql, parametros);
    }

    // The triggers are listed by table name through the engine's NOCASE collation, and by a name
    // prefix compared byte for byte. The prefix is bound twice: once for its length and once for
    // the compared text. Each trigger is then dropped by its quoted name, stopping at the first
    // failure.
    Erro excluirGatilhosJet(const QString& tabela) {
        Resultado r;
        if (Erro e = consultarLocal(QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                   "'trigger' AND tbl_name = ? COLLATE NOCASE AND "
                                                   "substr(name, 1, length(?)) = ?"),
                                    {tabela, kPrefixoGatilhoJet, kPrefixoGatilhoJet}, r))
            return e;
        for (const auto& l : r.linhas)
            if (Erro e = executarComando(
                    QStringLiteral("DROP TRIGGER ") + fCitarNome(l.value(0).toString()), {}))
                return e;
        return {};
    }

    /// Gives every table of a file made before the type words had triggers (or changed by a
    /// program that dropped them) the triggers its declared types ask for, bringing its data in
    /// line once: counters numbered, yes/no values -1. Only tables that lack one are touched, so
    /// an opening usually only reads; a failure (another user holds the lock) leaves the file as
    /// it was, to be tried at the next opening.
    void alinharTiposJet() {
        Resultado colunas, gatilhos;
        if (consultarLocal(QStringLiteral("SELECT m.name, p.name, p.type FROM sqlite_master AS m, "
                                          "pragma_table_info(m.name) AS p WHERE m.type = 'table' "
                                          "ORDER BY m.name, p.cid"),
                           {}, colunas) ||
            consultarLocal(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'"),
                           {}, gatilhos))
            return;
        QSet<QString> existentes;
        // Trigger names are upper-cased on both sides, so a trigger whose name differs only in
        // case counts as present.
        for (const auto& l : gatilhos.linhas) existentes.insert(l.value(0).toString().toUpper());
        std::map<QString, std::vector<ColunaJet>> porTabela;
        for (const auto& l : colunas.linhas) {
            const QString tabela = l.value(0).toString();
            // Reserved tables, including SQLite's own such as sqlite_sequence, are never given
            // type triggers. Columns whose declared type maps to no engine type are left out of a
            // table's list.
            if (reservada(tabela)) continue;
            const TipoJet tipo = fTipoJet(l.value(2).toString());
            if (tipo.tipo != TipoJet::Tipo::outro)
                porTabela[tabela].push_back({l.value(1).toString(), tipo});
        }
        QStringList faltando;
        // A table joins faltando as soon as one expected trigger name is missing; the inner break
        // stops at the first gap. Tables whose columns all map to no type never reach porTabela,
        // so they are never checked.
        for (const auto& [tabela, lista] : porTabela)
            for (const QString& g : fNomesGatilhosJet(tabela, lista))
                if (!existentes.contains(g.toUpper())) {
                    faltando << tabela;
                    break;
                }
        if (faltando.isEmpty()) return;
        // Without waiting for another user's lock: the opening must not hang on it.
        const int espera = std::exchange(opcoes_.esperaBloqueioMs, 0);
        Erro e = executarComando(QStringLiteral("SAVEPOINT _vvz_tipos"), {});
        for (const QString& tabela : faltando)
            if (!e) e = aplicarTiposJet(tabela);
        // A failure on any table undoes the work on all of them, so the file is either aligned in
        // full or left untouched.
        if (e) (void)executarComando(QStringLiteral("ROLLBACK TO _vvz_tipos"), {});
        (void)executarComando(QStringLiteral("RELEASE _vvz_tipos"), {});
        opcoes_.esperaBloqueioMs = espera;
    }

    /// Makes the table's triggers again from its declared types.
    Erro aplicarTiposJet(const QString& tabela) {
        // Drop first, then create. This way a field renamed, dropped or retyped since the triggers
        // were made leaves no trigger naming it.
        if (Erro e = excluirGatilhosJet(tabela)) return e;
        Resultado r;
        if (Erro e = consultarLocal(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"),
                                    {tabela}, r))
            return e;
        std::vector<ColunaJet> colunas;
        for (const auto& l : r.linhas)
            colunas.push_back({l.value(0).toString(), fTipoJet(l.value(1).toString())});
        for (const QString& c : fComandosJet(tabela, colunas))
            if (Erro e = executarComando(c, {})) return e;
        return {};
    }

    // Runs one statement for its effect. novoId and alteradas are filled only when it succeeds,
    // and both may be null.
    Erro executarComando(const QString& sql, const QVariantList& parametros,
                         qint64* novoId = nullptr, qint64* alteradas = nullptr) {
        Comando c;
        if (Erro e = preparar(sql, parametros, c, Acesso::escrita)) return e;
        const sqlite3_int64 antes = sqlite3_total_changes64(conexao_.get());
        // Stepped once. A statement that returns rows is accepted (SQLITE_ROW) but only its first
        // row is produced, and the Comando finalizes it on return.
        const int r = sqlite3_step(c.get());
        if (r != SQLITE_DONE && r != SQLITE_ROW)
            return erroDoSqlite(conexao_.get(), r, arquivo_,
                                sqlite3_stmt_readonly(c.get()) ? Acesso::leitura : Acesso::escrita);
        if (novoId) *novoId = sqlite3_last_insert_rowid(conexao_.get());
        // SQLite keeps the count of the last statement that changed rows: one that changed none
        // (a table made, a definition) would report the count of the one before it.
        if (alteradas)
            *alteradas = sqlite3_total_changes64(conexao_.get()) == antes
                             ? 0
                             : sqlite3_changes64(conexao_.get());
        return {};
    }

    // Any failure listing the indexes, or an unknown index name, yields an empty list. The name is
    // matched without case.
    QStringList colunasDoIndice(const QString& tabela, const QString& indice) override {
        std::vector<DefinicaoIndice> lista;
        if (indices(tabela, lista)) return {};
        for (const DefinicaoIndice& d : lista)
            if (d.nome.compare(indice, Qt::CaseInsensitive) == 0) return d.campos;
        return {};
    }

    // Fills lista with the table's indexes, the primary one first. A linked table yields an empty
    // list without error. A reserved or missing table is "not found". Each failure goes through
    // falhar.
    Erro indices(const QString& tabela, std::vector<DefinicaoIndice>& lista) override {
        iniciarOperacao();
        lista.clear();
        if (vinculoDe(tabela)) return {};
        if (reservada(tabela)) return falhar(erroTabelaNaoEncontrada(tabela));
        Resultado r;
        if (Erro e = consultarLocal(QStringLiteral("SELECT sql FROM sqlite_master WHERE "
                                                   "type='table' AND name=? COLLATE NOCASE"),
                                    {tabela}, r))
            return falhar(e);
        if (r.linhas.empty()) return falhar(erroTabelaNaoEncontrada(tabela));
        // The primary key's own name is read from the table's CREATE text. When there is one, it
        // replaces SQLite's automatic index name below.
        const QString nomeDaChave = fNomeDaChavePrimaria(r.linhas.front().value(0).toString());
        Resultado chave;
        if (Erro e = consultarLocal(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE "
                                                   "pk > 0 ORDER BY pk"),
                                    {tabela}, chave))
            return falhar(e);
        if (Erro e = consultarLocal(QStringLiteral("SELECT name, \"unique\", origin FROM "
                                                   "pragma_index_list(?) ORDER BY seq DESC"),
                                    {tabela}, r))
            return falhar(e);
        bool temPrimario = false;
        for (const auto& l : r.linhas) {
            DefinicaoIndice d;
            d.nome = l.value(0).toString();
            d.unico = l.value(1).toInt() == 1;
            // origin "pk" marks the automatic index SQLite makes for a PRIMARY KEY that is not the
            // rowid.
            d.primario = l.value(2).toString() == QLatin1String("pk");
            Resultado colunas;
            if (Erro e = consultarLocal(QStringLiteral("SELECT name FROM pragma_index_info(?) "
                                                       "ORDER BY seqno"),
                                        {d.nome}, colunas))
                return falhar(e);
            for (const auto& c : colunas.linhas) d.campos << c.value(0).toString();
            if (d.primario) {
                temPrimario = true;
                if (!nomeDaChave.isEmpty()) d.nome = nomeDaChave;
                lista.insert(lista.begin(), std::move(d));
            } else {
                lista.push_back(std::move(d));
            }
        }
        // A whole-number key that is the row's identity has no index of its own.
        if (!temPrimario && !chave.linhas.empty()) {
            DefinicaoIndice d{.nome = nomeDaChave.isEmpty() ? kNomeChavePrimaria : nomeDaChave,
                              .primario = true,
                              .unico = true};
            for (const auto& l : chave.linhas) d.campos << l.value(0).toString();
            lista.insert(lista.begin(), std::move(d));
        }
        return {};
    }

    // Tables and views count, matched through the NOCASE collation. A failed read is taken as "not
    // there".
    bool existeTabelaLocal(const QString& tabela) {
        Resultado r;
        return !consultarLocal(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN "
                                              "('table','view') AND name=? COLLATE NOCASE"),
                               {tabela}, r) &&
               !r.linhas.empty();
    }

    bool existeTabela(const QString& tabela) override {
        return vinculoDe(tabela) != nullptr || existeTabelaLocal(tabela);
    }

    QString colunaIdentidade() const override { return QStringLiteral("rowid"); }

    // Local tables answer with rowid. A linked table asks its server once, and the answer is
    // cached in the link. If the server cannot be reached, an empty name comes back and nothing is
    // cached.
    QString colunaIdentidadeDe(const QString& tabela) override {
        const auto it = vinculos_.find(tabela.toUpper());
        if (it == vinculos_.end()) return colunaIdentidade();
        Vinculo& v = it->second;
        // Asked of the server once per session; a failure is asked again next time.
        if (!v.chave) {
            BancoOdbc* servidor = nullptr;
            // The session's own connect string, which may carry the password, is used when this
            // session has one for the link. Otherwise the string stored in the file is used.
            if (servidorPara(senhas_.value(v.definicao.nome.toUpper(), v.definicao.conexao),
                             servidor))
                return {};
            v.chave = servidor->colunaIdentidadeDe(v.definicao.tabelaOrigem);
        }
        return *v.chave;
    }

    // rotear decides where the statement runs. If it fails, its error is returned as is. A local
    // statement runs through consultarLocal. A server statement runs with the link names already
    // swapped for the server's table names, and its error list is taken over by doServidor.
    Erro consultar(const QString& sql, const QVariantList& parametros,
                   Resultado& resultado) override {
        iniciarOperacao();
        BancoOdbc* servidor = nullptr;
        QString texto;
        if (Erro e = rotear(sql, servidor, texto)) return e;
        if (!servidor) {
            if (Erro e = consultarLocal(sql, parametros, resultado)) return falhar(e);
            return {};
        }
        return doServidor(*servidor, servidor->consultar(texto, parametros, resultado));
    }

    // *alteradas is zeroed first, so a failed statement reports no rows. registrosAfetados_
    // changes only on success, so executarConsulta can read it right after.
    Erro executar(const QString& sql, const QVariantList& parametros, qint64* novoId = nullptr,
                  qint64* alteradas = nullptr) override {
        iniciarOperacao();
        if (alteradas) *alteradas = 0;
        BancoOdbc* servidor = nullptr;
        QString texto;
        if (Erro e = rotear(sql, servidor, texto)) return e;
        qint64 linhas = 0;
        if (!servidor) {
            // executarLocal keeps the statement's type triggers and counters in line, which plain
            // executarComando would not.
            if (Erro e = executarLocal(sql, parametros, novoId, &linhas)) return falhar(e);
        } else if (Erro e = doServidor(*servidor,
                                       servidor->executar(texto, parametros, novoId, &linhas))) {
            return e;
        }
        registrosAfetados_ = linhas;
        if (alteradas) *alteradas = linhas;
        return {};
    }

    // Table definitions.

    std::vector<DefinicaoTabela> tabelas() override {
        // Local tables come first, in name order without case, followed by the linked ones in the
        // order of their upper-cased names. Reserved tables are left out. A failed read returns an
        // empty list, with the links left out too.
        iniciarOperacao();
        std::vector<DefinicaoTabela> lista;
        Resultado r;
        // 'sqlite_' is seven characters, so this drops SQLite's own tables whatever their case.
        if (consultarLocal(
                QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND "
                               "lower(substr(name, 1, 7)) <> 'sqlite_' ORDER BY name COLLATE "
                               "NOCASE"),
                {}, r))
            return lista;
        for (const auto& l : r.linhas) {
            const QString nome = l.value(0).toString();
            if (!reservada(nome)) lista.push_back({nome, {}, {}, 0});
        }
        for (const auto& [chave, v] : vinculos_) lista.push_back(v.definicao);
        return lista;
    }

    // Lookup order: a link first, then the file's tables. Reserved names are never found. For a
    // local table, the stored spelling of the name is returned, not the one asked for.
    std::optional<DefinicaoTabela> tabela(const QString& nome) override {
        iniciarOperacao();
        if (const Vinculo* v = vinculoDe(nome)) return v->definicao;
        if (reservada(nome)) return std::nullopt;
        Resultado r;
        if (consultarLocal(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND "
                                          "name=? COLLATE NOCASE"),
                           {nome}, r) ||
            r.linhas.empty())
            return std::nullopt;
        return DefinicaoTabela{r.linhas.front().value(0).toString(), {}, {}, 0};
    }

    Erro campos(const QString& tabela, std::vector<Campo>& lista) override {
        iniciarOperacao();
        lista.clear();
        if (const Vinculo* v = vinculoDe(tabela)) {
            lista = v->campos;
            return {};
        }
        if (reservada(tabela)) return falhar(erroTabelaNaoEncontrada(tabela));
        // A catalogue that cannot be read is that failure, not a table that is not there.
        Resultado r;
        if (Erro e = consultarLocal(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN "
                                                   "('table','view') AND name=? COLLATE NOCASE"),
                                    {tabela}, r))
            return falhar(e);
        if (r.linhas.empty()) return falhar(erroTabelaNaoEncontrada(tabela));
        if (Erro e = consultarLocal(
                QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info(?)"), {tabela},
                r))
            return falhar(e);
        for (const auto& l : r.linhas) lista.push_back(campoLocal(l));
        return {};
    }

    // Every name is trimmed only to be tested as blank; the values stored are the ones given. The
    // name must be free among tables, links and stored queries before the server is asked.
    // lerVinculo then fills in the exact source name and fields, and gravarVinculo makes the
    // catalogue if needed and writes it.
    Erro vincularTabela(const DefinicaoTabela& definicao) override {
        iniciarOperacao();
        if (definicao.nome.trimmed().isEmpty() || definicao.conexao.trimmed().isEmpty() ||
            definicao.tabelaOrigem.trimmed().isEmpty())
            return falhar(Erro{kArgumentoInvalido, QStringLiteral("Argumento inválido.")});
        if (Erro e = nomeLivre(definicao.nome)) return falhar(e);
        Vinculo v;
        v.definicao = definicao;
        v.definicao.atributos |= atributos::kVinculadaOdbc;
        if (Erro e = lerVinculo(v, comPrefixo(definicao.conexao))) return e;
        return gravarVinculo(v, false);
    }

    // A link is removed from the catalogue, its fields first, both in one savepoint. The in-memory
    // link and session connect string go only once that has committed. A local table is dropped
    // through executarLocal, so the counter and trigger steps run for it too.
    Erro excluirTabela(const QString& nome) override {
        iniciarOperacao();
        if (const Vinculo* v = vinculoDe(nome)) {
            const QString exato = v->definicao.nome;
            Erro e = emTransacao([&] {
                Erro f = executarLocal(
                    QStringLiteral("DELETE FROM _vvz_campos_vinculados WHERE tabela=?"), {exato});
                if (!f)
                    f = executarLocal(QStringLiteral("DELETE FROM _vvz_vinculos WHERE nome=?"),
                                      {exato});
                return f;
            });
            if (e) return falhar(e);
            vinculos_.erase(exato.toUpper());
            senhas_.remove(exato.toUpper());
            return {};
        }
        if (reservada(nome) || !existeTabelaLocal(nome)) return falhar(erroItemNaoEncontrado());
        // citarLocal doubles inner quotes: a"b becomes "a""b".
        if (Erro e = executarLocal(QStringLiteral("DROP TABLE %1").arg(citarLocal(nome)), {}))
            return falhar(e);
        return {};
    }

    // Rereads a link's source and fields from its server and rewrites its catalogue rows. Local
    // tables cannot be relinked. Any other name is not found.
    Erro atualizarVinculo(const QString& nome, const QString& novaConexao) override {
        iniciarOperacao();
        const Vinculo* atual = vinculoDe(nome);
        if (!atual) {
            if (existeTabelaLocal(nome) && !reservada(nome)) return falhar(erroNaoSuportada());
            return falhar(erroItemNaoEncontrado());
        }
        Vinculo v = *atual;
        // The connect string is chosen in this order: a non-blank new one, given the ODBC; prefix;
        // else this session's string for the link; else the one stored in the file.
        const QString conexao = !novaConexao.trimmed().isEmpty()
                                    ? comPrefixo(novaConexao)
                                    : senhas_.value(nome.toUpper(), v.definicao.conexao);
        if (Erro e = lerVinculo(v, conexao)) {
            // The server answered but has no such table: the link's source is gone.
            if (e.numero == kTabelaNaoEncontrada)
                return falhar(Erro{kObjetoNaoEncontrado,
                                   QStringLiteral("O mecanismo de banco de dados não pôde "
                                                  "encontrar o objeto '%1'.")
                                       .arg(v.definicao.tabelaOrigem)});
            return e;
        }
        return gravarVinculo(v, true);
    }

    // Stored query definitions.

    std::vector<DefinicaoConsulta> consultas() override {
        // No query table, or a failed read, gives an empty list. The ordering uses the engine's
        // NOCASE collation.
        iniciarOperacao();
        std::vector<DefinicaoConsulta> lista;
        Resultado r;
        if (!existeTabelaLocal(QStringLiteral("_vvz_consultas")) ||
            consultarLocal(QStringLiteral("SELECT nome, sql, conexao, retorna, tempo FROM "
                                          "_vvz_consultas ORDER BY nome COLLATE NOCASE"),
                           {}, r))
            return lista;
        for (const auto& l : r.linhas)
            lista.push_back({l.value(0).toString(), l.value(1).toString(), l.value(2).toString(),
                             l.value(3).toBool(), l.value(4).toInt()});
        return lista;
    }

    // Reads the whole query catalogue and picks the first name equal without case; each call goes
    // back to the file.
    std::optional<DefinicaoConsulta> consulta(const QString& nome) override {
        for (DefinicaoConsulta& d : consultas())
            if (d.nome.compare(nome, Qt::CaseInsensitive) == 0) return std::move(d);
        return std::nullopt;
    }

    Erro criarConsulta(const DefinicaoConsulta& definicao) override {
        iniciarOperacao();
        if (definicao.nome.trimmed().isEmpty())
            return falhar(Erro{kArgumentoInvalido, QStringLiteral("Argumento inválido.")});
        if (Erro e = nomeLivre(definicao.nome)) return falhar(e);
        if (Erro e = criarCatalogo()) return falhar(e);
        if (Erro e = executarLocal(QStringLiteral("INSERT INTO _vvz_consultas VALUES (?,?,?,?,?)"),
                                   valoresDaConsulta(definicao)))
            return falhar(e);
        return {};
    }

    Erro alterarConsulta(const DefinicaoConsulta& definicao) override {
        iniciarOperacao();
        if (!consulta(definicao.nome)) return falhar(erroItemNaoEncontrado());
        QVariantList valores = valoresDaConsulta(definicao);
        // Moves the name from the front to the end to match the UPDATE's placeholders. {nome, sql,
        // conexao, retorna, tempo} becomes {sql, conexao, retorna, tempo, nome}.
        valores << valores.takeFirst();
        if (Erro e = executarLocal(QStringLiteral("UPDATE _vvz_consultas SET sql=?, conexao=?, "
                                                  "retorna=?, tempo=? WHERE nome=?"),
                                   valores))
            return falhar(e);
        return {};
    }

    Erro excluirConsulta(const QString& nome) override {
        iniciarOperacao();
        if (!consulta(nome)) return falhar(erroItemNaoEncontrado());
        if (Erro e =
                executarLocal(QStringLiteral("DELETE FROM _vvz_consultas WHERE nome=?"), {nome}))
            return falhar(e);
        return {};
    }

    // consulta() runs consultas(), which starts its own operation; this call's operation is
    // started after that lookup.
    Erro executarConsulta(const QString& nome, std::vector<Resultado>& resultados) override {
        resultados.clear();
        const auto definicao = consulta(nome);
        iniciarOperacao();
        if (!definicao) return falhar(erroItemNaoEncontrado());
        if (definicao->conexao.trimmed().isEmpty()) {
            // A query of the file itself.
            Resultado r;
            // A local query runs through consultar or executar, so it is routed to a server if it
            // names linked tables. A non-returning one reports its row count in its single result.
            if (definicao->retornaRegistros) {
                if (Erro e = consultar(definicao->sql, {}, r)) return e;
            } else {
                if (Erro e = executar(definicao->sql, {})) return e;
                r.linhasAfetadas = registrosAfetados_;
            }
            resultados.push_back(std::move(r));
            return {};
        }
        BancoOdbc* servidor = nullptr;
        if (Erro e = servidorPara(definicao->conexao, servidor)) return e;
        // The query's own timeout is set for this call and put back to the default afterwards,
        // whether the call failed or not.
        servidor->definirTempoLimite(definicao->tempoLimiteOdbc);
        // Pass-through: the server's own SQL, sent as written.
        Erro e = servidor->consultarResultados(definicao->sql, {}, resultados);
        servidor->definirTempoLimite(kTempoLimitePadrao);
        if (e) return doServidor(*servidor, e);
        qint64 linhas = 0;
        std::vector<Resultado> mantidos;
        // Example: the server returns a row set, a count of 5 and a count of 2. linhas becomes 7.
        // If the query does not return rows, only the two count results are kept; otherwise all
        // three are.
        for (Resultado& r : resultados) {
            if (r.colunas.isEmpty() && r.linhasAfetadas > 0) linhas += r.linhasAfetadas;
            if (definicao->retornaRegistros || r.colunas.isEmpty())
                mantidos.push_back(std::move(r));
        }
        resultados = std::move(mantidos);
        registrosAfetados_ = linhas;
        return {};
    }

    // Changing the password needs an exclusive opening and the current password. The new record is
    // written inside a savepoint, so a failure keeps the old one.
    Erro trocarSenha(const QString& antiga, const QString& nova) override {
        iniciarOperacao();
        if (!opcoes_.exclusivo)
            return falhar(Erro{kSenhaEmBancoCompartilhado,
                               QStringLiteral("Não é possível alterar a senha de um banco de "
                                              "dados aberto em modo compartilhado.")});
        if (Erro e = verificarSenha(antiga)) return falhar(e);
        if (Erro e = emTransacao([&] { return gravarSenha(nova); })) return falhar(e);
        return {};
    }

    /// The password's table, made or rewritten: a new salt and the new password's hash.
    Erro gravarSenha(const QString& senha) {
        const QString tabela = QString::fromLatin1(kTabelaSenha);
        // A 16-byte salt, filled as 16/4 = 4 random quint32 words.
        QByteArray sal(16, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(sal.data()),
                                              sal.size() / 4);
        Erro e = executarLocal(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (sal BLOB NOT NULL, "
                                              "derivada BLOB NOT NULL, iteracoes INTEGER NOT "
                                              "NULL)")
                                   .arg(tabela),
                               {});
        if (!e) e = executarLocal(QStringLiteral("DELETE FROM %1").arg(tabela), {});
        if (!e)
            e = executarLocal(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(tabela),
                              {sal, derivar(senha, sal, kIteracoes), kIteracoes});
        return e;
    }

    /// Reads the catalogue of linked tables into memory (once, at opening).
    Erro carregarCatalogo() {
        // The map is emptied first, so a file without the catalogue leaves no links from before.
        vinculos_.clear();
        if (!existeTabelaLocal(QStringLiteral("_vvz_vinculos"))) return {};
        Resultado r, c;
        if (Erro e = consultarLocal(QStringLiteral("SELECT nome, conexao, origem, atributos FROM "
                                                   "_vvz_vinculos"),
                                    {}, r))
            return e;
        if (Erro e = consultarLocal(QStringLiteral("SELECT tabela, nome, tamanho, tipo, padrao "
                                                   "FROM _vvz_campos_vinculados ORDER BY tabela, "
                                                   "posicao"),
                                    {}, c))
            return e;
        // Links are keyed by upper-cased name, as vinculoDe looks them up. A second row whose name
        // differs only in case would replace the first.
        for (const auto& l : r.linhas) {
            Vinculo v;
            v.definicao = {l.value(0).toString(), l.value(1).toString(), l.value(2).toString(),
                           static_cast<long>(l.value(3).toLongLong())};
            vinculos_[v.definicao.nome.toUpper()] = std::move(v);
        }
        // Field rows come in table and position order, so each link's fields are appended in their
        // stored order. Rows for a table with no link row are skipped.
        for (const auto& l : c.linhas) {
            auto it = vinculos_.find(l.value(0).toString().toUpper());
            if (it == vinculos_.end()) continue;
            it->second.campos.push_back({l.value(1).toString(),
                                         static_cast<long>(l.value(2).toLongLong()),
                                         l.value(3).toInt(), l.value(4).toString()});
        }
        return {};
    }

    // Called once the opening has succeeded. From then on the lock file lives as long as this
    // object and, by member order, is released after the connection closes.
    void definirBloqueio(plataforma::ArquivoDeBloqueio bloqueio) {
        bloqueio_ = std::move(bloqueio);
    }

    /// Checks the password against the hash kept in the file.
    Erro verificarSenha(const QString& senha) {
        Resultado r;
        if (Erro e = consultarLocal(QStringLiteral("SELECT name FROM sqlite_master WHERE name=?"),
                                    {QString::fromLatin1(kTabelaSenha)}, r))
            return e;
        if (r.linhas.empty()) return {};  // a file without a password opens with any
        Resultado s;
        if (Erro e = consultarLocal(QStringLiteral("SELECT sal, derivada, iteracoes FROM %1")
                                        .arg(QString::fromLatin1(kTabelaSenha)),
                                    {}, s))
            return e;
        if (s.linhas.empty()) return {};
        const auto& l = s.linhas.front();
        // The stored count is clamped to between 1 and 10,000,000 before deriving; a stored 0
        // derives once.
        const int iteracoes = std::clamp(l.value(2).toInt(), 1, 10'000'000);
        const QByteArray sal = l.value(0).toByteArray(), derivada = l.value(1).toByteArray();
        SenhasConferidas& conferidas = SenhasConferidas::doProcesso();
        const QByteArray marca = conferidas.marca(senha, sal, derivada, iteracoes);
        // A mark already in the process set skips the slow derivation. Only a password that
        // matched is stored, so a wrong one is derived in full each time it is tried.
        if (conferidas.contem(marca)) return {};
        if (!iguaisEmTempoConstante(derivar(senha, sal, iteracoes), derivada))
            return Erro{kSenhaInvalida, QStringLiteral("Senha inválida.")};
        conferidas.guardar(marca);
        return {};
    }

private:
    // One linked table as this session knows it: its catalogue definition, its fields as read from
    // the server, and its key column once asked.
    struct Vinculo {
        DefinicaoTabela definicao;
        std::vector<Campo> campos;
        std::optional<QString> chave;  // the server's key column, once asked
    };

    // A name is reserved when it starts with "_vvz_" or "sqlite_", ignoring case. "_VVZ_consultas"
    // is reserved, and so is "SQLITE_sequence".
    static bool reservada(const QString& nome) {
        return nome.startsWith(QLatin1String(kPrefixoReservado), Qt::CaseInsensitive) ||
               nome.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive);
    }
    static QString citarLocal(const QString& nome) {
        QString s = nome;
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    }
    // "DSN=x" becomes "ODBC;DSN=x", while "odbc;DSN=x" is kept as given. Leading and trailing
    // blanks are trimmed either way.
    static QString comPrefixo(const QString& conexao) {
        const QString t = conexao.trimmed();
        return t.startsWith(QStringLiteral("ODBC;"), Qt::CaseInsensitive)
                   ? t
                   : QStringLiteral("ODBC;") + t;
    }
    static Erro erroItemNaoEncontrado() {
        return Erro{kCampoNaoEncontrado, QStringLiteral("Item não encontrado nesta coleção.")};
    }
    static Erro erroNaoSuportada() {
        return Erro{kOperacaoNaoSuportada,
                    QStringLiteral("A operação não é suportada para este tipo de objeto.")};
    }
    // The order matches the columns of _vvz_consultas. A negative timeout is stored as 0, and the
    // flag as 1 or 0.
    static QVariantList valoresDaConsulta(const DefinicaoConsulta& d) {
        // A stored query never keeps a password: it borrows the connection of the link that
        // has one (servidorPara).
        return {d.nome, d.sql, conexaoSemSenha(d.conexao), d.retornaRegistros ? 1 : 0,
                std::max(d.tempoLimiteOdbc, 0)};
    }

    static Campo campoLocal(const QVariantList& l) {
        Campo campo;
        campo.nome = l.value(0).toString();
        const QString tipo = l.value(1).toString().toUpper();
        campo.padrao = l.value(2).toString();
        // The first number after an opening parenthesis is the declared length. "VARCHAR(50)"
        // gives 50, and "DECIMAL(10,2)" gives 10. Without parentheses the length is 0.
        static const QRegularExpression re(QStringLiteral(R"(\(\s*(\d+))"));
        const auto m = re.match(tipo);
        const long declarado = m.hasMatch() ? m.captured(1).toLong() : 0;
        struct Regra {
            const char* trecho;
            int tipo;
            long tamanho;
        };
        // In order: the first part of the declared type that matches decides.
        static const Regra regras[] = {
            {"COUNTER", kTipoLongo, 4},
            {"AUTOINCREMENT", kTipoLongo, 4},
            {"YESNO", kTipoBooleano, 1},
            {"LOGICAL", kTipoBooleano, 1},
            {"BIGINT", kTipoInteiroGrande, 8},
            {"SMALLINT", kTipoInteiro, 2},
            {"TINYINT", kTipoByte, 1},
            {"INT", kTipoLongo, 4},
            {"BOOL", kTipoBooleano, 1},
            {"BIT", kTipoBooleano, 1},
            {"CURRENCY", kTipoMoeda, 8},
            {"MONEY", kTipoMoeda, 8},
            {"DATE", kTipoData, 8},
            {"TIME", kTipoData, 8},
            {"REAL", kTipoSimples, 4},
            {"SINGLE", kTipoSimples, 4},
            {"FLOA", kTipoDuplo, 8},
            {"DOUB", kTipoDuplo, 8},
            {"DECIMAL", kTipoDecimal, 17},
            {"NUMERIC", kTipoDecimal, 17},
            {"GUID", kTipoGuid, 16},
            {"BLOB", kTipoBinarioLongo, 0},
            {"MEMO", kTipoMemorando, 0},
        };
        // Substring tests in table order, so longer words must come before the words they contain.
        // "BIGINT" is caught before "INT" and gets 8 bytes, not 4. "DATETIME" stops at "DATE".
        for (const Regra& r : regras)
            if (tipo.contains(QLatin1String(r.trecho))) {
                campo.tipo = r.tipo;
                campo.tamanho = r.tamanho;
                return campo;
            }
        // Texts: a declared length up to 255 is a text field, anything else a memo.
        if (declarado > 0 && declarado <= 255) {
            campo.tipo = kTipoTexto;
            campo.tamanho = declarado;
        } else {
            campo.tipo = kTipoMemorando;
            campo.tamanho = 0;
        }
        return campo;
    }

    // A pointer into vinculos_. It stays valid until that entry is erased or replaced, which
    // vincularTabela, atualizarVinculo and excluirTabela can do.
    const Vinculo* vinculoDe(const QString& nome) const {
        const auto it = vinculos_.find(nome.toUpper());
        return it == vinculos_.end() ? nullptr : &it->second;
    }

    /// A name that no table, link or stored query uses yet.
    Erro nomeLivre(const QString& nome) {
        // Reserved names count as taken, so no link or query can be made under the catalogue's
        // prefix.
        if (vinculoDe(nome) || existeTabelaLocal(nome) || reservada(nome) || consultaExiste(nome))
            return Erro{kObjetoJaExiste, QStringLiteral("O objeto '%1' já existe.").arg(nome)};
        return {};
    }
    // The match uses the column's NOCASE collation, that is compararSemCaixa, so names equal
    // without case count as the same query.
    bool consultaExiste(const QString& nome) {
        Resultado r;
        return existeTabelaLocal(QStringLiteral("_vvz_consultas")) &&
               !consultarLocal(QStringLiteral("SELECT 1 FROM _vvz_consultas WHERE nome=?"), {nome},
                               r) &&
               !r.linhas.empty();
    }

    Erro criarCatalogo() {
        for (const QString& d : definicoesDoCatalogo())
            if (Erro e = executarLocal(d, {})) return e;
        return {};
    }

    // A savepoint named "catalogo", so it nests inside any transaction the caller holds. On error
    // the body's work is undone and the savepoint released, and the body's error is returned; the
    // results of those two steps are ignored.
    template <typename F>
    Erro emTransacao(F&& corpo) {
        if (Erro e = executarLocal(QStringLiteral("SAVEPOINT catalogo"), {})) return e;
        Erro e = corpo();
        if (e) {
            executarLocal(QStringLiteral("ROLLBACK TO catalogo"), {});
            executarLocal(QStringLiteral("RELEASE catalogo"), {});
            return e;
        }
        return executarLocal(QStringLiteral("RELEASE catalogo"), {});
    }

    /// Reaches the link's server with that connect string and reads the source's exact name
    /// and fields into the link.
    Erro lerVinculo(Vinculo& v, const QString& conexao) {
        BancoOdbc* servidor = nullptr;
        if (Erro e = servidorPara(conexao, servidor)) return e;
        const auto origem = servidor->tabela(v.definicao.tabelaOrigem);
        if (!origem) {
            // No table came back. If the server recorded errors, it is a server failure carrying
            // its list; otherwise the source is simply not there.
            if (!servidor->errosDoMotor().empty()) return doServidor(*servidor, erroFalhaOdbc());
            return falhar(erroTabelaNaoEncontrada(v.definicao.tabelaOrigem));
        }
        std::vector<Campo> lista;
        if (Erro e = servidor->campos(origem->tabelaOrigem, lista)) return doServidor(*servidor, e);
        v.definicao.tabelaOrigem = origem->tabelaOrigem;
        v.campos = std::move(lista);
        v.chave.reset();
        senhas_[v.definicao.nome.toUpper()] = conexao;
        // The file keeps the password only when the link asks for it.
        v.definicao.conexao =
            (v.definicao.atributos & atributos::kSalvarSenha) ? conexao : conexaoSemSenha(conexao);
        return {};
    }

    // Writes a link's rows into the catalogue, replacing any old rows of that name when substituir
    // is set. The catalogue is made outside the savepoint. The in-memory link changes only after
    // the rows have committed.
    Erro gravarVinculo(const Vinculo& v, bool substituir) {
        const QString nome = v.definicao.nome;
        Erro e = criarCatalogo();
        if (!e)
            e = emTransacao([&] {
                Erro f;
                if (substituir) {
                    f = executarLocal(QStringLiteral("DELETE FROM _vvz_vinculos WHERE nome=?"),
                                      {nome});
                    if (!f)
                        f = executarLocal(
                            QStringLiteral("DELETE FROM _vvz_campos_vinculados WHERE tabela=?"),
                            {nome});
                }
                if (!f)
                    f = executarLocal(QStringLiteral("INSERT INTO _vvz_vinculos VALUES (?,?,?,?)"),
                                      {nome, v.definicao.conexao, v.definicao.tabelaOrigem,
                                       static_cast<qlonglong>(v.definicao.atributos)});
                // Field positions are stored from 0 in the order the server gave, and
                // carregarCatalogo reads them back in that order.
                for (std::size_t i = 0; !f && i < v.campos.size(); ++i) {
                    const Campo& c = v.campos[i];
                    f = executarLocal(
                        QStringLiteral("INSERT INTO _vvz_campos_vinculados VALUES (?,?,?,?,?,?)"),
                        {nome, static_cast<qlonglong>(i), c.nome, static_cast<qlonglong>(c.tamanho),
                         c.tipo, c.padrao});
                }
                return f;
            });
        if (e) return falhar(e);
        vinculos_[nome.toUpper()] = v;
        return {};
    }

    static Erro erroFalhaOdbc() {
        return Erro{kFalhaOdbc, QStringLiteral("ODBC--falha na chamada.")};
    }

    /// A failure of a server: its error list becomes this database's. A connection the server
    /// dropped is let go, so the next statement connects again.
    Erro doServidor(BancoOdbc& servidor, const Erro& erro) {
        if (!erro) {
            registrosAfetados_ = servidor.registrosAfetados();
            return {};
        }
        errosDoMotor_ = servidor.errosDoMotor();
        if (errosDoMotor_.empty()) errosDoMotor_.push_back({erro.numero, erro.descricao, {}, 0});
        // A lost connection erases its entry, which destroys the server object. The next
        // servidorPara for that connect string opens a new one.
        if (errosDoMotor_.front().numero == servidor::kConexaoPerdida)
            for (auto it = servidores_.begin(); it != servidores_.end(); ++it)
                if (it->second.get() == &servidor) {
                    servidores_.erase(it);
                    break;
                }
        return erro;
    }

    /// The open connection for a connect string, made on first use. Connections are told apart
    /// without their passwords, so a stored query or a link whose file keeps no password uses
    /// the connection a link made with one in this session.
    Erro servidorPara(const QString& conexao, BancoOdbc*& servidor) {
        const QString chave = conexaoSemSenha(comPrefixo(conexao)).toUpper();
        if (auto it = servidores_.find(chave); it != servidores_.end()) {
            servidor = it->second.get();
            return {};
        }
        QString completa = comPrefixo(conexao);
        // A string given without a password is completed from a matching string that carries one:
        // first from this session's strings, then from a link stored with its password. A string
        // that already has a password is used as is.
        if (conexaoSemSenha(completa) == completa)
            for (const auto& [nome, comSenha] : senhas_.asKeyValueRange())
                if (conexaoSemSenha(comSenha).toUpper() == chave) completa = comSenha;
        for (const auto& [nome, v] : vinculos_)
            if (conexaoSemSenha(completa) == completa &&
                conexaoSemSenha(v.definicao.conexao).toUpper() == chave)
                completa = v.definicao.conexao;
        Erro erro;
        std::vector<ErroDoMotor> lista;
        auto novo = abrirOdbc(completa, erro, &lista);
        if (!novo) {
            errosDoMotor_ = std::move(lista);
            return erro;
        }
        // Every new connection starts with the default statement timeout of kTempoLimitePadrao
        // seconds.
        novo->definirTempoLimite(kTempoLimitePadrao);
        servidor = novo.get();
        servidores_[chave] = std::move(novo);
        return {};
    }

    /// Where a statement runs: here (servidor stays null), or on the one server of the linked
    /// tables it names, with their names put back as the server's. A statement that names local
    /// and linked tables, or tables of two servers, fails with 3251.
    Erro rotear(const QString& sql, BancoOdbc*& servidor, QString& texto) {
        // Without links, every statement stays local and is never scanned.
        servidor = nullptr;
        if (vinculos_.empty()) return {};
        const std::vector<SimboloSql> simbolos = fSimbolosSql(sql);
        struct Troca {
            qsizetype inicio, tamanho;
            const Vinculo* vinculo;
        };
        std::vector<Troca> trocas;
        QString local;
        // posicaoDeTabela: the next name is a table. listaDeTabelas: inside a comma list of tables
        // after FROM, JOIN, INTO or TABLE. UPDATE names one table, so it opens no list.
        bool posicaoDeTabela = false, listaDeTabelas = false;
        for (std::size_t k = 0; k < simbolos.size(); ++k) {
            const SimboloSql& s = simbolos[k];
            if (s.tipo == SimboloSql::Tipo::sinal) {
                // Example: in "FROM Clientes c, Pedidos", the comma puts Pedidos in table position
                // while the alias c does not get it. "(" ends the list, since a subquery or column
                // list follows.
                posicaoDeTabela = listaDeTabelas && s.nome == QStringLiteral(",");
                if (s.nome == QStringLiteral("(")) listaDeTabelas = false;
                continue;
            }
            // Numbers, strings and any other non-name symbol also drop the table position.
            if (s.tipo != SimboloSql::Tipo::palavra && s.tipo != SimboloSql::Tipo::nomeCitado) {
                posicaoDeTabela = false;
                continue;
            }
            const bool ehTabela = posicaoDeTabela;
            posicaoDeTabela = false;
            if (s.tipo == SimboloSql::Tipo::palavra) {
                static const QStringList antesDeTabela{
                    QStringLiteral("FROM"), QStringLiteral("JOIN"), QStringLiteral("INTO"),
                    QStringLiteral("UPDATE"), QStringLiteral("TABLE")};
                static const QStringList fimDaLista{
                    QStringLiteral("WHERE"),  QStringLiteral("GROUP"), QStringLiteral("ORDER"),
                    QStringLiteral("HAVING"), QStringLiteral("SET"),   QStringLiteral("VALUES"),
                    QStringLiteral("SELECT"), QStringLiteral("ON"),    QStringLiteral("UNION"),
                    QStringLiteral("LIMIT")};
                if (antesDeTabela.contains(s.nome, Qt::CaseInsensitive)) {
                    posicaoDeTabela = true;
                    listaDeTabelas =
                        s.nome.compare(QStringLiteral("UPDATE"), Qt::CaseInsensitive) != 0;
                    continue;
                }
                if (fimDaLista.contains(s.nome, Qt::CaseInsensitive)) listaDeTabelas = false;
            }
            // A name after a point is a column or a qualified table: not a linked name.
            if (k > 0 && simbolos[k - 1].tipo == SimboloSql::Tipo::sinal &&
                simbolos[k - 1].nome == QStringLiteral("."))
                continue;
            // A linked name is matched wherever it stands, except after a point. A local table is
            // only noted when it stands in table position, and only the first such table is kept.
            if (const Vinculo* v = vinculoDe(s.nome)) {
                // Links are compared by their connect strings without passwords and ignoring case.
                // Two links to the same server with different passwords therefore count as one
                // server.
                if (!trocas.empty() && conexaoSemSenha(trocas.front().vinculo->definicao.conexao)
                                               .compare(conexaoSemSenha(v->definicao.conexao),
                                                        Qt::CaseInsensitive) != 0)
                    return falhar(
                        erroMistura(trocas.front().vinculo->definicao.nome, v->definicao.nome));
                trocas.push_back({s.inicio, s.tamanho, v});
            } else if (ehTabela && local.isEmpty() && existeTabelaLocal(s.nome)) {
                local = s.nome;
            }
        }
        if (trocas.empty()) return {};
        if (!local.isEmpty())
            return falhar(erroMistura(local, trocas.front().vinculo->definicao.nome));
        const Vinculo& primeiro = *trocas.front().vinculo;
        if (Erro e = servidorPara(
                senhas_.value(primeiro.definicao.nome.toUpper(), primeiro.definicao.conexao),
                servidor))
            return e;
        texto = sql;
        // Replaced from the last to the first, so a length change at a later offset does not move
        // the earlier ones still to be replaced.
        for (auto it = trocas.rbegin(); it != trocas.rend(); ++it)
            texto.replace(it->inicio, it->tamanho,
                          servidor->citarNome(it->vinculo->definicao.tabelaOrigem));
        return {};
    }

    static Erro erroMistura(const QString& a, const QString& b) {
        return Erro{kOperacaoNaoSuportada,
                    QStringLiteral("A instrução usa tabelas de bancos de dados diferentes ('%1' e "
                                   "'%2'): tabelas locais e vinculadas, ou vinculadas a servidores "
                                   "diferentes, não podem ser usadas na mesma instrução.")
                        .arg(a, b)};
    }

    // Another user holds the lock: sleep a little and let the window paint, until the wait is
    // used up; then the statement fails with SQLITE_BUSY.
    static int esperarBloqueio(void* contexto, int tentativas) {
        auto* banco = static_cast<BancoSqlite*>(contexto);
        if (tentativas == 0) banco->espera_.start();
        // Example: with a 200 ms wait, the check passes at about 0, 50, 100 and 150 ms and sleeps
        // each time, then gives up at about 200 ms. With a 0 ms wait, it gives up at once.
        if (banco->espera_.elapsed() >= banco->opcoes_.esperaBloqueioMs) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPassoEsperaMs));
        if (banco->opcoes_.processarMensagens) banco->opcoes_.processarMensagens();
        return 1;
    }

    // The servers are closed before the file; the lock file goes last.
    plataforma::ArquivoDeBloqueio bloqueio_;
    // Members are destroyed in reverse order: the server connections, then the SQLite connection,
    // then the lock file. The destructor body runs before all of these and releases the cursors'
    // statements.
    Conexao conexao_;
    QString arquivo_;
    OpcoesAbertura opcoes_;
    QElapsedTimer espera_;
    // Keyed by upper-cased name, so link lookups ignore case.
    std::map<QString, Vinculo> vinculos_;  // by upper-cased name
    /// The connect strings of this session's links as given, passwords included; the file
    /// keeps them only for links that ask.
    QHash<QString, QString> senhas_;
    // Owns every open server connection; the pointers that servidorPara hands out stay valid until
    // an entry is erased.
    std::map<QString, std::unique_ptr<BancoOdbc>> servidores_;  // by connect string, no password

public:
    /// The cursors open on this connection: closing it lets go of their statements first, so
    /// that a cursor left behind holds no lock on the file.
    std::set<CursorSqlite*> cursores_;
};

/// A statement on the file read as the caller moves. It holds the statement (and with it the
/// file's read lock) only while rows remain to be read: done, it is reset, so a result that fits
/// in its first page leaves nothing open.
class CursorSqlite : public Cursor {
public:
    // The cursor registers with its database, so the database can take its statement away if it
    // closes first.
    CursorSqlite(BancoSqlite& banco, Comando comando, QString sql, QVariantList parametros)
        : banco_(&banco),
          comando_(std::move(comando)),
          sql_(std::move(sql)),
          parametros_(std::move(parametros)) {
        colunas_ = BancoSqlite::nomesDasColunas(comando_.get());
        banco_->cursores_.insert(this);
    }
    // A cursor already let go by soltar has no database to unregister from.
    ~CursorSqlite() override {
        if (banco_) banco_->cursores_.erase(this);
    }
    CursorSqlite(const CursorSqlite&) = delete;
    CursorSqlite& operator=(const CursorSqlite&) = delete;

    Erro abrir() { return iniciar(); }
    /// The connection closes: the statement goes before it.
    void soltar() {
        comando_.reset();
        banco_ = nullptr;
    }

protected:
    // Once the rows run out, or a step fails, the statement is reset so it no longer holds the
    // file's read lock.
    Erro lerMais(std::vector<QVariantList>& linhas, std::size_t maximo, bool& fim) override {
        if (Erro e = banco()) return e;
        Erro e = banco_->lerLinhas(comando_.get(), linhas, maximo, fim);
        if (e || fim) sqlite3_reset(comando_.get());
        return e;
    }
    Erro reiniciar() override {
        if (Erro e = banco()) return e;
        sqlite3_reset(comando_.get());
        return {};
    }
    // Counts with a second statement prepared from the same text and parameters, so the cursor's
    // own position is not disturbed.
    Erro contarTodas(qint64& total) override {
        if (Erro e = banco()) return e;
        Comando c;
        if (Erro e = banco_->preparar(sql_, parametros_, c, Acesso::leitura)) return e;
        total = 0;
        for (;;) {
            const int r = sqlite3_step(c.get());
            if (r == SQLITE_DONE) return {};
            if (r != SQLITE_ROW)
                return erroDoSqlite(sqlite3_db_handle(c.get()), r, {}, Acesso::leitura);
            ++total;
        }
    }

private:
    // Every protected call checks this first, because a cursor can outlive the connection it came
    // from.
    Erro banco() const {
        if (!banco_)
            return Erro{kObjetoNaoMaisDefinido,
                        QStringLiteral("Objeto inválido ou não mais definido.")};
        return {};
    }

    BancoSqlite* banco_;
    Comando comando_;
    QString sql_;
    QVariantList parametros_;
};

BancoSqlite::~BancoSqlite() {
    // Iterates over a copy of the set, since soltar removes nothing from it but a cursor destroyed
    // in between would erase itself from cursores_.
    for (CursorSqlite* c : std::set<CursorSqlite*>(cursores_)) c->soltar();
}

std::unique_ptr<Cursor> BancoSqlite::abrirCursor(const QString& sql, const QVariantList& parametros,
                                                 Erro& erro) {
    // A statement on linked tables gets the base class's cursor, built from the original text;
    // Banco::abrirCursor is given the statement before routing. A local one gets a CursorSqlite on
    // the prepared statement.
    iniciarOperacao();
    BancoOdbc* servidor = nullptr;
    QString texto;
    if ((erro = rotear(sql, servidor, texto))) return nullptr;
    if (servidor) return Banco::abrirCursor(sql, parametros, erro);
    Comando c;
    if ((erro = preparar(sql, parametros, c, Acesso::leitura))) {
        falhar(erro);
        return nullptr;
    }
    auto cursor = std::make_unique<CursorSqlite>(*this, std::move(c), sql, parametros);
    if ((erro = cursor->abrir())) {
        falhar(erro);
        return nullptr;
    }
    return cursor;
}

// Texts sort as the old engine sorted them: accented letters with their base letters, case
// ignored. Folded by hand (canonical decomposition, combining marks dropped, case folded) rather
// than with a locale's collator, so the order is the same on every machine.
QString letrasBase(const QString& s) {
    // Canonical decomposition splits an accented letter into its base letter and its combining
    // marks; dropping the non-spacing marks keeps the base. Example: "Ágora" becomes "Agora", then
    // "agora" once case-folded, which sorts before "azul".
    const QString decomposto = s.normalized(QString::NormalizationForm_D);
    QString base;
    base.reserve(decomposto.size());
    for (const QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing) base += c;
    return base.toCaseFolded();
}

// Ties on base letters fall back to the accented text with case ignored, so "Ágora" and "Agora"
// (two folders) stay different while "ÁGORA" and "ágora" stay equal.
int compararSemCaixa(void*, int n1, const void* a, int n2, const void* b) {
    // SQLite hands the collation raw UTF-8 with byte lengths, and no terminator is promised, so n1
    // and n2 bound the text.
    const QString s1 = QString::fromUtf8(static_cast<const char*>(a), n1);
    const QString s2 = QString::fromUtf8(static_cast<const char*>(b), n2);
    int r = letrasBase(s1).compare(letrasBase(s2));
    if (r == 0)
        r = s1.normalized(QString::NormalizationForm_C)
                .toCaseFolded()
                .compare(s2.normalized(QString::NormalizationForm_C).toCaseFolded());
    // The result is clamped to -1, 0 or 1 from QString::compare's sign.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Opens the file with the given flags and prepares the connection for the engine. sqlite3_open_v2
// can hand back a handle even when it fails, so the handle goes into the Conexao before the check
// and is closed on that path too.
Conexao conectar(const QString& arquivo, int modo, Erro& erro) {
    sqlite3* b = nullptr;
    const int r = sqlite3_open_v2(QFile::encodeName(arquivo).constData(), &b, modo, nullptr);
    Conexao c(b);
    if (r != SQLITE_OK) {
        erro = erroDoSqlite(nullptr, r, arquivo);
        return nullptr;
    }
    // With extended result codes, erroDoSqlite can tell a duplicate key from a check or not-null
    // failure.
    sqlite3_extended_result_codes(b, 1);
    // Replaces SQLite's built-in NOCASE on this connection. Every COLLATE NOCASE in the file's
    // schema and in this file's queries then compares with compararSemCaixa, that is, accent- and
    // case-aware.
    sqlite3_create_collation(b, "NOCASE", SQLITE_UTF8, nullptr, compararSemCaixa);
    pRegistrarFuncoesJet(b);
    return c;
}

}  // namespace

// Opens an existing file. The steps run in order: resolve the name, take the lock file, connect,
// check the password, load the linked-table catalogue, align the type triggers if writable, and
// keep the lock. A failure at any step returns null with erro set. Since the lock is handed over
// only at the end, an early return releases it.
std::unique_ptr<Banco> abrirArquivo(const QString& arquivo, const QString& senha, Erro& erro,
                                    const OpcoesAbertura& opcoes) {
    erro = {};
    const QString real = QString::fromStdString(plataforma::resolverNome(arquivo.toStdString()));
    if (!QFileInfo(real).isFile()) {
        erro =
            Erro{kArquivoNaoEncontrado, QStringLiteral("Não foi possível encontrar o arquivo '%1'.")
                                            .arg(QFileInfo(arquivo).absoluteFilePath())};
        return nullptr;
    }
    // The lock file says who has the file open: an exclusive opening needs it alone, and nobody
    // opens a file held exclusively. A folder where it cannot be made (a read-only share) still
    // opens shared, as there is no one to tell.
    plataforma::ArquivoDeBloqueio bloqueio;
    std::error_code falhaBloqueio;
    const auto modo = opcoes.exclusivo ? plataforma::ArquivoDeBloqueio::Modo::exclusivo
                                       : plataforma::ArquivoDeBloqueio::Modo::compartilhado;
    // Three cases: an exclusive request on a file held by anyone gets "opened exclusively". Any
    // other busy result gets "in use", and so does an exclusive request whose lock file could not
    // be made. A shared request whose lock file could not be made opens without one.
    const auto obtido = bloqueio.obter(arquivoDeBloqueio(real).toStdString(), modo, falhaBloqueio);
    const QString absoluto = QFileInfo(real).absoluteFilePath();
    if (obtido == plataforma::ArquivoDeBloqueio::Resultado::ocupado && opcoes.exclusivo) {
        erro = Erro{kAbertoExclusivamente,
                    QStringLiteral("Você tentou abrir um banco de dados que já está aberto por "
                                   "outro usuário: '%1'. Tente novamente quando o banco de dados "
                                   "estiver disponível.")
                        .arg(absoluto)};
        return nullptr;
    }
    if (obtido == plataforma::ArquivoDeBloqueio::Resultado::ocupado ||
        (obtido == plataforma::ArquivoDeBloqueio::Resultado::falhou && opcoes.exclusivo)) {
        erro = Erro{
            kArquivoEmUso,
            QStringLiteral("Não foi possível usar '%1'; o arquivo já está em uso.").arg(absoluto)};
        return nullptr;
    }
    Conexao c =
        conectar(real, opcoes.somenteLeitura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, erro);
    if (!c) return nullptr;
    auto banco = std::make_unique<BancoSqlite>(std::move(c), absoluto, opcoes);
    // The password comes before the catalogue, so a wrong password reads nothing else of the file.
    erro = banco->verificarSenha(senha);
    if (!erro) erro = banco->carregarCatalogo();
    if (erro) return nullptr;
    // Read-only openings skip the alignment, since it writes.
    if (!opcoes.somenteLeitura) banco->alinharTiposJet();
    banco->definirBloqueio(std::move(bloqueio));
    return banco;
}

// Creates a new file with the given definitions and a password record, all in one transaction. The
// name must not exist yet, after resolution.
Erro criarArquivo(const QString& arquivo, const QString& senha, const QStringList& definicoes) {
    if (QFileInfo::exists(QString::fromStdString(plataforma::resolverNome(arquivo.toStdString()))))
        return Erro{kBancoJaExiste,
                    QStringLiteral("O banco de dados '%1' já existe.").arg(arquivo)};
    // Built under a temporary name and renamed at the end, so a half-made file never carries
    // the real name.
    const QString temporario = arquivo + QStringLiteral(".criando");
    // A file left by an earlier interrupted creation is removed first, so this one starts empty.
    QFile::remove(temporario);
    Erro erro;
    {
        Conexao c = conectar(temporario, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, erro);
        if (!c) return erro;
        // The BancoSqlite lives only inside this block. Its end closes the connection before the
        // rename. An unfinished transaction is ended without commit when the connection closes.
        BancoSqlite banco(std::move(c), temporario);
        QByteArray sal(16, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(sal.data()),
                                              sal.size() / 4);
        QStringList todas = definicoes;
        todas << QStringLiteral(
                     "CREATE TABLE %1 (sal BLOB NOT NULL, derivada BLOB NOT NULL, iteracoes "
                     "INTEGER NOT NULL)")
                     .arg(QString::fromLatin1(kTabelaSenha));
        erro = banco.executarLocal(QStringLiteral("BEGIN"), {});
        for (const QString& d : todas)
            if (!erro) erro = banco.executarLocal(d, {});
        if (!erro)
            erro = banco.executarLocal(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)")
                                           .arg(QString::fromLatin1(kTabelaSenha)),
                                       {sal, derivar(senha, sal, kIteracoes), kIteracoes});
        if (!erro) erro = banco.executarLocal(QStringLiteral("COMMIT"), {});
    }
    if (!erro && !QFile::rename(temporario, arquivo))
        erro = Erro{kNaoPodeAbrir,
                    QStringLiteral("O mecanismo de banco de dados não pode abrir o arquivo '%1'.")
                        .arg(arquivo)};
    // On any failure, including a failed rename, the half-made file is deleted.
    if (erro) QFile::remove(temporario);
    return erro;
}

// Copies an open-able file to destino as a consistent snapshot. The copy is written to a temporary
// file in the destination's folder and then renamed over the target, so the target is either the
// old file or the full copy.
Erro copiarArquivo(const QString& origem, const QString& destino) {
    const QString real = QString::fromStdString(plataforma::resolverNome(origem.toStdString()));
    if (!QFileInfo(real).isFile())
        return Erro{kArquivoNaoEncontrado,
                    QStringLiteral("Não foi possível encontrar o arquivo '%1'.").arg(origem)};
    // An existing destination keeps the name it has, whatever its case.
    const QString alvo = QString::fromStdString(plataforma::resolverNome(destino.toStdString()));
    const auto falhou = [&destino](const QString& motivo) {
        return Erro{erros::kAcessoAoCaminho,
                    QStringLiteral("Não foi possível copiar a base de dados para '%1' (%2).")
                        .arg(destino, motivo)};
    };

    // The temporary file lives in the destination's own folder, so the rename stays within one
    // file system. Opening then closing it leaves an empty file that SQLite fills.
    QTemporaryFile temporario(QFileInfo(alvo).absolutePath() + QStringLiteral("/.copia-XXXXXX"));
    if (!temporario.open()) return falhou(temporario.errorString());
    temporario.close();

    Erro erro;
    Conexao fonte = conectar(real, SQLITE_OPEN_READONLY, erro);
    if (!fonte) return falhou(erro.descricao);
    Conexao copia = conectar(temporario.fileName(), SQLITE_OPEN_READWRITE, erro);
    if (!copia) return falhou(erro.descricao);
    // The copy has no journal left beside it: it is one self-contained file.
    sqlite3_exec(copia.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(copia.get(), "main", fonte.get(), "main");
    if (!backup) return falhou(QString::fromUtf8(sqlite3_errmsg(copia.get())));
    // One step copies every page under one read transaction: a snapshot of one moment.
    int r = sqlite3_backup_step(backup, -1);
    // The result of finish is what counts when the step reported done. A step failure keeps its
    // own code.
    const int fim = sqlite3_backup_finish(backup);
    if (r == SQLITE_DONE) r = fim;
    if (r != SQLITE_OK && r != SQLITE_DONE) return falhou(QString::fromUtf8(sqlite3_errstr(r)));
    copia.reset();
    fonte.reset();

    // The engine has synced the copy at the end of its transaction; the rename then swaps it in.
    if (QFile::exists(alvo)) QFile::setPermissions(temporario.fileName(), QFile::permissions(alvo));
    std::error_code falha;
    std::filesystem::rename(QFile::encodeName(temporario.fileName()).toStdString(),
                            QFile::encodeName(alvo).toStdString(), falha);
    if (falha) return falhou(QString::fromStdString(falha.message()));
    // Until now the QTemporaryFile would delete its file on destruction; after the rename that
    // path no longer exists, so removal is turned off.
    temporario.setAutoRemove(false);
    plataforma::sincronizarPasta(QFileInfo(alvo).absolutePath().toStdString());
    return {};
}

}  // namespace vvz::motor
