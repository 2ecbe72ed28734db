#pragma once
// The suite's data-access layer: one object that opens the suite's database and hides whether
// the data lies in the opened file (kind 0) or on a database server that the file's tables are
// linked to (kind 1, the file being a small front-end that every user works on a private copy
// of). It keeps the last error, treats failures the same way for every caller and writes the
// error log (TratamentoErro). Ending the program is never done here: it is a result that the
// executable acts on.

#include "base/Ambiente.h"
#include "base/Erro.h"
#include "data/DialetoSql.h"
#include "engine/Banco.h"

#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vvz {

/// The line break of every text the layer composes, as the suite's boxes and log show them.
inline const QString kCrLf = QStringLiteral("\r\n");
/// The table whose presence tells a suite database and whose link tells the engine kind.
inline const QString kTabelaConfig = QStringLiteral("TABELA_CONFIG");

/// How Est_Indice_Criar (and AddIndice) queue an index, by the names of its parameters;
/// designated initializers name what a call changes (`{.unico = true}`).
struct OpcoesCriacaoIndice {
    bool unico = false, primario = false;
    /// A failure to create it (but a busy database) counts as done and is noted "ignorado".
    bool ignorarErro = false;
};

/// The flags an index is compared by, by the names of Func_Tabela_tem_este_Indice's parameters.
struct FlagsIndice {
    bool primario = false, unico = false, ignorarNulos = false;
};

/// One item of the layer's queues: a pending schema operation, or a field/value pair of the
/// next insert or update.
struct Camada_BaseDados_Estrutura {
    qint32 TipoOperacao = 0;
    QString Tabela;
    QString Campo;
    QString Indice;
    QString TabelaDestino, CampoDestino, IndiceDestino;
    QString ValorPadrao;
    bool CampoTexto = false;
    bool Criado = false;
    bool Unico = false, Primario = false;
    QString CamposSeparadosPorVirgula;
    bool IgnorarErro = false;
    QString comCampo, comValor;

    // The item builders; every item starts not yet processed.
    static Camada_BaseDados_Estrutura AddTabela(qint32 newTipoOperacao, const QString& newTabela,
                                                const QString& newCamposSeparadosPorVirgula = {},
                                                const QString& newTabelaDestino = {},
                                                bool newIgnorarErro = false);
    static Camada_BaseDados_Estrutura AddCampo(qint32 newTipoOperacao, const QString& newTabela,
                                               const QString& newCampo,
                                               const QString& newCampoDestino = {},
                                               const QString& newValorPadrao = {},
                                               bool newCampoTexto = false,
                                               bool newIgnorarErro = false);
    static Camada_BaseDados_Estrutura AddIndice(qint32 newTipoOperacao, const QString& newTabela,
                                                const QString& newIndice,
                                                const QString& newCamposSeparadosPorVirgula = {},
                                                bool newUnico = false, bool newPrimario = false,
                                                const QString& newIndiceDestino = {},
                                                bool newIgnorarErro = false);
    /// The same with the flags by name; the positional form above is the suite's.
    static Camada_BaseDados_Estrutura AddIndice(qint32 newTipoOperacao, const QString& newTabela,
                                                const QString& newIndice,
                                                const QString& newCamposSeparadosPorVirgula,
                                                const OpcoesCriacaoIndice& newOpcoes,
                                                const QString& newIndiceDestino = {});
};

/// The operation codes of the three schema queues.
enum OperacaoTabela : qint32 { kTabelaCriar = 0, kTabelaDeletar = 1, kTabelaAlterarNome = 2 };
enum OperacaoCampo : qint32 {
    kCampoCriar = 0,
    kCampoDeletar = 1,
    kCampoAlterarNome = 2,
    kCampoAlterarValorPadrao = 3,
    kCampoAlterarTamanho = 4,
};
enum OperacaoIndice : qint32 { kIndiceCriar = 0, kIndiceDeletar = 1, kIndiceAlterarNome = 2 };

/// The three schema queues, in the order they are run.
enum FilaEstrutura { kFilaTabela, kFilaCampo, kFilaIndice };

/// A field definition ("NAME TYPE", Jet type words) in the server's types; none when the type
/// part is not one of the known words (an item with such a type fails instead of guessing).
std::optional<QString> fDefinicaoServidor(const QString& vCampo);
/// The identity of a queued item in the record of applied items: its queue, operation, table,
/// names and definition, and vOrdem, its place among equal items of the same queue.
QString fIdentidadeEstrutura(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem,
                             int vOrdem);
