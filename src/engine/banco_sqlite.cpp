// The embedded engine: SQLite files.

#include "Banco.h"
#include "platform/Plataforma.h"

#include <sqlite3.h>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <thread>

namespace vvz::motor {

namespace {

// The password guards the file as the old engine's did; only a salted, stretched hash of it is
// kept in the file.
constexpr int kIteracoes = 20000;
// A lock is retried this often while waiting, so the window repaints several times a second.
constexpr int kPassoEsperaMs = 50;
// The table holding the salt, the derived key and the round count. A file lacking it has no
// password.
const char* const kTabelaSenha = "_vvz_senha";

// Lets unique_ptr close the connection on every return path.
struct FecharBanco {
    void operator()(sqlite3* b) const { sqlite3_close_v2(b); }
};
// Finalizes the statement on every return path, including a failed prepare or step.
struct FinalizarComando {
    void operator()(sqlite3_stmt* c) const { sqlite3_finalize(c); }
};
using Conexao = std::unique_ptr<sqlite3, FecharBanco>;
using Comando = std::unique_ptr<sqlite3_stmt, FinalizarComando>;

QByteArray derivar(const QString& senha, const QByteArray& sal, int iteracoes) {
    // PBKDF2 with HMAC-SHA-256, one block.
    const QByteArray chave = senha.toUtf8();
    // The first round hashes the salt with block number 1 appended, keyed by the password. Each
    // later round hashes the previous output and XORs it into t, so one round (or fewer) yields
    // the first output alone.
    QByteArray u = QMessageAuthenticationCode::hash(sal + QByteArray("\x00\x00\x00\x01", 4), chave,
                                                    QCryptographicHash::Sha256);
    QByteArray t = u;
    for (int i = 1; i < iteracoes; ++i) {
        u = QMessageAuthenticationCode::hash(u, chave, QCryptographicHash::Sha256);
        for (int k = 0; k < t.size(); ++k) t[k] = static_cast<char>(t[k] ^ u[k]);
    }
    return t;
}

// Every byte is compared whatever the first mismatch, so the time taken does not depend on where
// the stored and derived keys differ.
bool iguaisEmTempoConstante(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char d = 0;
    for (int i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

// Whether the failed statement read or wrote, so a lock message can say which was refused.
enum class Acesso { leitura, escrita };

Erro erroDoSqlite(sqlite3* banco, int codigo, const QString& arquivo,
                  Acesso acesso = Acesso::escrita) {
    const QString mensagem =
        QString::fromUtf8(banco ? sqlite3_errmsg(banco) : sqlite3_errstr(codigo));
    // With a connection, the extended code comes from it, so the kind of constraint failure is
    // known. Without one (a failed open), only the code passed in is used, and the message comes
    // from sqlite3_errstr.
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
            return Erro{
                kCampoPequeno,
                QStringLiteral("O campo é pequeno demais para aceitar a quantidade de dados "
                               "que você tentou adicionar.")};
        case SQLITE_CONSTRAINT_NOTNULL:
            return Erro{kCampoObrigatorio,
                        QStringLiteral("O campo requer um valor (%1).").arg(mensagem)};
        default:
            break;
    }
    // The low byte is the primary code, so every extended variant of BUSY, LOCKED, READONLY and so
    // on falls into its family.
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
    // "no such table: t" yields the name after the first colon, here "t".
    if (mensagem.startsWith(QStringLiteral("no such table")))
        return erroTabelaNaoEncontrada(mensagem.section(QLatin1Char(':'), 1).trimmed());
    // Anything unmapped keeps SQLite's own message inside the reserved-error text.
    return Erro{kErroReservado, QStringLiteral("Erro reservado (%1).").arg(mensagem)};
}

class BancoSqlite : public Banco {
public:
    BancoSqlite(Conexao conexao, QString arquivo, OpcoesAbertura opcoes = {})
        : conexao_(std::move(conexao)), arquivo_(std::move(arquivo)), opcoes_(std::move(opcoes)) {
        // The handler receives this object's address, so the object must stay where it was built.
        sqlite3_busy_handler(conexao_.get(), &BancoSqlite::esperarBloqueio, this);
    }
    BancoSqlite(const BancoSqlite&) = delete;  // the busy handler holds this object's address
    BancoSqlite& operator=(const BancoSqlite&) = delete;

    Erro preparar(const QString& sql, const QVariantList& parametros, Comando& comando,
                  Acesso acesso) {
        sqlite3_stmt* c = nullptr;
        const QByteArray texto = sql.toUtf8();
        const int r = sqlite3_prepare_v2(conexao_.get(), texto.constData(),
                                         static_cast<int>(texto.size()), &c, nullptr);
        // The statement is handed to comando even on failure, so whatever was prepared is
        // finalized when comando goes.
        comando.reset(c);
        if (r != SQLITE_OK) return erroDoSqlite(conexao_.get(), r, arquivo_, acesso);
        for (int i = 0; i < parametros.size(); ++i) {
            const QVariant& v = parametros[i];
            // SQLite numbers parameters from 1. A bool binds as 1 or 0; in a yes/no column the
            // trigger then stores -1 in place of 1.
            const int n = i + 1;
            int b = SQLITE_OK;
            if (v.isNull()) {
                b = sqlite3_bind_null(c, n);
            } else {
                switch (v.typeId()) {
                    case QMetaType::Bool:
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
                        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because
                        // the local array dies at the end of the case.
                        b = sqlite3_bind_blob64(c, n, bytes.constData(),
                                                static_cast<sqlite3_uint64>(bytes.size()),
                                                SQLITE_TRANSIENT);
                        break;
                    }
                    // Every other type, QString included, is bound as its toString text in UTF-8.
                    default: {
                        const QByteArray t = v.toString().toUtf8();
                        b = sqlite3_bind_text64(c, n, t.constData(),
                                                static_cast<sqlite3_uint64>(t.size()),
                                                SQLITE_TRANSIENT, SQLITE_UTF8);
                    }
                }
            }
            // A bind failure is reported as a write failure, the default access.
            if (b != SQLITE_OK) return erroDoSqlite(conexao_.get(), b, arquivo_);
        }
        return {};
    }

    Erro consultar(const QString& sql, const QVariantList& parametros,
                   Resultado& resultado) override {
        Comando c;
        if (Erro e = preparar(sql, parametros, c, Acesso::leitura)) return e;
        // The caller's result is cleared only after the statement prepares. A step failure
        // part-way returns the error with the rows read so far left in it.
        resultado = {};
        const int colunas = sqlite3_column_count(c.get());
        for (int i = 0; i < colunas; ++i)
            resultado.colunas << QString::fromUtf8(sqlite3_column_name(c.get(), i));
        for (;;) {
            const int r = sqlite3_step(c.get());
            if (r == SQLITE_DONE) break;
            if (r != SQLITE_ROW) return erroDoSqlite(conexao_.get(), r, arquivo_, Acesso::leitura);
            QVariantList linha;
            for (int i = 0; i < colunas; ++i) {
                // The type is read per value, since SQLite types each value and not the column; a
                // null becomes an invalid QVariant.
                switch (sqlite3_column_type(c.get(), i)) {
                    case SQLITE_INTEGER:
                        linha << QVariant(static_cast<qlonglong>(sqlite3_column_int64(c.get(), i)));
                        break;
                    case SQLITE_FLOAT:
                        linha << QVariant(sqlite3_column_double(c.get(), i));
                        break;
                    case SQLITE_TEXT:
                        // The text is built with its byte count, so characters after an embedded
                        // NUL are kept.
                        linha << QVariant(QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(c.get(), i)),
                            sqlite3_column_bytes(c.get(), i)));
                        break;
                    case SQLITE_BLOB:
                        linha << QVariant(
                            QByteArray(static_cast<const char*>(sqlite3_column_blob(c.get(), i)),
                                       sqlite3_column_bytes(c.get(), i)));
                        break;
                    default:
                        linha << QVariant();
                }
            }
            resultado.linhas.push_back(std::move(linha));
        }
        return {};
    }

