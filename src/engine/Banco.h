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
    kCaracteresAposInstrucao = 3142,  ///< a second statement after the first
    kRegistroExcluido = 3167,
    kBloqueado = 3260,
    kCampoNaoEncontrado = 3265,
    kIndiceNaoEncontrado = 3800,
    kChavePrimariaJaExiste = 3283,  ///< the table already has a primary key
    kChavePrimariaNula = 3058,      ///< an index or primary key over a NULL value
    kIndiceInexistente = 3372,      ///< a drop or rename names no index of the table
    kIndiceJaExiste = 3375,
    kFormatoNaoReconhecido = 3343,
    kFalhaOdbc = 3146,
    kObjetoJaExiste = 3012,
    kArquivoEmUso = 3045,
    kConexaoOdbcFalhou = 3151,
    kTempoEsgotadoOdbc = 3234,
    kOperacaoNaoSuportada = 3251,
    /// A link whose table is gone from its server: refreshing it finds no source.
    kObjetoNaoEncontrado = 3011,
    /// An operation that the object does not allow; the old engine's other answer to refreshing
    /// a link it could not read.
    kOperacaoInvalida = 3219,
    kAbertoExclusivamente = 3356,
    /// The object's database was closed under it.
    kObjetoNaoMaisDefinido = 3420,
    kSenhaEmBancoCompartilhado = 3621,
};

/// The numbers of the engine error list's entries for an ODBC failure: the server's own numbers,
/// in SQL Server's numbering whatever the server, so the layer tells its classes apart the same
/// way on every driver. Besides these, an entry keeps the server's number when it is SQL Server
/// and is kFalhaOdbc when the failure fits no class.
namespace servidor {
inline constexpr long kChaveDuplicadaIndice = 2601;  ///< duplicate key in a unique index
inline constexpr long kChavePrimariaDuplicada = 2627;
inline constexpr long kVitimaDeImpasse = 1205;  ///< chosen as deadlock victim
inline constexpr long kConexaoPerdida = 10054;  ///< the server dropped an open connection
inline constexpr long kConexaoFalhou = kConexaoOdbcFalhou;  ///< no connection could be made
inline constexpr long kTempoEsgotado = kTempoEsgotadoOdbc;  ///< the query time-out expired
inline constexpr long kObjetoInvalido = 208;                ///< no such table or view
inline constexpr long kColunaInvalida = 207;
inline constexpr long kValorNuloProibido = 515;
inline constexpr long kViolaRestricao = 547;  ///< foreign key or check constraint
inline constexpr long kTextoTruncado = 8152;
inline constexpr long kSintaxe = 102;
inline constexpr long kAcessoNegado = 18456;  ///< the login failed
inline constexpr long kBaseCheia = 1105;
}  // namespace servidor

Erro erroTabelaNaoEncontrada(const QString& tabela);

/// Rows as the engine returns them: column names and values. A statement that returns no rows
/// gives a result without columns whose count says how many rows it changed (-1: not known).
struct Resultado {
    QStringList colunas;
    std::vector<QVariantList> linhas;
    qint64 linhasAfetadas = -1;
};

/// One entry of the engine's error list: the number and text the layer reports, and where they
/// came from (the ODBC state and the driver's own number; empty and 0 for the file engine).
struct ErroDoMotor {
    long numero = 0;
    QString descricao;
    QString estado;
    long nativo = 0;
};

/// Field types, in the old engine's numbering (the layer maps them to its value kinds).
enum TipoCampo : int {
    kTipoBooleano = 1,
    kTipoByte = 2,
    kTipoInteiro = 3,
    kTipoLongo = 4,
    kTipoMoeda = 5,
    kTipoSimples = 6,
    kTipoDuplo = 7,
    kTipoData = 8,
    kTipoBinario = 9,
    kTipoTexto = 10,
    kTipoBinarioLongo = 11,
    kTipoMemorando = 12,
    kTipoGuid = 15,
    kTipoInteiroGrande = 16,
    kTipoDecimal = 20,
    kTipoHora = 22,
    kTipoDataHora = 23,
};

/// A field of a table definition. The size is the declared length of a text, else the bytes of
/// the type; the default is the text of the default-value expression, empty when none.
struct Campo {
    QString nome;
    long tamanho = 0;
    int tipo = kTipoTexto;
    QString padrao;
};

/// An index of a table definition: its name, its fields in key order and its flags. On a file the
/// table's primary key is its primary index, under the name of its key constraint (or the
/// engine's own name for an unnamed key); the file engine keeps rows with empty keys in every
/// index, so ignorarNulos is never set there.
struct DefinicaoIndice {
    QString nome{};
    QStringList campos{};
    bool primario = false;
    bool unico = false;
    bool ignorarNulos = false;
};