/// The server's batch that runs vComando (none: nothing) and records the item, in one transaction
/// that any failure rolls back whole.
QString fLoteDiarioServidor(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem,
                            int vOrdem, const QString& vComando);
/// The detail text of a queued operation, as error reports show it.
QString fDetalheEstrutura(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem);
/// The server's statements of a queued operation, in the order they run; the error when a name
/// is not a plain name or a field type is unknown.
Erro fComandosServidor(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem,
                       QStringList& vComandos);

/// What the server's catalogue says of the change that a queued operation (or one of its
/// statements) stands for: there, missing, or not something the catalogue can tell.
enum class EstadoEstrutura { emVigor, ausente, desconhecido };
/// Asks for the state of the whole operation rather than of one of its statements.
inline constexpr int kItemInteiro = -1;
/// A server failure of a queued operation's statement that only means that its change is
/// already in place: the number is one that the operation tolerates, and the catalogue does not
/// show the change missing (where it cannot tell, as for indexes and default-value constraints,
/// the number alone decides).
bool fErroToleradoServidor(FilaEstrutura vFila, qint32 vOperacao, long vNumero,
                           EstadoEstrutura vEstado);

/// What a routine that may end the program came to.
struct Conclusao {
    /// The failure, handed back unchanged when the caller handles its own failures.
    Erro erro;
    /// The operator has been told; the program must end now (the caller exits non-zero).
    bool encerrarPrograma = false;

    bool ok() const { return !erro && !encerrarPrograma; }
};

/// The answer of the error treatment.
enum RespostaErro : short {
    kRespostaNenhuma = 0,   ///< no decision (an engine kind the layer does not know)
    kRespostaCancelar = 2,  ///< reported (or silently accepted): the operation is abandoned
    kRespostaRepetir = 4,   ///< worth repeating
};

struct Tratamento {
    short resposta = kRespostaNenhuma;
    /// The server connection is lost: the operator has been told and the program must end.
    bool encerrarPrograma = false;
};

/// A repeat that the error treatment asks for is tried at most this often in all, this many
/// seconds apart.
inline constexpr int kTentativasRepeticao = 5;
inline constexpr double kPausaRepeticao = 0.5;

/// The engine kind of the opened database.
enum TipoBanco : qint32 { kTipoArquivo = 0, kTipoServidor = 1 };

/// The value kinds of a queued field/value pair: how EDITAR_CampoValor renders the value.
enum TipoValor : qint32 {
    kValorTexto = 0,
    kValorInteiro = 1,
    kValorDecimal = 2,
    kValorData = 3,
    kValorDataHora = 4,
    kValorBooleano = 5,
    kValorLiteral = 6,
};

/// What CONSULTA_Carregar hands back: an updatable set of one table's rows (editable reads) or
/// the rows of a read-only query, both with a current row. Both read as the caller moves (see
/// motor::Registros and motor::Cursor), so a large result costs no more memory than a page.
class Consulta {
public:
    explicit Consulta(std::unique_ptr<motor::Registros> registros);
    explicit Consulta(std::unique_ptr<motor::Cursor> cursor);
    explicit Consulta(motor::Resultado instantaneo);

    bool editavel() const { return registros_ != nullptr; }
    /// The updatable set (editable reads only; null otherwise).
    motor::Registros* registros() { return registros_.get(); }

    bool Eof() const;
    int RecordCount() const;
    Erro MoveFirst();
    Erro MoveLast();
    Erro MoveNext();
    int numeroCampos() const;
    QString nomeCampo(int indice) const;
    /// A field of the current row by name (case ignored); the error when there is none.
    QVariant campo(const QString& nome, Erro* erro = nullptr) const;
    QVariant campo(int indice, Erro* erro = nullptr) const;
    void Close();

    /// The set's name: the source it was loaded from, or on the server's read path the read
    /// query's name.
    QString nome;

private:
    std::unique_ptr<motor::Registros> registros_;
    std::unique_ptr<motor::Cursor> cursor_;
};

/// How BASE_Definir opens a database, by the names of its parameters; designated initializers
/// name what a call changes (`{.copiarSQLParaTemp = false}`), the rest keep these defaults.
struct OpcoesDefinicao {
    /// The caller handles the failure: it is handed back, neither reported nor fatal.
    bool rotinaQueChamaTemTratamentoErro = false;
    /// On a server front-end, the shared file is copied to the user's Temp folder and used there.
    bool copiarSQLParaTemp = true;
    /// The shared file's path and connection are already known (vBancoOriginal_Local).
    bool tenhoDadosBancoOriginal = false;
    bool trocarSenha = false;
    /// The local copy is used as it is, even when nobody holds it.
    bool sqlServerNaoExcluirTemporario = false;
    /// vLocal becomes the local copy's path.
    bool forcarUtilizacaoSQLServerLocal = false;
};

