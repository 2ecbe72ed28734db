#pragma once
// A database on an ODBC server, behind the same Banco interface as the files. Every failure of
// the server is runtime error 3146 ("ODBC--falha na chamada."); the engine error list holds the
// driver's whole list of diagnostics, each entry numbered in the server classes of
// vvz::motor::servidor (the table of states is in odbc.cpp and the README), so the first entry
// carries the class the layer acts on.

#include "Banco.h"

#include <QString>
#include <memory>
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

/// One "KEY=value" item of a connect string; `texto` is the item as written. Values may be
/// braced ("{a;b}", "}}" inside for a brace), so a ";" in them does not split.
struct ParConexao {
    QString chave;
    QString valor;
    QString texto;
};
std::vector<ParConexao> paresDaConexao(const QString& conexao);

}  // namespace vvz::motor
