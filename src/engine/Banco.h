#pragma once
// The database engine's object model: a database opened by file name and password, updatable
// result sets over a query (dynasets), tables opened directly with a current index and an
// exact-match seek, and failures as numbered errors in the numbering the program's messages use.
// SQLite files are the embedded engine; other connections (an ODBC server) come in behind the
// same Banco interface. Values always go in as bound parameters, never as SQL text.

#include "base/Erro.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vvz::motor {

/// The engine's error numbers (its failures are the core's Erro), as the old engine numbered
/// them.
enum Codigo : long {
    kErroReservado = 3000,
    kArgumentoInvalido = erros::kArgumentoInvalido,
    kSemIndiceAtual = 3019,
    kSomenteLeitura = 3027,
    kNaoPodeAbrir = 3051,
    kBancoJaExiste = 3204,
    kCampoObrigatorio = 3314,
    kSemRegistroAtual = erros::kSemRegistroAtual,
    kAtualizarSemEditar = 3020,
    kChaveDuplicada = 3022,
    kArquivoNaoEncontrado = 3024,
    kSenhaInvalida = 3031,
    kTabelaNaoEncontrada = 3078,
    kCampoPequeno = 3163,
    kRegistroExcluido = 3167,
    kBloqueado = 3260,
    kCampoNaoEncontrado = 3265,
    kIndiceNaoEncontrado = 3800,
    kFormatoNaoReconhecido = 3343,
    kFalhaOdbc = 3146,
};

Erro erroTabelaNaoEncontrada(const QString& tabela);

/// Rows as the engine returns them: column names and values.
struct Resultado {
    QStringList colunas;
    std::vector<QVariantList> linhas;
};

class Registros;

/// One open database. Subclasses speak to one kind of engine.
class Banco {
public:
    virtual ~Banco() = default;

    /// Runs a statement that returns rows.
    virtual Erro consultar(const QString& sql, const QVariantList& parametros,
                           Resultado& resultado) = 0;
    /// Runs a statement that returns none; the new row's identity for an insert and the number
    /// of rows it changed.
    virtual Erro executar(const QString& sql, const QVariantList& parametros,
                          qint64* novoId = nullptr, qint64* alteradas = nullptr) = 0;
    /// The columns of an index, in key order; empty when the table has no such index.
    virtual QStringList colunasDoIndice(const QString& tabela, const QString& indice) = 0;
    virtual bool existeTabela(const QString& tabela) = 0;
    /// The name of the column that identifies a row of any table.
    virtual QString colunaIdentidade() const = 0;

    /// An updatable result set over "SELECT * FROM <table> [WHERE ...] [ORDER BY ...]".
    std::unique_ptr<Registros> abrirConsulta(const QString& sql, const QVariantList& parametros,
                                             Erro& erro);
    /// The table opened directly (table-type access), in identity order until an index is set.
    std::unique_ptr<Registros> abrirTabela(const QString& tabela, Erro& erro);
};

/// How an embedded database file is opened.
struct OpcoesAbertura {
    /// Called between short sleeps while another user holds a lock, so the window keeps
    /// painting during the wait.
    std::function<void()> processarMensagens;
    /// How long one operation waits for another user's lock before it fails with 3260.
    int esperaBloqueioMs = 5000;
    /// Opens the file for reading only: every write fails with 3027.
    bool somenteLeitura = false;
};

/// Opens an embedded database file, shared and read-write. A missing file fails with 3024, a
/// wrong password with 3031; the file is never created here.
std::unique_ptr<Banco> abrirArquivo(const QString& arquivo, const QString& senha, Erro& erro,
                                    const OpcoesAbertura& opcoes = {});

/// Creates a new database file guarded by the password and runs the statements that define
/// it. Fails, touching nothing, when the file already exists.
Erro criarArquivo(const QString& arquivo, const QString& senha, const QStringList& definicoes);

/// An updatable set of rows of one table with a current row: end of file, fields by name and
/// position, moves, record count, absolute position, edit / add new / update / delete.
class Registros {
public:
    /// Past the last row (also true of an empty set, even after its last row was deleted).
    bool Eof() const {
        return linhas_.empty() || (!excluido_ && atual_ >= static_cast<int>(linhas_.size()));
    }
    /// Before the first row (also true of an empty set).
    bool Bof() const { return linhas_.empty() || (!excluido_ && atual_ < 0); }
    int RecordCount() const { return static_cast<int>(linhas_.size()); }
    /// The current row's position from 0; -1 when there is no current row.
    int AbsolutePosition() const { return temAtual() ? atual_ : -1; }
    Erro setAbsolutePosition(int posicao);

    /// Moves fail with 3021 (no current record) on an empty set or past either edge.
    Erro MoveFirst();
    Erro MoveLast();
    Erro MoveNext();
    Erro MovePrevious();

    int numeroCampos() const { return static_cast<int>(campos_.size()); }
    QString nomeCampo(int indice) const;
    /// A field of the current row by name (case ignored) or position; the error when there is
    /// no such field or no current row.
    QVariant campo(const QString& nome, Erro* erro = nullptr) const;
    QVariant campo(int indice, Erro* erro = nullptr) const;

    Erro Edit();
    Erro AddNew();
    /// Sets a field of the row being edited or added.
    Erro definir(const QString& nome, const QVariant& valor);
    Erro Update();
    void CancelUpdate();
    /// Deletes the current row; there is no current row until the next move.
    Erro Delete();

    /// Table-type access: the index that orders the rows and that Seek uses.
    Erro definirIndice(const QString& indice);
    /// Exact-match seek on the current index: the first row whose key equals the values.
    Erro Seek(const QVariantList& chave);
    bool NoMatch() const { return semCorrespondencia_; }

    void Close() { linhas_.clear(); }

private:
    friend class Banco;
    enum class Modo { nenhum, editando, adicionando };

    Registros(Banco& banco, QString tabela) : banco_(banco), tabela_(std::move(tabela)) {}
    Erro carregar(const QString& sql, const QVariantList& parametros);
    int posicaoDoCampo(const QString& nome) const;
    bool temAtual() const {
        return !excluido_ && atual_ >= 0 && atual_ < static_cast<int>(linhas_.size());
    }
    Erro erroSemAtual() const;
    /// Reads the row with that identity again into position, or appends it.
    Erro reler(qint64 id, std::optional<int> posicao);
    /// Another connection deleted the current row: it leaves the set and the error says so.
    Erro perderAtual();

    Banco& banco_;
    QString tabela_;
    QStringList campos_;                // without the identity column
    std::vector<QVariantList> linhas_;  // values of campos_
    std::vector<qint64> ids_;
    int atual_ = 0;
    bool excluido_ = false;  // the current row was deleted; the next move leaves it
    Modo modo_ = Modo::nenhum;
    QVariantList rascunho_;
    std::vector<bool> alterados_;
    QStringList chaveIndice_;
    bool semCorrespondencia_ = true;
};

}  // namespace vvz::motor
