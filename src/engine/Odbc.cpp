// ODBC servers through the driver manager (unixODBC here, the system's own on Windows). Texts
// cross the boundary as UTF-16 (SQLWCHAR), values always as bound parameters.

#include "Odbc.h"

#include <sql.h>
#include <sqlext.h>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <utility>

namespace vvz::motor {

namespace {

// wide and deWide reinterpret a QString's UTF-16 buffer as SQLWCHAR, which holds only when both
// have the same size; a build with wider SQLWCHAR stops here.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager speaks UTF-16");

// How each state reads in the server classes. A driver's own numbers mean nothing to the layer
// (PostgreSQL's driver numbers its own failures), so the state decides; SQL Server's numbers
// are the classes already and are kept (see classeDoErroOdbc).
struct ClasseDoEstado {
    const char* estado;
    long numero;
};
// Read by classeDoErroOdbc with the state compared case-insensitively; several states share one
// class, and a state not listed falls to kFalhaOdbc.
constexpr std::array kClasses{
    ClasseDoEstado{"23505", servidor::kChaveDuplicadaIndice},  // unique violation
    ClasseDoEstado{"23502", servidor::kValorNuloProibido},
    ClasseDoEstado{"23503", servidor::kViolaRestricao},   // foreign key
    ClasseDoEstado{"23514", servidor::kViolaRestricao},   // check
    ClasseDoEstado{"40001", servidor::kVitimaDeImpasse},  // serialization failure, deadlock
    ClasseDoEstado{"40P01", servidor::kVitimaDeImpasse},  // deadlock detected
    ClasseDoEstado{"HYT00", servidor::kTempoEsgotado},
    ClasseDoEstado{"HYT01", servidor::kTempoEsgotado},
    ClasseDoEstado{"57014", servidor::kTempoEsgotado},  // statement cancelled by its time-out
    ClasseDoEstado{"08001", servidor::kConexaoFalhou},  // unable to connect
    ClasseDoEstado{"08004", servidor::kConexaoFalhou},  // the server refused the connection
    ClasseDoEstado{"08003", servidor::kConexaoPerdida},
    ClasseDoEstado{"08006", servidor::kConexaoPerdida},
    ClasseDoEstado{"08007", servidor::kConexaoPerdida},
    ClasseDoEstado{"08S01", servidor::kConexaoPerdida},  // communication link failure
    ClasseDoEstado{"57P01", servidor::kConexaoPerdida},  // terminated by the administrator
    ClasseDoEstado{"57P02", servidor::kConexaoPerdida},
    ClasseDoEstado{"57P03", servidor::kConexaoPerdida},
    ClasseDoEstado{"42S02", servidor::kObjetoInvalido},
    ClasseDoEstado{"42P01", servidor::kObjetoInvalido},
    ClasseDoEstado{"42S22", servidor::kColunaInvalida},
    ClasseDoEstado{"42703", servidor::kColunaInvalida},
    ClasseDoEstado{"42601", servidor::kSintaxe},
    ClasseDoEstado{"22001", servidor::kTextoTruncado},
    ClasseDoEstado{"28000", servidor::kAcessoNegado},
    ClasseDoEstado{"28P01", servidor::kAcessoNegado},
    ClasseDoEstado{"53100", servidor::kBaseCheia},
};

constexpr int kBlocoTexto = 2048;  // characters read per SQLGetData call

// The pointer is into the QString's own buffer, so it is valid only while that string lives
// unchanged; callers keep the text in a named local across the ODBC call and pass SQL_NTS, since
// the buffer ends in a null.
const SQLWCHAR* wide(const QString& s) {
    return reinterpret_cast<const SQLWCHAR*>(s.utf16());
}

// caracteres counts UTF-16 units, not bytes: callers holding a byte length from SQLGetInfoW divide
// it by 2 first.
QString deWide(const SQLWCHAR* s, qsizetype caracteres) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), caracteres);
}