/// The name under which a file shows a primary key that was made without a name of its own and
/// has no index of its own either (a whole-number key that is the row's identity).
inline const QString kNomeChavePrimaria = QStringLiteral("PrimaryKey");

/// Table-definition attributes, in the old engine's numbering.
namespace atributos {
inline constexpr long kVinculadaOdbc = 536870912;  ///< a table linked to an ODBC source
/// The link keeps the password of its connect string; without it "PWD=" is left out of what the
/// front-end file stores, and the password lives only as long as the open database.
inline constexpr long kSalvarSenha = 131072;
}  // namespace atributos

/// A table definition: a local table (blank connect string) or a linked one (its ODBC connect
/// string, "ODBC;" in front, and the table's name on the server).
struct DefinicaoTabela {
    QString nome;
    QString conexao;
    QString tabelaOrigem;
    long atributos = 0;
};

/// A stored query definition. With a connect string it is a pass-through query: its SQL goes to
/// that server as written, under the ODBC time-out (seconds, 0: none); without one it runs on
/// the file itself.
struct DefinicaoConsulta {
    QString nome;
    QString sql;
    QString conexao;
    bool retornaRegistros = true;
    int tempoLimiteOdbc = 60;
};

class Registros;
class Cursor;

/// One open database. Subclasses speak to one kind of engine.
class Banco {
public:
    virtual ~Banco() = default;

    /// The engine's error list of the last operation that failed, first entry first; each
    /// operation clears it when it starts.
    const std::vector<ErroDoMotor>& errosDoMotor() const { return errosDoMotor_; }
    /// Rows changed by the last executar (0 after one that failed).
    qint64 registrosAfetados() const { return registrosAfetados_; }

    /// Runs a statement that returns rows.
    virtual Erro consultar(const QString& sql, const QVariantList& parametros,
                           Resultado& resultado) = 0;
    /// Runs a statement that returns rows, read as the caller moves (see Cursor); the first
    /// page is read here, so a statement that fails at once fails here.
    virtual std::unique_ptr<Cursor> abrirCursor(const QString& sql, const QVariantList& parametros,
                                                Erro& erro);
    /// Runs a statement that returns none; the new row's identity for an insert and the number
    /// of rows it changed.
    virtual Erro executar(const QString& sql, const QVariantList& parametros,
                          qint64* novoId = nullptr, qint64* alteradas = nullptr) = 0;
    /// The columns of an index, in key order; empty when the table has no such index.
    /// The file engine reads them through indices, so a primary key answers by its name.
    virtual QStringList colunasDoIndice(const QString& tabela, const QString& indice) = 0;
    virtual bool existeTabela(const QString& tabela) = 0;
    /// The name of the column that identifies a row of any table.
    virtual QString colunaIdentidade() const = 0;
    /// The column that identifies a row of that table, as SQL text: colunaIdentidade, or for a
    /// linked table its server's single whole-number primary key; empty when there is none (its
    /// result sets then cannot be opened for update: 3027).
    virtual QString colunaIdentidadeDe(const QString& tabela) {
        (void)tabela;
        return colunaIdentidade();
    }

    /// An updatable result set over "SELECT * FROM <table> [WHERE ...] [ORDER BY ...]".
    std::unique_ptr<Registros> abrirConsulta(const QString& sql, const QVariantList& parametros,
                                             Erro& erro);
    /// The table opened directly (table-type access), in identity order until an index is set.
    std::unique_ptr<Registros> abrirTabela(const QString& tabela, Erro& erro);

    // Table definitions. Engines without a catalogue of their own fail with 3251.

    /// Every table definition: the local tables, then the linked ones, by name.
    virtual std::vector<DefinicaoTabela> tabelas();
    /// One table definition by name (case ignored); none when there is no such table.
    virtual std::optional<DefinicaoTabela> tabela(const QString& nome);
    /// The fields of a table, local or linked, in table order; 3078 for an unknown table.
    virtual Erro campos(const QString& tabela, std::vector<Campo>& campos);
    /// The indexes of a table, primary index first; none for a linked table (the file does not
    /// keep its server's indexes); 3078 for an unknown table.
    virtual Erro indices(const QString& tabela, std::vector<DefinicaoIndice>& indices);
    /// Creates and appends a linked table: the source must exist on the server (its exact name
    /// is kept); 3012 when the name is taken.
    virtual Erro vincularTabela(const DefinicaoTabela& definicao);
    /// Deletes a table definition: the link only, or the local table with its data.
    virtual Erro excluirTabela(const QString& nome);
    /// Reads a link's fields from the server again, under a new connect string when one is
    /// given; 3011 when the server no longer has the link's table.
    virtual Erro atualizarVinculo(const QString& nome, const QString& novaConexao = {});