    Erro executar(const QString& sql, const QVariantList& parametros, qint64* novoId = nullptr,
                  qint64* alteradas = nullptr) override {
        Comando c;
        if (Erro e = preparar(sql, parametros, c, Acesso::escrita)) return e;
        // One step only. SQLITE_ROW counts as success, with just the first row produced.
        const int r = sqlite3_step(c.get());
        if (r != SQLITE_DONE && r != SQLITE_ROW)
            return erroDoSqlite(conexao_.get(), r, arquivo_,
                                sqlite3_stmt_readonly(c.get()) ? Acesso::leitura : Acesso::escrita);
        // Both values are read from the connection after the step.
        if (novoId) *novoId = sqlite3_last_insert_rowid(conexao_.get());
        if (alteradas) *alteradas = sqlite3_changes64(conexao_.get());
        return {};
    }

    QStringList colunasDoIndice(const QString& tabela, const QString& indice) override {
        Resultado r;
        // The index must belong to the given table (case ignored); otherwise, or on any query
        // error, the list is empty.
        if (consultar(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type='index' AND "
                                     "name=? COLLATE NOCASE"),
                      {indice}, r) ||
            r.linhas.empty() ||
            r.linhas.front().value(0).toString().compare(tabela, Qt::CaseInsensitive) != 0)
            return {};
        Resultado cols;
        // Ordered by seqno, the names come in the index key's order.
        if (consultar(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                      {indice}, cols))
            return {};
        QStringList nomes;
        for (const auto& l : cols.linhas) nomes << l.value(0).toString();
        return nomes;
    }

    // Views count as tables here, and a query error reads as absent.
    bool existeTabela(const QString& tabela) override {
        Resultado r;
        return !consultar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN "
                                         "('table','view') AND name=? COLLATE NOCASE"),
                          {tabela}, r) &&
               !r.linhas.empty();
    }

    // Every SQLite row has a rowid, so it serves as the identity column.
    QString colunaIdentidade() const override { return QStringLiteral("rowid"); }

    /// Checks the password against the hash kept in the file.
    Erro verificarSenha(const QString& senha) {
        Resultado r;
        // Looks the table up by exact name, since plain = compares in binary.
        if (Erro e = consultar(QStringLiteral("SELECT name FROM sqlite_master WHERE name=?"),
                               {QString::fromLatin1(kTabelaSenha)}, r))
            return e;
        if (r.linhas.empty()) return {};  // a file without a password opens with any
        Resultado s;
        if (Erro e = consultar(QStringLiteral("SELECT sal, derivada, iteracoes FROM %1")
                                   .arg(QString::fromLatin1(kTabelaSenha)),
                               {}, s))
            return e;
        // A password table with no row also opens with any password.
        if (s.linhas.empty()) return {};
        const auto& l = s.linhas.front();
        // The stored round count is kept between 1 and ten million before it is used.
        const int iteracoes = std::clamp(l.value(2).toInt(), 1, 10'000'000);
        if (!iguaisEmTempoConstante(derivar(senha, l.value(0).toByteArray(), iteracoes),
                                    l.value(1).toByteArray()))
            return Erro{kSenhaInvalida, QStringLiteral("Senha inválida.")};
        return {};
    }