// SQL_NO_DATA is not success here, so callers test for it first wherever it is an expected end.
bool sucesso(SQLRETURN r) {
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

/// One ODBC handle of one type, freed once.
template <SQLSMALLINT Tipo>
class Alca {
public:
    Alca() = default;
    Alca(const Alca&) = delete;
    Alca& operator=(const Alca&) = delete;
    // The moved-from handle is left null, so only one destructor ever frees it; move assignment
    // swaps, handing the old handle to outra to free.
    Alca(Alca&& outra) noexcept : h_(std::exchange(outra.h_, nullptr)) {}
    Alca& operator=(Alca&& outra) noexcept {
        std::swap(h_, outra.h_);
        return *this;
    }
    ~Alca() {
        if (h_ != SQL_NULL_HANDLE) SQLFreeHandle(Tipo, h_);
    }
    // The parent is the environment for a connection handle and the connection for a statement
    // handle; the new handle is written into h_.
    SQLRETURN alocar(SQLHANDLE pai) { return SQLAllocHandle(Tipo, pai, &h_); }
    SQLHANDLE get() const { return h_; }

private:
    SQLHANDLE h_ = SQL_NULL_HANDLE;
};
using Ambiente = Alca<SQL_HANDLE_ENV>;
using ConexaoAlca = Alca<SQL_HANDLE_DBC>;
using Instrucao = Alca<SQL_HANDLE_STMT>;

/// Every diagnostic record of a handle, in order.
std::vector<ErroDoMotor> diagnosticos(SQLSMALLINT tipo, SQLHANDLE h, bool sqlServer) {
    std::vector<ErroDoMotor> lista;
    if (h == SQL_NULL_HANDLE) return lista;
    // Records are numbered from 1; the loop ends at the first call that does not succeed, which is
    // how running out of records shows.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR estado[6] = {};
        SQLINTEGER nativo = 0;
        std::vector<SQLWCHAR> texto(1024);
        SQLSMALLINT tamanho = 0;
        SQLRETURN r = SQLGetDiagRecW(tipo, h, i, estado, &nativo, texto.data(),
                                     static_cast<SQLSMALLINT>(texto.size()), &tamanho);
        // A message longer than the buffer comes truncated with its full length in tamanho: the
        // buffer grows to that plus the terminator and the same record is read again.
        if (r == SQL_SUCCESS_WITH_INFO && tamanho >= static_cast<SQLSMALLINT>(texto.size())) {
            texto.resize(static_cast<std::size_t>(tamanho) + 1);
            r = SQLGetDiagRecW(tipo, h, i, estado, &nativo, texto.data(),
                               static_cast<SQLSMALLINT>(texto.size()), &tamanho);
        }
        if (!sucesso(r)) break;
        ErroDoMotor e;
        // A SQLSTATE is always five characters; the array's sixth place is the terminator.
        e.estado = deWide(estado, 5);
        e.nativo = nativo;
        // The length is clamped to the buffer so a driver reporting more than it wrote cannot read
        // past it.
        e.descricao = deWide(texto.data(), std::min<qsizetype>(tamanho, texto.size() - 1));
        e.numero = classeDoErroOdbc(e.estado, e.nativo, sqlServer);
        lista.push_back(std::move(e));
    }
    return lista;
}

// The returned error is generic; the detail travels separately, in errosDoMotor_ or in abrirOdbc's
// list.
Erro erroFalhaOdbc() {
    return Erro{kFalhaOdbc, QStringLiteral("ODBC--falha na chamada.")};
}

/// The storage of bound parameters: it must outlive the execution.
struct Parametros {
    std::deque<QByteArray> dados;
    std::deque<SQL_TIMESTAMP_STRUCT> datas;
    std::vector<SQLLEN> indicadores;
};