    // Stored query definitions (same failures as above).

    virtual std::vector<DefinicaoConsulta> consultas();
    virtual std::optional<DefinicaoConsulta> consulta(const QString& nome);
    /// Stores a new query definition; 3012 when the name is taken.
    virtual Erro criarConsulta(const DefinicaoConsulta& definicao);
    /// Rewrites the SQL, connect string, returns-records flag and time-out of a stored query;
    /// 3265 when there is none of that name.
    virtual Erro alterarConsulta(const DefinicaoConsulta& definicao);
    virtual Erro excluirConsulta(const QString& nome);
    /// Runs a stored query: every result of its statements, in order. A query that returns no
    /// records gives results that only count the rows changed (also in registrosAfetados).
    virtual Erro executarConsulta(const QString& nome, std::vector<Resultado>& resultados);

    /// Changes the password of a file opened exclusively: 3031 when the old one is wrong, 3621
    /// when the file is open shared.
    virtual Erro trocarSenha(const QString& antiga, const QString& nova);

protected:
    /// Starts an operation: its error list and row count are those of this operation only.
    void iniciarOperacao() {
        errosDoMotor_.clear();
        registrosAfetados_ = 0;
    }
    /// Records a failure as the error list's single entry and returns it.
    Erro falhar(const Erro& erro) {
        errosDoMotor_.assign(1, ErroDoMotor{erro.numero, erro.descricao, {}, 0});
        return erro;
    }

    std::vector<ErroDoMotor> errosDoMotor_;
    qint64 registrosAfetados_ = 0;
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
    /// Opens the file for this connection alone: fails with 3356 while anyone else has it open,
    /// and every other opening fails with 3045 until it is closed.
    bool exclusivo = false;
};

/// The lock file that tells that a database file is open: the file's name in upper case with
/// ".MDB" replaced by ".LDB" (".LDB" added to any other name), in the same folder. It exists
/// while anyone has the file open.
QString arquivoDeBloqueio(const QString& arquivo);

/// Opens an embedded database file, shared and read-write. A missing file fails with 3024, a
/// wrong password with 3031; the file is never created here. The file may be a front-end whose
/// linked tables are on ODBC servers: statements on them run on their server.
std::unique_ptr<Banco> abrirArquivo(const QString& arquivo, const QString& senha, Erro& erro,
                                    const OpcoesAbertura& opcoes = {});

/// Creates a new database file guarded by the password and runs the statements that define
/// it. Fails, touching nothing, when the file already exists.
Erro criarArquivo(const QString& arquivo, const QString& senha, const QStringList& definicoes);

/// A consistent copy of a database file over another: the engine's online backup reads the
/// source as one snapshot (even while another connection writes it) into a temporary file beside
/// the destination, which then takes the destination's place in one step. On failure the
/// destination is untouched and no temporary file is left.
Erro copiarArquivo(const QString& origem, const QString& destino);

/// The rows of a read-only statement with a current row, read a page at a time as the caller
/// moves forward: only the current page is held, so a result of any size reads in the memory of
/// one page. A result that fits in its first page is read whole when the cursor opens and holds
/// nothing open on the database. Going back to the first row of a longer one runs the statement
/// again; its count is known once the last row was read, and otherwise counted by running the
/// statement once more.
class Cursor {
public:
    static constexpr std::size_t kLinhasPorPagina = 512;

    virtual ~Cursor() = default;

    const QStringList& colunas() const { return colunas_; }
    /// Past the last row (also true of an empty result).
    bool Eof() const { return atual_ >= inicio_ + pagina_.size(); }
    /// Moves fail with 3021 on an empty result or past the end, or with the failure of the read
    /// they needed.
    Erro MoveFirst();
    Erro MoveLast();
    Erro MoveNext();
    /// How many rows the result has; the rows known so far when they cannot be counted.
    qint64 RecordCount();
    /// A value of the current row.
    QVariant valor(int coluna, Erro* erro = nullptr) const;

protected:
    /// Reads the first page; a subclass calls it once it can read.
    Erro iniciar();
    /// Appends up to maximo rows that follow those already read; fim when none follows.
    virtual Erro lerMais(std::vector<QVariantList>& linhas, std::size_t maximo, bool& fim) = 0;
    /// Starts again before the first row.
    virtual Erro reiniciar() = 0;
    /// Counts every row of the result (by running it again).
    virtual Erro contarTodas(qint64& total) = 0;