private:
    // Another user holds the lock: sleep a little and let the window paint, until the wait is
    // used up; then the statement fails with SQLITE_BUSY.
    static int esperarBloqueio(void* contexto, int tentativas) {
        auto* banco = static_cast<BancoSqlite*>(contexto);
        // SQLite passes 0 on the first call of a wait, so the timer restarts for each new wait.
        if (tentativas == 0) banco->espera_.start();
        // Returning 0 gives up, and the statement then fails with SQLITE_BUSY. With
        // esperaBloqueioMs at 1000, that happens after about twenty 50 ms sleeps.
        if (banco->espera_.elapsed() >= banco->opcoes_.esperaBloqueioMs) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPassoEsperaMs));
        if (banco->opcoes_.processarMensagens) banco->opcoes_.processarMensagens();
        return 1;
    }

    Conexao conexao_;
    QString arquivo_;
    OpcoesAbertura opcoes_;
    // Times the current lock wait; started by esperarBloqueio.
    QElapsedTimer espera_;
};

// Texts sort as the old engine sorted them: accented letters with their base letters, case
// ignored. Folded by hand (canonical decomposition, combining marks dropped, case folded) rather
// than with a locale's collator, so the order is the same on every machine.
QString letrasBase(const QString& s) {
    // Decomposition splits "Á" into "A" plus a combining accent. The accent is dropped below, and
    // case folding then gives "a".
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
    const QString s1 = QString::fromUtf8(static_cast<const char*>(a), n1);
    const QString s2 = QString::fromUtf8(static_cast<const char*>(b), n2);
    // "Ágora" and "agora" have the same base, so the tie-break below compares "ágora" with "agora"
    // and keeps them apart.
    int r = letrasBase(s1).compare(letrasBase(s2));
    if (r == 0)
        r = s1.normalized(QString::NormalizationForm_C)
                .toCaseFolded()
                .compare(s2.normalized(QString::NormalizationForm_C).toCaseFolded());
    // The result is reduced to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

Conexao conectar(const QString& arquivo, int modo, Erro& erro) {
    sqlite3* b = nullptr;
    const int r = sqlite3_open_v2(QFile::encodeName(arquivo).constData(), &b, modo, nullptr);
    // The handle is wrapped before the result is checked, so a handle returned by a failed open is
    // still closed.
    Conexao c(b);
    if (r != SQLITE_OK) {
        // No connection is passed, so the message comes from the code alone.
        erro = erroDoSqlite(nullptr, r, arquivo);
        return nullptr;
    }
    // Extended codes let erroDoSqlite tell a unique-key failure from a NOT NULL one.
    sqlite3_extended_result_codes(b, 1);
    // Replaces SQLite's built-in NOCASE on this connection, so every COLLATE NOCASE (in queries
    // and in column definitions) sorts through compararSemCaixa. It is registered before any
    // statement runs.
    sqlite3_create_collation(b, "NOCASE", SQLITE_UTF8, nullptr, compararSemCaixa);
    return c;
}

}  // namespace