/// How Erro_Tratar treats the loaded failure, by the names of its parameters.
struct OpcoesTratamento {
    bool mostrarErro = true;
    /// Text added to the message after the failure's own.
    QString detalhe{};
    bool atualizacao = false;
    bool linkDuplicado = false;
    bool msgMovimentacao = true;
    /// The failing statement (never shown).
    QString sql{};
    /// A deadlock may be answered "repeat" (see fRepetivelAposImpasse).
    bool repetivel = true;
};

/// How COMANDO_Executar runs a command, by the names of its parameters; designated initializers
/// name what a call changes (`{.definirIdioma = false}`).
struct OpcoesComando {
    /// The caller handles the failure: it is handed back unchanged, neither treated nor repeated.
    bool rotinaQueChamaTemTratamentoErro = true;
    /// On a server, the command goes through the local engine instead of the pass-through batch.
    bool rodarComoAccess = false;
    /// The pass-through batch sets the session's language first.
    bool definirIdioma = true;
    /// Seconds.
    qint16 timeOut = 270;
};

class Camada_BaseDados {
public:
    explicit Camada_BaseDados(Ambiente& amb);
    ~Camada_BaseDados();
    Camada_BaseDados(const Camada_BaseDados&) = delete;
    Camada_BaseDados& operator=(const Camada_BaseDados&) = delete;

    // The public state, in the order the suite's modules know it.
    std::unique_ptr<motor::Banco> BancoDados;
    QString BancoDados_Local;
    QString BancoDados_Senha;
    qint32 RegistrosAfetados = 0;
    qint32 ErroNumero = 0;
    QString ErroDescricao;
    qint32 TipoBancoDados = kTipoArquivo;
    QString SQL_Servidor, SQL_User, SQL_Base, SQL_Password;
    QString cConsultaExecutar, cConsultaPadrao;
    std::vector<Camada_BaseDados_Estrutura> EstruturaTabela, EstruturaCampo, EstruturaIndice;
    std::vector<Camada_BaseDados_Estrutura> EditarCampoValor;
    QString CodigoFluxoTemp, CodigoMovTemp, CodigoMovBancariaTemp, CodigoChequeTemp,
        CodigoCreditoTemp, CodigoSenhaTemp, CodigoCupomTemp;
    qint32 MinhaUN = 1;
    QString MinhaMaquina;
    QString VersaoBase;
    QString VersaoCompletaBase;
    bool EmTransacao = false;
    QString vBancoOriginal_Conexao;

    /// Opens the database at vLocal with the connect fragment vSenha (";pwd=" + password) and
    /// sets the state. With vForcarUtilizacaoSQLServerLocal, vLocal becomes the local copy's
    /// path. When the caller does not handle failures, they are reported and the result asks
    /// for the program's end.
    Conclusao BASE_Definir(QString& vLocal, const QString& vSenha, const OpcoesDefinicao& vOpcoes);
    /// The same with the options in the order the suite's callers pass them.
    Conclusao BASE_Definir(QString& vLocal, const QString& vSenha,
                           bool vRotinaQueChamaTemTratamentoErro = false,
                           bool vCopiarSQLParaTemp = true, bool vTenhoDadosBancoOriginal = false,
                           bool vTrocarSenha = false, bool vSQLServerNaoExcluirTemporario = false,
                           bool vForcarUtilizacaoSQLServerLocal = false);
    /// Defines the database again (after its links changed), keeping the shared file's path
    /// and connection when they are known.
    Conclusao BASE_Refresh();
    /// Closes the database and empties the schema queues.
    void BASE_Liberar();

    qint32 Outros_Buscar_Dados_CFG();
    /// Outros_Buscar_Dados_CFG with its failure: the table there but unreadable.
    Erro lerDadosConfiguracao();
    QString Outros_BuscarNumeroMaquinas() const;
    static QString Outros_Arquivos_RetornaBanco(const QString& vLocalBanco);
    static bool Outros_Arquivos_ExisteDiretorio(QString vDiretorio);
    bool Outros_Arquivos_ExisteArquivo(const QString& vPath);
    void pExcluirArquivoLocal(const QString& vArquivo);
    /// Hands the database over to the external 6-to-7 converter; the program must then end
    /// (a failure to start it is shown and returns without that).
    Conclusao Atualizar_6x7(const QString& vBase);

