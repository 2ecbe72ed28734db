#pragma once
// A database on an ODBC server, behind the same Banco interface as the files. Every failure of
// the server is runtime error 3146 ("ODBC--falha na chamada."); the engine error list holds the
// driver's whole list of diagnostics, each entry numbered in the server classes of
// vvz::motor::servidor (the table of states is in Odbc.cpp and the README), so the first entry
// carries the class the layer acts on.

#include "Banco.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace vvz::motor {

/// An open ODBC connection.
class BancoOdbc : public Banco {
public:
    /// Every result of a statement (or batch) that may return several, in order: row sets and
    /// the row counts of statements that return none.
    virtual Erro consultarResultados(const QString& sql, const QVariantList& parametros,
                                     std::vector<Resultado>& resultados) = 0;
    /// The query time-out of the statements that follow, in seconds; 0 waits for ever. A
    /// statement that runs longer fails with 3146, the list's first entry numbered 3234.
    virtual void definirTempoLimite(int segundos) = 0;
    virtual int tempoLimite() const = 0;
    /// The server's product name as the driver reports it ("PostgreSQL", "Microsoft SQL
    /// Server", "SQLite").
    virtual QString nomeDoServidor() const = 0;
    /// Quotes a table or column name for this server ("a.b" as a schema and a name).
    virtual QString citarNome(const QString& nome) const = 0;
};

/// Connects with an ODBC connect string ("ODBC;" in front is allowed and left out). A failure
/// is 3146 with the driver's diagnostics in `erros` (the engine error list of a connection that
/// could not be made), whose first entry is 3151 when the server could not be reached.
std::unique_ptr<BancoOdbc> abrirOdbc(const QString& conexao, Erro& erro,
                                     std::vector<ErroDoMotor>* erros = nullptr,
                                     int tempoLimiteConexao = 15);

/// The server-class number of one ODBC diagnostic: by its state, or the driver's own number
/// when the server is SQL Server (whose numbers already are the classes).
long classeDoErroOdbc(const QString& estado, long nativo, bool servidorSqlServer);

/// The connect string without its password ("PWD=" and "PASSWORD=" left out), for texts and
/// storage.
QString conexaoSemSenha(const QString& conexao);

/// One "KEY=value" item of a connect string, as the program's one reader of connect strings
/// finds it. Items end at ";" or a line break; a value may be braced ("{a;b}", "}}" inside for a
/// brace), and then runs to its closing brace (to the end of the text when there is none), so a
/// ";" in it does not split. A part without "=" (the "ODBC" in front of a link's string) is an
/// item without a value. The positions let a caller rewrite the text item by item.
struct ParConexao {
    QString chave;               ///< as written, white space around it dropped
    QString valor;               ///< braces and their escapes undone; an unbraced value trimmed
    QString texto;               ///< the item as written, without its separator
    qsizetype inicio = 0;        ///< where the item starts in the text
    qsizetype inicioValor = -1;  ///< where its value starts (after "=" and blanks); -1: no "="
    qsizetype fim = 0;           ///< one past the item's last character
    bool entreChaves = false;    ///< the value was braced
    /// Text other than blanks between the closing brace and the separator: the driver manager
    /// would read it as another item.
    bool sobraDepoisDasChaves = false;

    bool temValor() const { return inicioValor >= 0; }
};
std::vector<ParConexao> paresDaConexao(const QString& conexao);

/// What the driver manager has registered: the names of its drivers and of its data sources
/// (user and system).
struct RegistroOdbc {
    QStringList drivers;
    QStringList fontes;
};
/// Asked of the driver manager; reading its lists loads no driver.
RegistroOdbc registroOdbc();

/// Whether a connect string may reach the driver manager, judged on the items of the one reader
/// before anything is loaded. It may not when it names a driver by path or one that is not
/// registered, a data source that is not registered, has FILEDSN or SAVEFILE (or the driver
/// manager's attribute keys), repeats a key (any case) or has text after a braced value. A
/// refusal is the engine error list entry of a connection that could not be made
/// (servidor::kConexaoFalhou) with a Portuguese message naming the key. When it may, `canonica`
/// is what the driver manager is to be given: the same items written so that it cannot read
/// them otherwise (bare words and keyless items left out).
std::optional<ErroDoMotor> recusaDaConexao(const QString& conexao, const RegistroOdbc& registro,
                                           QString* canonica = nullptr);
/// The same against the driver manager's lists, as the layer's failure (the refusal's number and
/// message); no error when the string may connect.
Erro conferirConexao(const QString& conexao);

}  // namespace vvz::motor