SQLRETURN vincular(SQLHSTMT c, const QVariantList& valores, Parametros& p) {
    // Each value becomes parameter i + 1 by its Qt type; the first binding that fails ends the
    // loop and its return code goes back.
    p.indicadores.assign(static_cast<std::size_t>(valores.size()), 0);
    for (int i = 0; i < valores.size(); ++i) {
        const QVariant& v = valores[i];
        const auto n = static_cast<SQLUSMALLINT>(i + 1);
        SQLLEN* ind = &p.indicadores[static_cast<std::size_t>(i)];
        SQLRETURN r = SQL_SUCCESS;
        if (v.isNull()) {
            *ind = SQL_NULL_DATA;
            // A null is bound as wide text with no buffer and SQL_NULL_DATA as its indicator,
            // whatever the column's type.
            r = SQLBindParameter(c, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0,
                                 ind);
        } else {
            switch (v.typeId()) {
                case QMetaType::Bool: {
                    QByteArray& b = p.dados.emplace_back(1, v.toBool() ? '\1' : '\0');
                    *ind = 1;
                    r = SQLBindParameter(c, n, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, b.data(),
                                         1, ind);
                    break;
                }
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::Short:
                case QMetaType::UShort:
                case QMetaType::Long:
                case QMetaType::LongLong:
                case QMetaType::ULongLong: {
                    // Every integer kind travels as a signed 64-bit BIGINT.
                    const qint64 valor = v.toLongLong();
                    QByteArray& b = p.dados.emplace_back(reinterpret_cast<const char*>(&valor),
                                                         static_cast<qsizetype>(sizeof valor));
                    *ind = sizeof valor;
                    r = SQLBindParameter(c, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                         b.data(), 0, ind);
                    break;
                }
                case QMetaType::Double:
                case QMetaType::Float: {
                    const double valor = v.toDouble();
                    QByteArray& b = p.dados.emplace_back(reinterpret_cast<const char*>(&valor),
                                                         static_cast<qsizetype>(sizeof valor));
                    *ind = sizeof valor;
                    r = SQLBindParameter(c, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                         b.data(), 0, ind);
                    break;
                }
                case QMetaType::QByteArray: {
                    QByteArray& b = p.dados.emplace_back(v.toByteArray());
                    *ind = b.size();
                    // The declared size is at least 1 so an empty array still states a size; its
                    // indicator stays 0, giving an empty value rather than a null.
                    r = SQLBindParameter(c, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY,
                                         static_cast<SQLULEN>(std::max<qsizetype>(b.size(), 1)), 0,
                                         b.data(), b.size(), ind);
                    break;
                }
                case QMetaType::QDate:
                case QMetaType::QDateTime: {
                    // A QDate converts to a QDateTime at midnight; milliseconds are dropped
                    // (fraction 0), and 19 is the width of YYYY-MM-DD HH:MM:SS.
                    const QDateTime t = v.toDateTime();
                    SQL_TIMESTAMP_STRUCT& d = p.datas.emplace_back();
                    d.year = static_cast<SQLSMALLINT>(t.date().year());
                    d.month = static_cast<SQLUSMALLINT>(t.date().month());
                    d.day = static_cast<SQLUSMALLINT>(t.date().day());
                    d.hour = static_cast<SQLUSMALLINT>(t.time().hour());
                    d.minute = static_cast<SQLUSMALLINT>(t.time().minute());
                    d.second = static_cast<SQLUSMALLINT>(t.time().second());
                    d.fraction = 0;
                    *ind = sizeof d;
                    r = SQLBindParameter(c, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                         SQL_TYPE_TIMESTAMP, 19, 0, &d, 0, ind);
                    break;
                }
                default: {
                    // Any other type goes as its toString text; the indicator is in bytes (two per
                    // UTF-16 unit), the declared size in characters, at least 1.
                    const QString texto = v.toString();
                    QByteArray& b = p.dados.emplace_back(
                        reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
                    *ind = b.size();
                    r = SQLBindParameter(c, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                         static_cast<SQLULEN>(std::max<qsizetype>(texto.size(), 1)),
                                         0, b.data(), b.size(), ind);
                }
            }
        }
        if (!sucesso(r)) return r;
    }
    return SQL_SUCCESS;
}

// Maps a driver's SQL type and column size to the layer's field kind; character types and anything
// unlisted fall to the default. Example: VARCHAR of 255 is a text, of 256 or of unknown size 0 a
// memo.
int tipoDoCampo(SQLSMALLINT tipoSql, SQLULEN tamanho) {
    switch (tipoSql) {
        case SQL_BIT:
            return kTipoBooleano;
        case SQL_TINYINT:
            return kTipoByte;
        case SQL_SMALLINT:
            return kTipoInteiro;
        case SQL_INTEGER:
            return kTipoLongo;
        case SQL_BIGINT:
            return kTipoInteiroGrande;
        case SQL_REAL:
            return kTipoSimples;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return kTipoDuplo;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return kTipoDecimal;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATE:
        case SQL_TIMESTAMP:
            return kTipoData;
        case SQL_TYPE_TIME:
        case SQL_TIME:
            return kTipoHora;
        case SQL_GUID:
            return kTipoGuid;
        case SQL_BINARY:
        case SQL_VARBINARY:
            return kTipoBinario;
        case SQL_LONGVARBINARY:
            return kTipoBinarioLongo;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR:
            return kTipoMemorando;
        default:
            // Texts longer than the old engine's 255 characters were its memos.
            return tamanho > 255 || tamanho == 0 ? kTipoMemorando : kTipoTexto;
    }
}

// Bytes each kind takes; memos and long binaries answer 0, and any other kind keeps the driver's
// column size, capped so it fits a long.
long tamanhoDoTipo(int tipo, SQLULEN tamanhoSql) {
    switch (tipo) {
        case kTipoBooleano:
        case kTipoByte:
            return 1;
        case kTipoInteiro:
            return 2;
        case kTipoLongo:
        case kTipoSimples:
            return 4;
        case kTipoInteiroGrande:
        case kTipoDuplo:
        case kTipoMoeda:
        case kTipoData:
        case kTipoHora:
        case kTipoDataHora:
            return 8;
        case kTipoGuid:
            return 16;
        case kTipoMemorando:
        case kTipoBinarioLongo:
            return 0;
        default:
            return static_cast<long>(std::min<SQLULEN>(tamanhoSql, 0x7fffffff));
    }
}

class BancoOdbcImpl : public BancoOdbc {
public:
    // The server's name, identifier quote and search-pattern escape are read once here; a call
    // that fails leaves the member's default.
    BancoOdbcImpl(Ambiente ambiente, ConexaoAlca conexao)
        : ambiente_(std::move(ambiente)), conexao_(std::move(conexao)) {
        SQLWCHAR nome[256] = {};
        SQLSMALLINT tamanho = 0;
        // SQLGetInfoW takes and reports lengths in bytes, hence the halving to UTF-16 units.
        if (sucesso(SQLGetInfoW(conexao_.get(), SQL_DBMS_NAME, nome, sizeof nome, &tamanho)))
            servidor_ = deWide(nome, tamanho / 2);
        SQLWCHAR aspas[8] = {};
        if (sucesso(SQLGetInfoW(conexao_.get(), SQL_IDENTIFIER_QUOTE_CHAR, aspas, sizeof aspas,
                                &tamanho)))
            aspas_ = deWide(aspas, tamanho / 2).trimmed();
        // Only when the server's name says SQL Server does classeDoErroOdbc keep the driver's
        // native numbers.
        sqlServer_ = servidor_.contains(QStringLiteral("SQL Server"), Qt::CaseInsensitive);
        SQLWCHAR escape[8] = {};
        if (sucesso(SQLGetInfoW(conexao_.get(), SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof escape,
                                &tamanho)))
            escapePadrao_ = deWide(escape, tamanho / 2).left(1);
    }

    // A batch such as an UPDATE followed by a SELECT gives the SELECT's rows; when no result has
    // columns the answer is an empty Resultado with no error.
    Erro consultar(const QString& sql, const QVariantList& parametros,
                   Resultado& resultado) override {
        std::vector<Resultado> resultados;
        if (Erro e = consultarResultados(sql, parametros, resultados)) return e;
        // The rows are those of the first result that has columns.
        resultado = {};
        for (Resultado& r : resultados)
            if (!r.colunas.isEmpty()) {
                resultado = std::move(r);
                break;
            }
        return {};
    }

    Erro executar(const QString& sql, const QVariantList& parametros, qint64* novoId,
                  qint64* alteradas) override {
        std::vector<Resultado> resultados;
        if (novoId) *novoId = 0;  // ODBC has no portable identity of the new row
        if (Erro e = consultarResultados(sql, parametros, resultados)) {
            if (alteradas) *alteradas = 0;
            return e;
        }
        // Only counts of column-less results add up; unknown (-1) and zero counts are skipped.
        // Example: two updates of 3 and 2 rows give 5. On failure registrosAfetados_ is left as it
        // was.
        qint64 total = 0;
        for (const Resultado& r : resultados)
            if (r.colunas.isEmpty() && r.linhasAfetadas > 0) total += r.linhasAfetadas;
        registrosAfetados_ = total;
        if (alteradas) *alteradas = total;
        return {};
    }

    Erro consultarResultados(const QString& sql, const QVariantList& parametros,
                             std::vector<Resultado>& resultados) override {
        // A fresh statement handle per call, freed on every return by Instrucao's destructor.
        iniciarOperacao();
        resultados.clear();
        Instrucao c;
        if (!sucesso(c.alocar(conexao_.get()))) return falharCom(SQL_HANDLE_DBC, conexao_.get());
        // A limit of 0 leaves the driver's default in place.
        if (tempoLimite_ > 0)
            SQLSetStmtAttr(c.get(), SQL_ATTR_QUERY_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(tempoLimite_)), 0);
        // p lives to the end of this method, past execution and reading, as bound buffers must.
        Parametros p;
        if (!sucesso(vincular(c.get(), parametros, p))) return falharCom(SQL_HANDLE_STMT, c.get());
        const QString texto = sql;
        SQLRETURN r = SQLExecDirectW(c.get(), const_cast<SQLWCHAR*>(wide(texto)), SQL_NTS);
        // SQL_NO_DATA from execution is accepted, and recorded below as a result with no columns
        // and 0 rows affected.
        if (r != SQL_NO_DATA && !sucesso(r)) return falharCom(SQL_HANDLE_STMT, c.get());
        // Each result set or row count becomes one Resultado, in the server's order, until
        // SQLMoreResults answers SQL_NO_DATA; a failure returns with the results already read left
        // in resultados.
        for (;;) {
            Resultado resultado;
            if (r != SQL_NO_DATA) {
                if (Erro e = lerResultado(c.get(), resultado)) return e;
            } else {
                resultado.linhasAfetadas = 0;
            }
            resultados.push_back(std::move(resultado));
            r = SQLMoreResults(c.get());
            if (r == SQL_NO_DATA) break;
            if (!sucesso(r)) return falharCom(SQL_HANDLE_STMT, c.get());
        }
        return {};
    }

    // Negative seconds become 0, which sets no limit.
    void definirTempoLimite(int segundos) override { tempoLimite_ = std::max(segundos, 0); }
    int tempoLimite() const override { return tempoLimite_; }
    QString nomeDoServidor() const override { return servidor_; }

    // Each part between points is quoted and any quote inside it doubled. Example: with " as the
    // quote, dbo.Cli becomes "dbo"."Cli" and a"b becomes "a""b"; a point is always read as a
    // separator.
    QString citarNome(const QString& nome) const override {
        if (aspas_.isEmpty()) return nome;
        QStringList partes = nome.split(QLatin1Char('.'));
        for (QString& parte : partes) {
            parte.replace(aspas_, aspas_ + aspas_);
            parte = aspas_ + parte + aspas_;
        }
        return partes.join(QLatin1Char('.'));
    }

    QStringList colunasDoIndice(const QString& tabela, const QString& indice) override {
        iniciarOperacao();
        QStringList colunas;
        Instrucao c;
        if (!sucesso(c.alocar(conexao_.get()))) return colunas;
        const auto partes = separarEsquema(tabela);
        // Any failure here gives an empty list.
        if (!sucesso(SQLStatisticsW(c.get(), nullptr, 0, argumento(partes.first),
                                    comprimento(partes.first), argumento(partes.second),
                                    comprimento(partes.second), SQL_INDEX_ALL, SQL_QUICK)))
            return colunas;
        Resultado r;
        if (lerResultado(c.get(), r)) return colunas;
        // INDEX_NAME is column 6, ORDINAL_POSITION 8, COLUMN_NAME 9.
        std::vector<std::pair<int, QString>> ordem;
        for (const auto& l : r.linhas)
            if (l.value(5).toString().compare(indice, Qt::CaseInsensitive) == 0)
                ordem.emplace_back(l.value(7).toInt(), l.value(8).toString());
        // Pairs sort by ordinal position first, giving the key's columns in their defined order.
        std::sort(ordem.begin(), ordem.end());
        for (const auto& o : ordem) colunas << o.second;
        return colunas;
    }

    bool existeTabela(const QString& tabela) override { return tabela_(tabela).has_value(); }

    // Servers have no row identity common to every table: each table's primary key serves.
    QString colunaIdentidade() const override { return {}; }

    QString colunaIdentidadeDe(const QString& tabela) override {
        std::vector<Campo> lista;
        // campos also fails for an unknown table; its list supplies the column types checked
        // below.
        if (campos(tabela, lista)) return {};
        const auto exata = tabela_(tabela);
        Instrucao c;
        if (!exata || !sucesso(c.alocar(conexao_.get()))) return {};
        const auto partes = separarEsquema(exata->tabelaOrigem);
        // tabelaOrigem holds the server's exact spelling, which the key lookup needs.
        if (!sucesso(SQLPrimaryKeysW(c.get(), nullptr, 0, argumento(partes.first),
                                     comprimento(partes.first), argumento(partes.second),
                                     comprimento(partes.second))))
            return {};
        Resultado r;
        // COLUMN_NAME is column 4; a key of several columns does not identify by one value.
        if (lerResultado(c.get(), r) || r.linhas.size() != 1) return {};
        const QString coluna = r.linhas.front().value(3).toString();
        // The name must match the listed column exactly and be an integer kind. Example: a key of
        // one INTEGER id gives id quoted; a text key or a key of two columns gives "".
        for (const Campo& campo : lista)
            if (campo.nome == coluna &&
                (campo.tipo == kTipoLongo || campo.tipo == kTipoInteiro ||
                 campo.tipo == kTipoInteiroGrande || campo.tipo == kTipoByte))
                return citarNome(coluna);
        return {};
    }

    std::vector<DefinicaoTabela> tabelas() override {
        iniciarOperacao();
        std::vector<DefinicaoTabela> lista;
        Resultado r;
        if (listarTabelas(QString(), r)) return lista;
        // TABLE_SCHEM is column 2, TABLE_NAME column 3. The layer's own tables on the server
        // (the record of applied schema items) are none of the suite's.
        for (const auto& l : r.linhas) {
            const QString nome = l.value(2).toString();
            if (!nome.startsWith(QLatin1String("_vvz_"), Qt::CaseInsensitive))
                lista.push_back({nome, {}, {}, 0});
        }
        return lista;
    }

    std::optional<DefinicaoTabela> tabela(const QString& nome) override {
        iniciarOperacao();
        return tabela_(nome);
    }

    Erro campos(const QString& tabela, std::vector<Campo>& lista) override {
        iniciarOperacao();
        lista.clear();
        const auto exata = tabela_(tabela);
        // The exact name lets the column search below use the server's spelling and schema.
        if (!exata) return falhar(erroTabelaNaoEncontrada(tabela));
        Instrucao c;
        if (!sucesso(c.alocar(conexao_.get()))) return falharCom(SQL_HANDLE_DBC, conexao_.get());
        const auto partes = separarEsquema(exata->tabelaOrigem);
        // The schema and table arguments are search patterns, where "_" stands for any
        // character: the names go with their pattern characters escaped. (Asking the driver to
        // read them as identifiers instead would do for some drivers, but then the column cannot
        // be left out to mean "every column".) A driver without an escape character still
        // matches more; the rows of any other table are then left out here.
        const QString esquema = literalDePadrao(partes.first);
        const QString nome = literalDePadrao(partes.second);
        if (!sucesso(SQLColumnsW(c.get(), nullptr, 0, argumento(esquema), comprimento(esquema),
                                 argumento(nome), comprimento(nome), nullptr, 0)))
            return falharCom(SQL_HANDLE_STMT, c.get());
        Resultado r;
        if (Erro e = lerResultado(c.get(), r)) return e;
        // TABLE_SCHEM 2, TABLE_NAME 3, COLUMN_NAME 4, DATA_TYPE 5, COLUMN_SIZE 7, COLUMN_DEF 13,
        // ORDINAL_POSITION 17.
        std::vector<std::pair<int, Campo>> ordem;
        for (const auto& l : r.linhas) {
            // Exact comparisons are safe against the server's own spelling held in exata, and drop
            // the rows of tables a looser pattern also matched.
            if (l.value(2).toString() != partes.second ||
                (!partes.first.isEmpty() && l.value(1).toString() != partes.first))
                continue;
            const auto tipoSql = static_cast<SQLSMALLINT>(l.value(4).toInt());
            const auto tamanho = static_cast<SQLULEN>(l.value(6).toLongLong());
            Campo campo;
            campo.nome = l.value(3).toString();
            campo.tipo = tipoDoCampo(tipoSql, tamanho);
            campo.tamanho = tamanhoDoTipo(campo.tipo, tamanho);
            campo.padrao = l.value(12).toString();
            ordem.emplace_back(l.value(16).toInt(), std::move(campo));
        }
        // Stable, so columns with an equal ordinal keep the driver's order.
        std::stable_sort(ordem.begin(), ordem.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& o : ordem) lista.push_back(std::move(o.second));
        return {};
    }

private:
    // Fills errosDoMotor_ with the handle's diagnostics, at least one record even when the driver
    // gives none, and returns the generic error.
    Erro falharCom(SQLSMALLINT tipo, SQLHANDLE h) {
        errosDoMotor_ = diagnosticos(tipo, h, sqlServer_);
        if (errosDoMotor_.empty())
            errosDoMotor_.push_back({kFalhaOdbc, QStringLiteral("ODBC--falha na chamada."), {}, 0});
        // A driver may repeat the state of an earlier failure when the link drops ("The
        // connection is down" under a duplicate key's state); the connection's own word wins,
        // since a lost link ends the program and a duplicate key may be retried.
        SQLUINTEGER morta = SQL_CD_FALSE;
        // A driver that cannot answer the question keeps its own diagnostics' class.
        if (sucesso(
                SQLGetConnectAttr(conexao_.get(), SQL_ATTR_CONNECTION_DEAD, &morta, 0, nullptr)) &&
            morta == SQL_CD_TRUE)
            errosDoMotor_.front().numero = servidor::kConexaoPerdida;
        return erroFalhaOdbc();
    }

    // Splits at the last point. Example: a.b.c gives a.b and c; a name without a point gives a
    // null schema, which argumento turns into no argument.
    static std::pair<QString, QString> separarEsquema(const QString& nome) {
        const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
        if (ponto < 0) return {QString(), nome};
        return {nome.left(ponto), nome.mid(ponto + 1)};
    }
    // A null text goes as a null pointer with length 0; any other goes null-terminated (SQL_NTS).
    static SQLWCHAR* argumento(const QString& s) {
        return s.isNull() ? nullptr : const_cast<SQLWCHAR*>(wide(s));
    }
    static SQLSMALLINT comprimento(const QString& s) {
        return s.isNull() ? 0 : static_cast<SQLSMALLINT>(SQL_NTS);
    }

    /// A name as a search pattern that matches that name alone: "_" and "%" (and the escape
    /// character itself) behind the driver's escape character. Null stays null (no filter).
    QString literalDePadrao(const QString& nome) const {
        if (nome.isNull() || escapePadrao_.isEmpty()) return nome;
        QString r;
        r.reserve(nome.size() * 2);
        for (const QChar c : nome) {
            if (c == QLatin1Char('_') || c == QLatin1Char('%') || QString(c) == escapePadrao_)
                r += escapePadrao_;
            r += c;
        }
        return r;
    }

    /// The tables and views of the server (or only those of one schema).
    Erro listarTabelas(const QString& esquema, Resultado& r) {
        Instrucao c;
        if (!sucesso(c.alocar(conexao_.get()))) return falharCom(SQL_HANDLE_DBC, conexao_.get());
        const QString tipos = QStringLiteral("TABLE,VIEW");
        // % matches every table name, and the types limit the list to tables and views.
        const QString todas = QStringLiteral("%");
        if (!sucesso(SQLTablesW(c.get(), nullptr, 0, argumento(esquema), comprimento(esquema),
                                const_cast<SQLWCHAR*>(wide(todas)), SQL_NTS,
                                const_cast<SQLWCHAR*>(wide(tipos)), SQL_NTS)))
            return falharCom(SQL_HANDLE_STMT, c.get());
        return lerResultado(c.get(), r);
    }

    /// A table by name, case ignored, "schema.name" allowed; the definition's source is the
    /// exact name on the server.
    std::optional<DefinicaoTabela> tabela_(const QString& nome) {
        const auto partes = separarEsquema(nome);
        Resultado r;
        // An empty schema becomes a null one, so every schema is searched.
        if (listarTabelas(partes.first.isEmpty() ? QString() : partes.first, r)) return {};
        // The first row whose name matches, case ignored, wins, which with no schema given may be
        // in any schema.
        for (const auto& l : r.linhas) {
            const QString esquema = l.value(1).toString();
            const QString tabela = l.value(2).toString();
            if (tabela.compare(partes.second, Qt::CaseInsensitive) != 0) continue;
            if (!partes.first.isEmpty() && esquema.compare(partes.first, Qt::CaseInsensitive) != 0)
                continue;
            // With a schema asked the source is schema.table, else the bare name. Example:
            // dbo.clientes may give Clientes with source dbo.Clientes.
            return DefinicaoTabela{
                tabela,
                {},
                partes.first.isEmpty() ? tabela : esquema + QLatin1Char('.') + tabela,
                0};
        }
        return {};
    }

    Erro lerResultado(SQLHSTMT c, Resultado& resultado) {
        SQLSMALLINT colunas = 0;
        if (!sucesso(SQLNumResultCols(c, &colunas))) return falharCom(SQL_HANDLE_STMT, c);
        if (colunas == 0) {
            // -1 stays when the count is unknown or the call fails.
            SQLLEN linhas = -1;
            SQLRowCount(c, &linhas);
            resultado.linhasAfetadas = linhas;
            return {};
        }
        std::vector<SQLSMALLINT> tipos;
        for (SQLUSMALLINT i = 1; i <= colunas; ++i) {
            SQLWCHAR nome[256] = {};
            SQLSMALLINT tamanhoNome = 0, tipo = 0, decimais = 0, nulo = 0;
            SQLULEN tamanho = 0;
            if (!sucesso(SQLDescribeColW(c, i, nome, 256, &tamanhoNome, &tipo, &tamanho, &decimais,
                                         &nulo)))
                return falharCom(SQL_HANDLE_STMT, c);
            // The name buffer holds 256 units, so at most 255 are read back.
            resultado.colunas << deWide(nome, std::min<SQLSMALLINT>(tamanhoNome, 255));
            tipos.push_back(tipo);
        }
        for (;;) {
            const SQLRETURN r = SQLFetch(c);
            if (r == SQL_NO_DATA) break;
            if (!sucesso(r)) return falharCom(SQL_HANDLE_STMT, c);
            QVariantList linha;
            // Columns are read left to right within each row, the order in which many drivers
            // accept SQLGetData.
            for (SQLUSMALLINT i = 1; i <= colunas; ++i) {
                QVariant valor;
                if (Erro e = lerValor(c, i, tipos[i - 1], valor)) return e;
                linha << valor;
            }
            resultado.linhas.push_back(std::move(linha));
        }
        return {};
    }

    template <typename T>
    Erro lerFixo(SQLHSTMT c, SQLUSMALLINT coluna, SQLSMALLINT tipoC, T& valor, bool& nulo) {
        // One read into a fixed-size T; on a null the caller leaves valor untouched, an empty
        // QVariant.
        SQLLEN ind = 0;
        if (!sucesso(SQLGetData(c, coluna, tipoC, &valor, sizeof valor, &ind)))
            return falharCom(SQL_HANDLE_STMT, c);
        nulo = ind == SQL_NULL_DATA;
        return {};
    }

    Erro lerValor(SQLHSTMT c, SQLUSMALLINT coluna, SQLSMALLINT tipo, QVariant& valor) {
        bool nulo = false;
        switch (tipo) {
            case SQL_BIT: {
                unsigned char b = 0;
                if (Erro e = lerFixo(c, coluna, SQL_C_BIT, b, nulo)) return e;
                if (!nulo) valor = QVariant(b != 0);
                return {};
            }
            case SQL_TINYINT:
            case SQL_SMALLINT:
            case SQL_INTEGER:
            // Every integer type comes back as a qlonglong.
            case SQL_BIGINT: {
                SQLBIGINT n = 0;
                if (Erro e = lerFixo(c, coluna, SQL_C_SBIGINT, n, nulo)) return e;
                if (!nulo) valor = QVariant(static_cast<qlonglong>(n));
                return {};
            }
            case SQL_REAL:
            case SQL_FLOAT:
            case SQL_DOUBLE: {
                double d = 0;
                if (Erro e = lerFixo(c, coluna, SQL_C_DOUBLE, d, nulo)) return e;
                if (!nulo) valor = QVariant(d);
                return {};
            }
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIMESTAMP:
            case SQL_DATE:
            case SQL_TIMESTAMP: {
                SQL_TIMESTAMP_STRUCT t{};
                if (Erro e = lerFixo(c, coluna, SQL_C_TYPE_TIMESTAMP, t, nulo)) return e;
                // Fractions of a second are dropped.
                if (!nulo)
                    valor = QVariant(QDateTime(QDate(t.year, t.month, t.day),
                                               QTime(t.hour, t.minute, t.second)));
                return {};
            }
            case SQL_BINARY:
            case SQL_VARBINARY:
            case SQL_LONGVARBINARY:
                return lerLongo(c, coluna, false, valor);
            default:
                // Types not listed above, times among them, come back as text.
                if (Erro e = lerLongo(c, coluna, true, valor)) return e;
                // Exact numbers come as text from most drivers: give them back as numbers.
                if ((tipo == SQL_DECIMAL || tipo == SQL_NUMERIC) && !valor.isNull()) {
                    bool ok = false;
                    const QString texto = valor.toString();
                    // Example: "12" becomes the integer 12, "12.50" the double 12.5.
                    const qlonglong inteiro = texto.toLongLong(&ok);
                    valor = ok ? QVariant(inteiro) : QVariant(texto.toDouble());
                }
                return {};
        }
    }

    /// Texts and binary values of any length, read in pieces.
    Erro lerLongo(SQLHSTMT c, SQLUSMALLINT coluna, bool texto, QVariant& valor) {
        QByteArray bytes;
        // Room for kBlocoTexto UTF-16 units plus a two-byte terminator.
        std::vector<char> bloco(kBlocoTexto * 2 + 2);
        // The driver ends each text piece with a two-byte null that is not data; binary pieces
        // have none.
        const SQLLEN terminador = texto ? 2 : 0;
        for (;;) {
            SQLLEN ind = 0;
            // While more remains the call answers SQL_SUCCESS_WITH_INFO, and the last piece
            // SQL_SUCCESS.
            const SQLRETURN r = SQLGetData(c, coluna, texto ? SQL_C_WCHAR : SQL_C_BINARY,
                                           bloco.data(), static_cast<SQLLEN>(bloco.size()), &ind);
            if (r == SQL_NO_DATA) break;
            if (!sucesso(r)) return falharCom(SQL_HANDLE_STMT, c);
            if (ind == SQL_NULL_DATA) {
                valor = QVariant();
                return {};
            }
            const SQLLEN cabe = static_cast<SQLLEN>(bloco.size()) - terminador;
            // ind is what was left before this piece, or SQL_NO_TOTAL; only what fits is kept.
            // Example: 5000 characters (10000 bytes) come as 4096, 4096 and 1808 bytes.
            const SQLLEN lidos = (ind == SQL_NO_TOTAL || ind > cabe) ? cabe : ind;
            bytes.append(bloco.data(), lidos);
            if (r == SQL_SUCCESS) break;
        }
        if (texto)
            valor = QVariant(QString::fromUtf16(
                reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
        else
            valor = QVariant(bytes);
        return {};
    }

    // Members are destroyed in reverse order, so conexao_ goes before ambiente_, its parent.
    Ambiente ambiente_;
    ConexaoAlca conexao_;
    QString servidor_;
    QString aspas_ = QStringLiteral("\"");
    QString escapePadrao_;  // the driver's escape of "_" and "%" in search patterns; "" if none
    bool sqlServer_ = false;
    int tempoLimite_ = 0;
};

}  // namespace

// On SQL Server a non-zero native number is returned as it stands; otherwise the state is looked
// up in kClasses, and an unlisted state gives kFalhaOdbc.
long classeDoErroOdbc(const QString& estado, long nativo, bool servidorSqlServer) {
    if (servidorSqlServer && nativo != 0) return nativo;
    for (const ClasseDoEstado& c : kClasses)
        if (estado.compare(QLatin1String(c.estado), Qt::CaseInsensitive) == 0) return c.numero;
    return kFalhaOdbc;
}

namespace {

/// Every name one of the driver manager's listing calls gives (SQLDrivers, SQLDataSources).
template <typename Listar>
QStringList nomesListados(Listar listar) {
    QStringList nomes;
    // The first call asks for the first entry, each later one for the next; the loop ends when a
    // call no longer succeeds.
    SQLUSMALLINT direcao = SQL_FETCH_FIRST;
    for (;;) {
        std::array<SQLWCHAR, 512> nome{};
        // The second text, a description or attributes, is read and discarded.
        std::array<SQLWCHAR, 1024> resto{};
        SQLSMALLINT tamanhoNome = 0, tamanhoResto = 0;
        const SQLRETURN r =
            listar(direcao, nome.data(), static_cast<SQLSMALLINT>(nome.size()), &tamanhoNome,
                   resto.data(), static_cast<SQLSMALLINT>(resto.size()), &tamanhoResto);
        if (!sucesso(r)) break;
        // The reported length is clamped to the buffer, so at most 511 units of a name are kept.
        nomes << deWide(nome.data(),
                        std::clamp<qsizetype>(tamanhoNome, 0, qsizetype(nome.size()) - 1));
        direcao = SQL_FETCH_NEXT;
    }
    return nomes;
}

}  // namespace

RegistroOdbc registroOdbc() {
    RegistroOdbc registro;
    Ambiente ambiente;
    // An environment of its own, freed at return; any failure gives empty lists.
    if (!sucesso(ambiente.alocar(SQL_NULL_HANDLE)) ||
        !sucesso(SQLSetEnvAttr(ambiente.get(), SQL_ATTR_ODBC_VERSION,
                               reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
        return registro;
    SQLHENV env = ambiente.get();
    registro.drivers =
        nomesListados([env](SQLUSMALLINT d, SQLWCHAR* n, SQLSMALLINT tn, SQLSMALLINT* ln,
                            SQLWCHAR* r, SQLSMALLINT tr,
                            SQLSMALLINT* lr) { return SQLDriversW(env, d, n, tn, ln, r, tr, lr); });
    registro.fontes =
        nomesListados([env](SQLUSMALLINT d, SQLWCHAR* n, SQLSMALLINT tn, SQLSMALLINT* ln,
                            SQLWCHAR* r, SQLSMALLINT tr, SQLSMALLINT* lr) {
            return SQLDataSourcesW(env, d, n, tn, ln, r, tr, lr);
        });
    return registro;
}

std::unique_ptr<BancoOdbc> abrirOdbc(const QString& conexao, Erro& erro,
                                     std::vector<ErroDoMotor>* erros, int tempoLimiteConexao) {
    erro = {};
    // Nothing is loaded for a string the check refuses, and the driver manager gets the items
    // that were checked, never the stored text it might read otherwise.
    QString texto;
    // On refusal the list holds its one reason and no handle is allocated.
    if (std::optional<ErroDoMotor> recusa = recusaDaConexao(conexao, registroOdbc(), &texto)) {
        if (erros) erros->assign(1, std::move(*recusa));
        erro = erroFalhaOdbc();
        return nullptr;
    }
    Ambiente ambiente;
    ConexaoAlca alca;
    if (!sucesso(ambiente.alocar(SQL_NULL_HANDLE)) ||
        !sucesso(SQLSetEnvAttr(ambiente.get(), SQL_ATTR_ODBC_VERSION,
                               reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
        !sucesso(alca.alocar(ambiente.get()))) {
        erro = erroFalhaOdbc();
        if (erros) erros->assign(1, ErroDoMotor{kFalhaOdbc, erro.descricao, {}, 0});
        return nullptr;
    }
    // Set before connecting, since it bounds the login itself; its result is not checked.
    SQLSetConnectAttr(alca.get(), SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(tempoLimiteConexao)), 0);
    SQLWCHAR saida[1024];
    SQLSMALLINT tamanho = 0;
    // SQL_DRIVER_NOPROMPT: the driver shows no dialog, and a string lacking something the driver
    // needs fails instead.
    const SQLRETURN r = SQLDriverConnectW(alca.get(), nullptr, const_cast<SQLWCHAR*>(wide(texto)),
                                          SQL_NTS, saida, 1024, &tamanho, SQL_DRIVER_NOPROMPT);
    if (!sucesso(r)) {
        // The list says why; an unreachable or refusing server comes first as "connection
        // failed", the class the layer reads.
        if (erros) *erros = diagnosticos(SQL_HANDLE_DBC, alca.get(), false);
        erro = erroFalhaOdbc();
        return nullptr;
    }
    if (erros) erros->clear();
    // The handles move into the new object, which frees them when it goes.
    return std::make_unique<BancoOdbcImpl>(std::move(ambiente), std::move(alca));
}

}  // namespace vvz::motor