    void Erro_Limpar();
    /// Loads the failure into ErroNumero and ErroDescricao (the server's own number and text
    /// when the failure is an ODBC call on a server) and clears the pending field/value pairs.
    /// The engine's error list is that of BancoDados's last failure.
    void Erro_Carregar(const Erro& vErro);
    /// The same with the error list of the connection that failed.
    void Erro_Carregar(const Erro& vErro, const std::vector<motor::ErroDoMotor>& vErrosMotor);
    /// Composes the message of the loaded failure and answers what to do. A deadlock on the
    /// server is answered "repeat", silently, only with vRepetivel: when the work that failed
    /// would not be undone whole by the server (see fRepetivelAposImpasse), or the caller repeats
    /// nothing, it is reported like any other failure.
    Tratamento Erro_Tratar(const QString& vRotinaErro, const OpcoesTratamento& vOpcoes);
    /// The same with the options in the order the suite's callers pass them.
    Tratamento Erro_Tratar(bool vMostrarErro, const QString& vRotinaErro,
                           const QString& vDetalhe = {}, bool vAtualizacao = false,
                           bool vLinkDuplicado = false, bool vMsgMovimentacao = true,
                           const QString& sSql = {}, bool vRepetivel = true);
    /// Runs the operation, which sends vSQL; when it fails, loads and treats the failure, and
    /// runs it again while the answer is "repeat" (a deadlock that undid all of vSQL, a lock the
    /// operator chose to retry), at most a few times in all, so that no command is dropped
    /// silently: when the repeats run out the last failure is reported. True when the operation
    /// succeeded.
    bool fExecutarRepetindo(const std::function<Erro()>& vOperacao, const QString& vSQL,
                            Tratamento& vTratamento, bool vMostrarErro, const QString& vRotinaErro,
                            const QString& vDetalhe = {}, bool vAtualizacao = false);
    /// Whether the statement (or batch) vSQL, chosen by the server as a deadlock victim, may be
    /// sent again: outside the caller's own transaction (EmTransacao: the server rolled back the
    /// whole transaction, and vSQL alone would redo only part of it) and when the server undid
    /// all of it (fDesfeitoPorInteiro).
    bool fRepetivelAposImpasse(const QString& vSQL) const;
    /// The engine's error list of the shared instance, on a server only: CR LF and
    /// "(number-description)" for each entry; "" otherwise.
    static QString Func_Get_Error_DAO();

    // The engine-specific pieces of SQL for this database's kind (DialetoSql.h).
    QString Con_Boolean(bool vTrue) const;
    QString Con_Not(const QString& vCampo) const;
    QString Con_IsNull(const QString& vExpressao, bool vNot = false) const;
    QString Con_IIf(const QString& vExpressao, const QString& vParteVerdadeira,
                    const QString& vParteFalsa, bool vNaoFinalizar = false) const;
    QString Con_DataHora(const QVariant& vExpressao,
                         const dialeto::OpcoesDataHora& vOpcoes = {}) const;
    /// The same with the options in the order the suite's callers pass them.
    QString Con_DataHora(const QVariant& vExpressao, bool vComHora, bool vComFormatacao,
                         bool vComApostrofe, bool vSoHora = false) const;
    QString Con_Data(QString vExpressao, QString vAlias = {}) const;
    QString Con_IsDate(const QString& vExpressao) const;
    QString Con_Valor(const QVariant& vValor, bool vDivisao = false) const;
    QString Con_Texto(const QString& vExpressao) const;
    QString Con_Inteiro(const QString& vExpressao) const;
    QString Con_Val(const QString& vExpressao) const;
    QString Con_ASC(const QString& vExpressao) const;
    QString Con_Trim(const QString& vExpressao) const;
    QString Con_Ucase(const QString& vExpressao) const;
    QString Con_Str(const QString& vExpressao) const;
    QString Con_Money(const QString& vExpressao) const;
    QString Con_CaracterEspecial(const QString& vExpressao) const;
    QString Con_Mid(const QString& vExpressao, const QString& vStart, const QString& vLength) const;
    QString Con_InStr(const QString& vExpressao, const QString& vProcurarPor,
                      qint16 vStart = 0) const;
    QString Con_IsNumeric(const QString& vExpressao, bool vNumerico = true) const;
    QString Con_DateDiff(qint32 vTipoDiferenca, const QString& vData1, const QString& vData2) const;
    QString Con_DateAdd(qint32 vTipoDiferenca, const QString& vData1, const QString& vData2) const;
    QString Con_Now() const;
    QString Con_Idioma() const;
    QString Con_Format(const QString& vExpressao, qint32 vTipoFormatacao) const;
    QString Con_FormatZero(const QString& vExpressao, qint16 vQtdZeros) const;
    QString Con_FormatCasasDecimais(const QString& vExpressao, qint16 vQtdCasas) const;
    QString Con_FormatTextoEmValor(const QString& vExpressao, bool vMonetario = false,
                                   qint16 vDivisor = 0) const;