std::unique_ptr<Banco> abrirArquivo(const QString& arquivo, const QString& senha, Erro& erro,
                                    const OpcoesAbertura& opcoes) {
    erro = {};
    // The file is checked and opened under the name the platform layer resolves, but the not-found
    // message shows the name as given, made absolute.
    const QString real = QString::fromStdString(plataforma::resolverNome(arquivo.toStdString()));
    if (!QFileInfo(real).isFile()) {
        erro =
            Erro{kArquivoNaoEncontrado, QStringLiteral("Não foi possível encontrar o arquivo '%1'.")
                                            .arg(QFileInfo(arquivo).absoluteFilePath())};
        return nullptr;
    }
    // A read-only open never creates the file; neither mode includes SQLITE_OPEN_CREATE.
    Conexao c =
        conectar(real, opcoes.somenteLeitura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, erro);
    if (!c) return nullptr;
    auto banco =
        std::make_unique<BancoSqlite>(std::move(c), QFileInfo(real).absoluteFilePath(), opcoes);
    // The password is checked right after opening. On a mismatch, banco is destroyed here and its
    // connection closed.
    erro = banco->verificarSenha(senha);
    if (erro) return nullptr;
    return banco;
}

Erro criarArquivo(const QString& arquivo, const QString& senha, const QStringList& definicoes) {
    // An existing file is refused before anything is written.
    if (QFileInfo::exists(QString::fromStdString(plataforma::resolverNome(arquivo.toStdString()))))
        return Erro{kBancoJaExiste,
                    QStringLiteral("O banco de dados '%1' já existe.").arg(arquivo)};
    // Built under a temporary name and renamed at the end, so a half-made file never carries
    // the real name.
    const QString temporario = arquivo + QStringLiteral(".criando");
    // Removes any temporary file left by an earlier run that did not finish.
    QFile::remove(temporario);
    Erro erro;
    {
        // The block closes this connection before the rename below.
        Conexao c = conectar(temporario, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, erro);
        if (!c) return erro;
        // Built without options, so a lock wait gives up as soon as the default options allow.
        BancoSqlite banco(std::move(c), temporario);
        // A 16-byte salt, filled from the system generator as four 32-bit words.
        QByteArray sal(16, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(sal.data()),
                                              sal.size() / 4);
        QStringList todas = definicoes;
        todas << QStringLiteral(
                     "CREATE TABLE %1 (sal BLOB NOT NULL, derivada BLOB NOT NULL, iteracoes "
                     "INTEGER NOT NULL)")
                     .arg(QString::fromLatin1(kTabelaSenha));
        // The definitions, the password table and its row are made in one transaction; each step
        // runs only while no error has occurred.
        erro = banco.executar(QStringLiteral("BEGIN"), {});
        for (const QString& d : todas)
            if (!erro) erro = banco.executar(d, {});
        if (!erro)
            erro = banco.executar(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)")
                                      .arg(QString::fromLatin1(kTabelaSenha)),
                                  {sal, derivar(senha, sal, kIteracoes), kIteracoes});
        if (!erro) erro = banco.executar(QStringLiteral("COMMIT"), {});
    }
    // QFile::rename does not overwrite, so a file that appears under the name after the check
    // above makes this fail.
    if (!erro && !QFile::rename(temporario, arquivo))
        erro = Erro{kNaoPodeAbrir,
                    QStringLiteral("O mecanismo de banco de dados não pode abrir o arquivo '%1'.")
                        .arg(arquivo)};
    // On any error, the temporary file is removed and no file with the real name is created.
    if (erro) QFile::remove(temporario);
    return erro;
}

}  // namespace vvz::motor