    QStringList colunas_;

private:
    /// Replaces the page with the next one; false (the page kept) when none follows.
    Erro avancarPagina(bool& avancou);

    std::vector<QVariantList> pagina_;
    std::size_t inicio_ = 0;  // position of the page's first row
    std::size_t atual_ = 0;
    bool fim_ = false;
    std::optional<qint64> total_;
};

/// A cursor over rows already in memory (what a server's batch answered).
class CursorDeResultado : public Cursor {
public:
    explicit CursorDeResultado(Resultado resultado);

protected:
    Erro lerMais(std::vector<QVariantList>& linhas, std::size_t maximo, bool& fim) override;
    Erro reiniciar() override;
    Erro contarTodas(qint64& total) override;

private:
    std::vector<QVariantList> linhas_;
    bool entregues_ = false;
};

/// An updatable set of rows of one table with a current row: end of file, fields by name and
/// position, moves, record count, absolute position, edit / add new / update / delete.
/// It is a keyset: opening it reads only the identities of its rows, in its order; the values are
/// read a page at a time around the current row, so they are as the table holds them when the
/// page is read, and a row another user deleted meanwhile answers 3167.
class Registros {
public:
    /// Past the last row (also true of an empty set, even after its last row was deleted).
    bool Eof() const {
        return ids_.empty() || (!excluido_ && atual_ >= static_cast<int>(ids_.size()));
    }
    /// Before the first row (also true of an empty set).
    bool Bof() const { return ids_.empty() || (!excluido_ && atual_ < 0); }
    int RecordCount() const { return static_cast<int>(ids_.size()); }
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
    /// Exact-match seek on the current index: the first row, in the index's order, whose key
    /// equals the values (numbers by value, texts ignoring case). The table's index finds it;
    /// only a text key that matches no row as written is looked for again with case ignored.
    Erro Seek(const QVariantList& chave);
    bool NoMatch() const { return semCorrespondencia_; }

    void Close() {
        ids_.clear();
        pagina_.clear();
    }

private:
    friend class Banco;
    enum class Modo { nenhum, editando, adicionando };

    Registros(Banco& banco, QString tabela) : banco_(banco), tabela_(std::move(tabela)) {}
    /// Reads the field names and the identities of the rows that the filter and order (the text
    /// after the table's name) select.
    Erro carregar(const QString& filtroEOrdem, const QVariantList& parametros);
    int posicaoDoCampo(const QString& nome) const;
    bool temAtual() const {
        return !excluido_ && atual_ >= 0 && atual_ < static_cast<int>(ids_.size());
    }
    Erro erroSemAtual() const;
    /// The values of the current row, reading its page when it is not at hand; null with the
    /// error when they cannot be read or the row is gone.
    const QVariantList* linhaAtual(Erro& erro) const;
    /// Reads the rows of the positions from inicio on into the page.
    Erro lerPagina(std::size_t inicio) const;
    /// The row with that identity joins the end of the set, when the table has it.
    Erro acrescentar(qint64 id);
    /// The current row leaves the set (and the page); the next move goes on from its place.
    void retirarAtual();
    /// Reads the current row again as the table now holds it (defaults, triggers).
    Erro relerAtual();
    /// Another connection deleted the current row: it leaves the set and the error says so.
    Erro perderAtual();
    /// The identity column's bare name (a linked table's key is also one of its fields).
    QString identidadeSemAspas() const;
    /// " ORDER BY" the index's columns, then the identity (equal keys keep the table's order).
    QString ordemDoIndice(const QStringList& colunas) const;
    /// The identities of the rows whose key matches, in the index's order.
    Erro idsDaChave(const QVariantList& chave, bool ignorarCaixa, std::vector<qint64>& ids);

    Banco& banco_;
    QString tabela_;
    QStringList campos_;  // without the identity column
    std::vector<qint64> ids_;
    // The page of values at hand: positions [inicioPagina_, inicioPagina_ + pagina_.size());
    // an empty entry is a row that is gone from the table.
    mutable std::vector<std::optional<QVariantList>> pagina_;
    mutable std::size_t inicioPagina_ = 0;
    int atual_ = 0;
    bool excluido_ = false;  // the current row was deleted; the next move leaves it
    Modo modo_ = Modo::nenhum;
    QVariantList rascunho_;
    std::vector<bool> alterados_;
    QStringList chaveIndice_;
    bool semCorrespondencia_ = true;
};

}  // namespace vvz::motor