    // The shared file and its local copy, kept by the definition; read-only for callers.
    const QString& BancoOriginalLocal() const { return vBancoOriginal_Local; }
    const QString& BancoCopiaConexao() const { return vBancoCopia_Conexao; }
    const QString& BancoCopiaLocal() const { return vBancoCopia_Local; }

    // Queries, commands and record editing (Camada_Consultas.cpp). Failures: with
    // vRotinaQueChamaTemTratamentoErro the routine hands its failure back unchanged; otherwise
    // the layer loads and treats it, repeating while the treatment answers "repeat".

    /// Loads rows from SQL text or a bare table name; none when no database is defined or on a
    /// treated failure (the failure, when the caller handles its own, in vErro).
    std::unique_ptr<Consulta> CONSULTA_Carregar(QString vSQL, Erro& vErro, bool vEdit = false,
                                                bool vRotinaQueChamaTemTratamentoErro = true,
                                                qint16 vTimeOut = 270);
    /// Runs a command and sets RegistrosAfetados. On the server's pass-through path vSQL becomes
    /// the whole batch sent.
    Erro COMANDO_Executar(QString& vSQL, const OpcoesComando& vOpcoes = {});
    /// The same with the options in the order the suite's callers pass them.
    Erro COMANDO_Executar(QString& vSQL, bool vRotinaQueChamaTemTratamentoErro,
                          bool vRodarComoAccess = false, bool vDefinirIdioma = true,
                          qint16 vTimeOut = 270);
    /// Makes sure the command query (vExecutar) or the read query exists and points at the
    /// server of TABELA_CONFIG.
    Erro CONSULTA_CriarConsultaPassagem(bool vExecutar);
    /// Deletes this program's stored pass-through queries; failures are ignored.
    void CONSULTA_Limpar();
    void CONSULTA_Refresh(Consulta& vRecordset, bool vNoAccess, bool vNoSQLServer);
    /// Finds by key; true when no record matches (also on a treated failure).
    bool CONSULTA_Seek(std::unique_ptr<Consulta>& vRecordset, const QString& vTabela,
                       const QString& vIndex, const QString& vCampos, const QString& vValores,
                       const QString& vFormato, Erro& vErro,
                       bool vRotinaQueChamaTemTratamentoErro = true);
    /// The declared size of a text field, or -1.
    qint32 CONSULTA_TamanhoCampo(const QString& vTabela, const QString& vCampo);

    /// Queues a field/value pair, the value rendered by its kind (TipoValor). A field name that
    /// is not a plain name, an unknown kind or a value that does not read as its kind is refused.
    Erro EDITAR_CampoValor(const QString& vCampo, const QVariant& vValor, qint32 vTipo);
    void EDITAR_Limpar();
    Erro EDITAR_Executar_INSERT(const QString& vTabela,
                                bool vRotinaQueChamaTemTratamentoErro = true,
                                bool vCopiandoRegistro = false,
                                bool bInsert_Key_Unidade_Negocio = false);
    Erro EDITAR_Executar_UPDATE(const QString& vTabela, const QString& vWhere,
                                bool vRotinaQueChamaTemTratamentoErro = true,
                                bool vRodarComoAccess = false, qint16 vTimeOut = 3);
    /// The UPDATE text of the queued pairs, run nothing; the pairs stay queued.
    QString Func_Get_SQL_EDITAR_Executar_UPDATE(const QString& vTabela, const QString& vWhere,
                                                bool vRotinaQueChamaTemTratamentoErro = true,
                                                bool vRodarComoAccess = false,
                                                qint16 vTimeOut = 3) const;

    /// Queues the current row's fields that the target table also has (kinds by the target
    /// table's field types); false on any failure, the pairs queued so far staying.
    bool EDITAR_CopiarRegistros(Consulta& RSTabelaOrigem, const QString& vRestricoes,
                                const QString& vNaoNulos, const QString& vTabelaRecebidaDireto);

