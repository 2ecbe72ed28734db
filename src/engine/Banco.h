#pragma once
// The database engine's object model: a database opened by file name and password, updatable
// result sets over a query (dynasets), tables opened directly with a current index and an
// exact-match seek, and failures as numbered errors in the numbering the program's messages use.
// SQLite files are the embedded engine; other connections (an ODBC server) come in behind the
// same Banco interface. Values always go in as bound parameters, never as SQL text.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace vvz::motor {

/// A numbered engine error. Numbers follow the old engine's: 3024 file not found, 3031 wrong
/// password, 3078 no such table, 3265 no such field, 3021 no current record, 3020 update
/// without edit, 3022 duplicate key, 3163 value too long, 3343 not a database, 3260 locked.
struct ErroBanco {
    long numero = 0;
    QString descricao;
    bool ocorreu() const { return numero != 0; }
    explicit operator bool() const { return ocorreu(); }
};

enum Codigo : long {
    kSemRegistroAtual = 3021,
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
    kErroGeral = 3146,
};

ErroBanco erroBanco(long numero, const QString& descricao);
ErroBanco erroTabelaNaoEncontrada(const QString& tabela);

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
    virtual ErroBanco consultar(const QString& sql, const QVariantList& parametros,
                                Resultado& resultado) = 0;
    /// Runs a statement that returns none; the new row's identity for an insert.
    virtual ErroBanco executar(const QString& sql, const QVariantList& parametros,
                               qint64* novoId = nullptr) = 0;
    /// The columns of an index, in key order; empty when the table has no such index.
    virtual QStringList colunasDoIndice(const QString& tabela, const QString& indice) = 0;
    virtual bool existeTabela(const QString& tabela) = 0;
    /// The name of the column that identifies a row of any table.
    virtual QString colunaIdentidade() const = 0;

    /// An updatable result set over "SELECT * FROM <table> [WHERE ...] [ORDER BY ...]".
    std::unique_ptr<Registros> abrirConsulta(const QString& sql, const QVariantList& parametros,
                                             ErroBanco& erro);
    /// The table opened directly (table-type access), in identity order until an index is set.
    std::unique_ptr<Registros> abrirTabela(const QString& tabela, ErroBanco& erro);
};

/// Opens an embedded database file, shared and read-write. A missing file fails with 3024, a
/// wrong password with 3031; the file is never created here.
std::unique_ptr<Banco> abrirArquivo(const QString& arquivo, const QString& senha, ErroBanco& erro);

/// Creates a new database file guarded by the password and runs the statements that define
/// it. Fails, touching nothing, when the file already exists.
ErroBanco criarArquivo(const QString& arquivo, const QString& senha, const QStringList& definicoes);

/// An updatable set of rows of one table with a current row: end of file, fields by name and
/// position, moves, record count, absolute position, edit / add new / update / delete.
class Registros {
public:
    /// Past the last row (also true of an empty set).
    bool Eof() const { return !excluido_ && atual_ >= static_cast<int>(linhas_.size()); }
    /// Before the first row (also true of an empty set).
    bool Bof() const { return linhas_.empty() || (!excluido_ && atual_ < 0); }
    int RecordCount() const { return static_cast<int>(linhas_.size()); }
    /// The current row's position from 0; -1 when there is no current row.
    int AbsolutePosition() const { return temAtual() ? atual_ : -1; }
    ErroBanco setAbsolutePosition(int posicao);

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    int numeroCampos() const { return static_cast<int>(campos_.size()); }
    QString nomeCampo(int indice) const;
    /// A field of the current row by name (case ignored) or position; the error when there is
    /// no such field or no current row.
    QVariant campo(const QString& nome, ErroBanco* erro = nullptr) const;
    QVariant campo(int indice, ErroBanco* erro = nullptr) const;

    ErroBanco Edit();
    ErroBanco AddNew();
    /// Sets a field of the row being edited or added.
    ErroBanco definir(const QString& nome, const QVariant& valor);
    ErroBanco Update();
    void CancelUpdate();
    /// Deletes the current row; there is no current row until the next move.
    ErroBanco Delete();

    /// Table-type access: the index that orders the rows and that Seek uses.
    ErroBanco definirIndice(const QString& indice);
    /// Exact-match seek on the current index: the first row whose key equals the values.
    ErroBanco Seek(const QVariantList& chave);
    bool NoMatch() const { return semCorrespondencia_; }

    void Close() { linhas_.clear(); }

private:
    friend class Banco;
    enum class Modo { nenhum, editando, adicionando };

    Registros(Banco& banco, QString tabela) : banco_(banco), tabela_(std::move(tabela)) {}
    ErroBanco carregar(const QString& sql, const QVariantList& parametros);
    int posicaoDoCampo(const QString& nome) const;
    bool temAtual() const {
        return !excluido_ && atual_ >= 0 && atual_ < static_cast<int>(linhas_.size());
    }
    ErroBanco erroSemAtual() const;
    /// Reads the row with that identity again into position, or appends it.
    ErroBanco reler(qint64 id, std::optional<int> posicao);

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