    // The two-step numbering of the movement tables: a temporary negative code, then the final
    // one from the inserted row's identity and the business unit.
    QString Editar_Buscar_CodigoFluxo();
    QString Editar_Buscar_CodigoCupom();
    QString Editar_Buscar_CodigoMov();
    QString Editar_Buscar_CodigoSenha();
    QString Editar_Buscar_CodigoMovBancaria();
    QString Editar_Buscar_CodigoCheque();
    QString Editar_Buscar_CodigoCredito();
    void Editar_Trocar_CodigoFluxo();
    void Editar_Trocar_CodigoCupom();
    void Editar_Trocar_CodigoMov();
    void Editar_Trocar_CodigoSenha();
    void Editar_Trocar_CodigoMovBancaria();
    void Editar_Trocar_CodigoCheque();
    void Editar_Trocar_CodigoCredito();

    // Schema changes and schema queries (Camada_Estrutura.cpp).

    void Est_Tabela_Criar(const QString& vTabela, const QString& vCamposSeparadosPorVirgula,
                          bool vIgnorarErro = false);
    void Est_Tabela_Deletar(const QString& vTabela, bool vIgnorarErro = false);
    void Est_Tabela_AlterarNome(const QString& vTabela, const QString& vTabelaDestino,
                                bool vIgnorarErro = false);
    void Est_Campo_Criar(const QString& vTabela, const QString& vCampo, bool vIgnorarErro = false);
    void Est_Campo_Deletar(const QString& vTabela, const QString& vCampo,
                           bool vIgnorarErro = false);
    void Est_Campo_AlterarNome(const QString& vTabela, const QString& vCampoOrigem,
                               const QString& vCampoDestino, bool vIgnorarErro = false);
    void Est_Campo_AlterarValorPadrao(const QString& vTabela, const QString& vCampo,
                                      const QString& vValorPadrao, bool vCampoTexto,
                                      bool vIgnorarErro = false);
    void Est_Campo_AlterarTamanho(const QString& vTabela, const QString& vCampo, qint16 vTamanho,
                                  bool vIgnorarErro = false);
    void Est_Indice_Criar(const QString& vTabela, const QString& vCamposSeparadosPorVirgula,
                          const QString& vIndice, const OpcoesCriacaoIndice& vOpcoes = {});
    /// The same with the options in the order the suite's callers pass them.
    void Est_Indice_Criar(const QString& vTabela, const QString& vCamposSeparadosPorVirgula,
                          const QString& vIndice, bool vUnico, bool vPrimario,
                          bool vIgnorarErro = false);
    void Est_Indice_Deletar(const QString& vTabela, const QString& vIndice,
                            bool vIgnorarErro = false);
    void Est_Indice_AlterarNome(const QString& vTabela, const QString& vIndiceOrigem,
                                const QString& vIndiceDestino, bool vIgnorarErro = false);
    /// Runs the three queues in order (tables, fields, indexes) on a database file, or on the
    /// server as its own statements, then (server) refreshes the front-end's links. An item
    /// whose change is already in place is passed over; a busy database asks Retry/Cancel and a
    /// Retry resumes at the item that failed; items already done are never run again. A stop
    /// leaves the unfinished queues with Criado telling which items were done. False on a stop.
    /// With vSituacoes, one line per item reached: "feito", "tolerado" (already in place),
    /// "ignorado" (failed with IgnorarErro) or "erro", a TAB and the item's detail title and
    /// table; on the server a last line for the link refresh.
    bool ESTRUTURA_Executar(bool vMostrarErro = true, QStringList* vSituacoes = nullptr);
    /// Queues one line of a queue file: an Est_ routine's name, then its arguments in order,
    /// tab-separated, booleans as 0/1, the last (IgnorarErro) optional. Queues nothing on error.
    Erro fEnfileirarLinha(const QString& vLinha);
    /// The server definition of a field definition; "" when its type is unknown.
    QString Est_TrocarTipoCampo(const QString& vCampo) const;
    /// The Criado flag of the first queued item with that code, table and name (exact
    /// comparison); false when none matches.
    bool Est_Campo_Criado(qint32 vTipoOperacao, const QString& vTabela,
                          const QString& vCampo) const;
    bool Est_Indice_Criado(qint32 vTipoOperacao, const QString& vTabela,
                           const QString& vIndice) const;

    // Looked up in the engine's table definitions (linked tables answer as local ones); false
    // (or 0) with no database defined and on any failure.
    bool Existe_Tabela(const QString& vTabela);
    bool Existe_Campo(const QString& vTabela, const QString& vCampo);
    bool Existe_Indice(const QString& vTabela, const QString& vIndice);
    bool Existe_Indice_PrimarioExclusivo(const QString& vTabela, const QString& vIndice);

    // The index conformity check (Camada_Indices.cpp).

    /// True when the table has no index of that name (or no index at all, or is not there), or
    /// when that index's primary, unique and ignore-nulls flags are the wanted ones. Otherwise
    /// false, with the first difference appended to vDiferenca ("Primary: True <> False"). A
    /// failure to read the index is shown in a plain box and answers false, vDiferenca untouched.
    bool Func_Tabela_tem_este_Indice(const QString& vTabela, const QString& vIndice,
                                     QString& vDiferenca, const FlagsIndice& vFlags);
    /// The same with the flags in the order the suite's callers pass them.
    bool Func_Tabela_tem_este_Indice(const QString& vTabela, const QString& vIndice,
                                     QString& vDiferenca, bool vPrimario, bool vUnico,
                                     bool vIgnorarNulos);
    /// Drops every index whose queued creation wants other flags than the database's index has,
    /// each on a queue of its own, so the queued tables, fields and other indexes are neither run
    /// nor lost; the creation of a dropped index leaves the queue. sMSG_LOG gets one line per
    /// dropped index (CR LF between them), "" when none was.
    void Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar(QString& sMSG_LOG);
    qint32 Tipo_Campo_Tabela(const QString& vTabela, const QString& vCampo);
    qint32 Tamanho_Campo(const QString& vTabela, const QString& vCampo);

    // The front-end's links to the server's tables (Camada_Vinculos.cpp); nothing on a file.

    /// Links the server's table into the front-end under its own name, with the connect string
    /// of TABELA_CONFIG, the link keeping its password. Failures go to the caller.
    Erro Est_Tabela_Vincular(const QString& vTabela);
    /// Brings the front-end's links in step with the server: links whose server table is gone
    /// are deleted, the others read again, server tables without a link are linked; when any
    /// was added the front-end is copied over the shared file and defined again. A failure is
    /// reported and gives false.
    bool Est_Tabela_AtualizarVinculos();

    /// The identity of the row that the last insert of this layer added (0: none known).
    qint64 UltimaIdentidade() const { return ultimaIdentidade_; }

    Ambiente& ambiente() { return amb_; }

private:
    Conclusao definir(QString& vLocal, const QString& vSenha, OpcoesDefinicao o, int& passo);
    Conclusao falhaDefinir(const Erro& erro, int passo, const QString& vLocal);
    /// Whether a file may be written over whole: nobody else has it open. When somebody has,
    /// the operator is told so and the failure is the file's being in use (3356, the text told).
    Erro fConferirArquivoLivre(const QString& vArquivo);
    Conclusao pConferirSenhaBase(const QString& vLocal, const QString& vSenha);
    Erro copiarParaLocal(const QString& origem, const QString& destino, int& passo);
    void fecharBanco();

    Ambiente& amb_;
    QString vBancoOriginal_Local;
    QString vBancoCopia_Conexao;
    QString vBancoCopia_Local;
    std::vector<motor::ErroDoMotor> errosMotor_;  // the engine's error list of the last failure
    qint64 ultimaIdentidade_ = 0;

    struct FamiliaCodigo;
    QString buscarCodigo(QString Camada_BaseDados::*variavel);
    void trocarCodigo(const FamiliaCodigo& familia);
    Erro executarTexto(QString& vSQL, bool vRodarComoAccess, qint16 vTimeOut);
    /// Whether the item's change is already in place, as the catalogue shows it; the
    /// catalogue's failure when it could not be asked.
    Erro fEstruturaEmVigor(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem,
                           bool& vEmVigor);
    Erro fExisteTabelaNoArquivo(const QString& vTabela, bool& vExiste);
    Erro fExisteCampoNoArquivo(const QString& vTabela, const QString& vCampo, bool& vExiste);
    Erro fExecutarItemArquivo(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem);
    // One item of the schema queues: passed over when the record or the catalogue has it done,
    // else run on this database's kind; vSituacao says how it went when it did not fail
    // ("feito", "tolerado", "ignorado"). vOrdem is its place among equal items of its queue.
    Erro fAplicarItem(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem, int vOrdem,
                      const char*& vSituacao);
    Erro fExecutarItem(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem, int vOrdem,
                       const char*& vSituacao);
    Erro fExecutarItemServidor(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem,
                               int vOrdem, const char*& vSituacao);
    // The record of applied schema items (Camada_Diario.cpp).
    Erro fDiarioTem(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem, int vOrdem,
                    bool& vTem);
    Erro fDiarioAnotarArquivo(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem,
                              int vOrdem);
    void fDiarioAnotarEmVigor(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem,
                              int vOrdem);
    void fDiarioEsquecerIndice(const QString& vTabela, const QString& vIndice);
    /// The drop of a non-conforming index is the check's own, not a queued change: it is neither
    /// looked up in the record nor written to it.
    bool semDiario_ = false;
    EstadoEstrutura fEstadoNoServidor(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem,
                                      int vComando);
    Erro fLerServidor(const QString& vSQL, motor::Resultado& vResultado);
    bool fAtualizarVinculosDaEstrutura(QStringList* vSituacoes);
    std::vector<motor::ErroDoMotor> errosDoItem_;  // the engine's error list when an item failed
    // The index queue on a database file (Camada_Indices.cpp).
    Erro fExecutarIndiceArquivo(const Camada_BaseDados_Estrutura& vItem);
    Erro fCriarChavePrimaria(const QString& vTabela, const QString& vIndice,
                             const QStringList& vCampos);
    Erro fExcluirIndiceArquivo(const QString& vTabela, const QString& vIndice);
    Erro fExcluirIndicePrimario(const QString& vComando, motor::DefinicaoIndice& vExcluido);
    /// The index of that name of the table, none when the table has none of that name or is not
    /// there; the engine's failure otherwise.
    Erro fLerIndice(const QString& vTabela, const QString& vIndice,
                    std::optional<motor::DefinicaoIndice>& vIndiceLido);
};

/// The user's profile folder: USERPROFILE where set, else the home folder; "" when neither.
QString fPastaPerfil();
/// The folder of the per-user local copy of the front-end, chosen by the running program's
/// title and executable name, below the profile folder.
QString fPastaCopiaLocal(const QString& perfil, const QString& titulo, const QString& executavel);
/// The path lies in the folder or below it, compared by whole path components, case ignored.
bool fDentroDaPasta(const QString& caminho, const QString& pasta);
/// The database's major version from its version text: the whole number before the first "."
/// ("10.2" gives 10); 0 when it does not start with a digit, as the old engine read numbers.
int fVersaoMaior(const QString& versao);

/// Whether a deadlock anywhere in vSQL leaves nothing of it done, so that sending it again
/// cannot apply any part twice. A server in autocommit commits each statement of a batch on its
/// own and rolls back only the victim: so vSQL must be one statement (reads, inserts, updates or
/// deletes, with session settings such as "SET IDENTITY_INSERT t ON" around it), or have all it
/// changes in one transaction of its own, begun before and committed at its end. Anything else,
/// or in doubt (procedure calls, several statements, blocks), is not.
bool fDesfeitoPorInteiro(const QString& vSQL);
/// The batch of a read-only query on the server: the language line, the isolation line and the
/// caller's text, one per line.
QString fLoteConsultaServidor(const QString& vIdioma, const QString& vSQL);
/// The batch of a command on the server: the language line (when given), no row counts, the
/// caller's text and the row count of its last statement.
QString fLoteComandoServidor(const QString& vIdioma, const QString& vSQL);
/// An insert that gives the identity column its value: the identity-insert switch around it.
QString fInsertComIdentidade(const QString& vTabela, const QString& vInsert);
/// A movement row's temporary code: -(three drawn digits, minutes, seconds) then the machine.
/// vSorteio is 1 to 987.
QString fCodigoTemporario(int vSorteio, const QTime& vHora, const QString& vMaquina);
/// A movement row's final code: the two-digit business unit and the eight-digit identity; none
/// when it does not fit a signed 32-bit number.
std::optional<qint32> fCodigoFinal(qint32 vUnidade, qint64 vIdentidade);
/// A name that may stand in SQL text as a table or column name: letters, digits and "_" (not
/// starting with a digit), or any text in brackets without "]".
bool fNomeSqlValido(const QString& vNome);

/// The application's shared instance, kept by the current EstadoCamada; none until the
/// application sets one.
Camada_BaseDados* fCamadaCompartilhada();
void pDefinirCamadaCompartilhada(std::unique_ptr<Camada_BaseDados> camada);
/// Releases the shared instance, closing its database.
void pLiberarCamadaCompartilhada();

}  // namespace vvz
