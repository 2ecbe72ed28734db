// The ODBC engine: the serverless SQLite3 driver on a file in a temporary folder, and a real
// PostgreSQL server that the test set-up starts on loopback (scripts/postgres-teste.sh).

#include "Marca.h"
#include "ServidorPostgres.h"
#include "engine/Odbc.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

using namespace vvz;
using namespace vvz::motor;

namespace {

// Joins an Erro's number and description for failure messages.
std::string texto(const Erro& e) {
    return QStringLiteral("%1 %2").arg(e.numero).arg(e.descricao).toStdString();
}

/// The first entry of the engine error list, as "number state" for readable failures.
std::string primeiro(const Banco& b) {
    // Guards the front() below; an empty list is shown as a marker text instead.
    if (b.errosDoMotor().empty()) return "(lista vazia)";
    const ErroDoMotor& e = b.errosDoMotor().front();
    // The two-argument arg() fills %2 with the state and %3 with the description in one pass.
    return QStringLiteral("%1 %2 %3").arg(e.numero).arg(e.estado, e.descricao).toStdString();
}

}  // namespace

// classeDoErroOdbc takes a SQLSTATE, the driver's native number and whether the server is SQL
// Server, and returns an error class. For PostgreSQL the native 7 is ignored and the state
// decides. For SQL Server a 23000 returns the server's own number 2627, and 01000 with 5701
// returns 5701. A state with no class returns kFalhaOdbc. The lower-case "hyt00" with sqlServer
// false still maps to a time-out, so states are matched regardless of case.
TEST(Odbc, StatesMapToServerClasses) {
    const struct {
        const char* estado;
        long nativo;
        bool sqlServer;
        long classe;
    } casos[] = {
        {"23505", 7, false, servidor::kChaveDuplicadaIndice},  // PostgreSQL numbers its own
        {"40P01", 7, false, servidor::kVitimaDeImpasse},
        {"40001", 1205, true, servidor::kVitimaDeImpasse},
        {"57014", 7, false, servidor::kTempoEsgotado},
        {"HYT00", 0, true, servidor::kTempoEsgotado},  // SQL Server's time-out has no number
        {"08S01", 10054, true, servidor::kConexaoPerdida},
        {"08S01", 35, false, servidor::kConexaoPerdida},
        {"57P01", 7, false, servidor::kConexaoPerdida},
        {"08001", 101, false, servidor::kConexaoFalhou},
        {"23000", 2627, true, servidor::kChavePrimariaDuplicada},  // the server's own number
        {"42S02", 208, true, servidor::kObjetoInvalido},
        {"42P01", 7, false, servidor::kObjetoInvalido},
        {"01000", 5701, true, 5701},
        {"XX000", 7, false, kFalhaOdbc},  // no class: the ODBC failure itself
        {"hyt00", 0, false, servidor::kTempoEsgotado},
    };
    for (const auto& c : casos)
        EXPECT_EQ(classeDoErroOdbc(QString::fromLatin1(c.estado), c.nativo, c.sqlServer), c.classe)
            << c.estado << " " << c.nativo;
}

// conexaoSemSenha removes PWD and Password items whatever their case. It also drops empty items,
// such as ";;" and a trailing ";". A braced value may hold ";" and a doubled "}}", and is removed
// whole. A brace at the start of a key is not a braced value, so "{unclosed=1" is kept as an
// ordinary item.
TEST(Odbc, ConnectStringItemsAndPassword) {
    const struct {
        const char* conexao;
        const char* semSenha;
    } casos[] = {
        {"DRIVER={PostgreSQL Unicode};SERVER=h;UID=u;PWD=x;DATABASE=d",
         "DRIVER={PostgreSQL Unicode};SERVER=h;UID=u;DATABASE=d"},
        {"ODBC;DSN=a;pwd={x;y}}z};UID=u", "ODBC;DSN=a;UID=u"},  // braced value with ; and }
        {"Password=p;Server=s", "Server=s"},
        {"DSN=a;;UID=u;", "DSN=a;UID=u"},
        {"PWD=", ""},
        {"", ""},
        {"{unclosed=1;PWD=2", "{unclosed=1"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(conexaoSemSenha(QString::fromLatin1(c.conexao)).toStdString(), c.semSenha)
            << c.conexao;
    // In a braced value "}}" reads as one "}", giving "A;B}". Values are trimmed, " h " becoming
    // "h". An item without "=" still yields a pair, keyed X.
    const auto pares = paresDaConexao(QStringLiteral("DRIVER={A;B}}};SERVER= h ;X"));
    ASSERT_EQ(pares.size(), 3u);
    EXPECT_EQ(pares[0].valor.toStdString(), "A;B}");
    EXPECT_EQ(pares[1].chave.toStdString(), "SERVER");
    EXPECT_EQ(pares[1].valor.toStdString(), "h");
    EXPECT_EQ(pares[2].chave.toStdString(), "X");
}

// recusaDaConexao checks a connect string against the registered drivers and data sources. It
// returns a refusal, or nothing when accepted, and writes the string to pass on into entregue. An
// accepted string loses a leading "ODBC;", empty items and items with an empty key; its values are
// trimmed, and the braces around a registered driver name are dropped. Names are matched
// regardless of case, as LOJA against Loja shows.
TEST(Odbc, OnlyRegisteredNamesAndOneOfEachKeyReachTheDriverManager) {
    RegistroOdbc registro;
    registro.drivers = {QStringLiteral("PostgreSQL Unicode"), QStringLiteral("SQLite3")};
    registro.fontes = {QStringLiteral("Loja")};
    const struct {
        const char* conexao;
        const char* entregue;  // what the driver manager gets; null: refused
        const char* chave;     // the key the refusal names
    } casos[] = {
        {"ODBC;DRIVER={PostgreSQL Unicode};SERVER=h;PWD={a;b}}c}",
         "DRIVER=PostgreSQL Unicode;SERVER=h;PWD={a;b}}c}", nullptr},
        {"dsn=LOJA;;UID= u ;=x", "dsn=LOJA;UID=u", nullptr},  // names in any case, as it reads
        {"DRIVER=sqlite3;Database=/srv/a.db", "DRIVER=sqlite3;Database=/srv/a.db", nullptr},
        {"SERVER={ x};X=a}b;Y={{z}", "SERVER={ x};X=a}b;Y={{z}", nullptr},
        // The driver manager keeps the last of a repeated key; the layer would read the first.
        {"DRIVER={PostgreSQL Unicode};UID=a;uid=b", nullptr, "uid"},
        {"DRIVER=C:\\drivers\\x.dll", nullptr, "DRIVER"},
        {"DRIVER={PostgreSQL Unicode}x;SERVER=h", nullptr, "DRIVER"},
        {"DRIVER=Outro", nullptr, "DRIVER"},
        {"DSN=Outra", nullptr, "DSN"},
        {"DSN=Loja;savefile=a.dsn", nullptr, "savefile"},
    };
    // Accepted cases check the string passed on and skip the refusal checks; refused ones must
    // carry kConexaoFalhou and name the offending key as written, such as "uid" and not "UID".
    for (const auto& c : casos) {
        QString entregue;
        const auto recusa = recusaDaConexao(QString::fromLatin1(c.conexao), registro, &entregue);
        if (c.entregue) {
            EXPECT_FALSE(recusa) << c.conexao << ": " << recusa->descricao.toStdString();
            EXPECT_EQ(entregue.toStdString(), c.entregue) << c.conexao;
            continue;
        }
        ASSERT_TRUE(recusa) << c.conexao;
        EXPECT_EQ(recusa->numero, servidor::kConexaoFalhou);
        EXPECT_TRUE(recusa->descricao.contains(QString::fromLatin1(c.chave)))
            << c.conexao << ": " << recusa->descricao.toStdString();
    }
}

// Each string here must fail inside abrirOdbc with kFalhaOdbc. As the failure message says, a true
// marca.deixada() means the library was loaded by that string.
TEST(Odbc, AConnectStringIsRefusedBeforeAnyLibraryLoads) {
    teste::Marca marca;
    const QString lib = teste::Marca::biblioteca();
    // A file data source that names the library: the driver manager would load it.
    const QString dsn = marca.pasta() + QStringLiteral("/fonte.dsn");
    {
        // The inner scope closes the file, so its contents are written before any case reads it.
        QFile f(dsn);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[ODBC]\nDRIVER=%1\n").arg(lib).toUtf8());
    }
    // These are the ways a string could lead the driver manager to the library: a driver path, a
    // repeated key in another case, text glued after a closing brace, a file data source, a save
    // file, or an unregistered name. A null key marks the last case.
    const struct {
        QString conexao;
        const char* chave;  // named by the refusal; null: failed by the driver manager
    } casos[] = {
        {QStringLiteral("DRIVER=") + lib, "DRIVER"},
        {QStringLiteral("ODBC;SERVER=x;driver={%1}").arg(lib), "driver"},
        {QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=x;Driver=") + lib, "Driver"},
        // The driver manager reads text after a closing brace as another item.
        {QStringLiteral("SERVER={x}DRIVER=") + lib, "SERVER"},
        {QStringLiteral("FILEDSN=") + dsn, "FILEDSN"},
        {QStringLiteral("DRIVER={PostgreSQL Unicode};SAVEFILE=") + dsn, "SAVEFILE"},
        {QStringLiteral("DSN=") + lib, "DSN"},
        {QStringLiteral("DSN=Nao Registrada;UID=u"), "DSN"},
        {QStringLiteral("DRIVER=vvz_marca"), "DRIVER"},  // not registered: a library name
        {QStringLiteral("DRIVER={PostgreSQL Unicode};DMConnAttr=[105]=\\%1").arg(dsn),
         "DMConnAttr"},
        {QStringLiteral("SERVER={;DRIVER=%1;}").arg(lib), nullptr},  // a braced value, no driver
    };
    // The mark is checked for every case, including the last, whose string passes the layer and
    // fails in the driver manager itself.
    for (const auto& c : casos) {
        Erro erro;
        std::vector<ErroDoMotor> erros;
        auto banco = abrirOdbc(c.conexao, erro, &erros);
        EXPECT_FALSE(banco) << c.conexao.toStdString();
        EXPECT_EQ(erro.numero, kFalhaOdbc);
        EXPECT_FALSE(marca.deixada()) << "loaded by " << c.conexao.toStdString();
        // Only refused cases have a message to check; the driver manager's own failure is checked
        // just for the error number and the mark.
        if (!c.chave) continue;
        ASSERT_FALSE(erros.empty()) << c.conexao.toStdString();
        EXPECT_EQ(erros.front().numero, servidor::kConexaoFalhou) << c.conexao.toStdString();
        // A refusal is told apart from a driver failure by its opening words and by its number,
        // kConexaoFalhou.
        EXPECT_TRUE(
            erros.front().descricao.startsWith(QStringLiteral("A conexão ODBC foi recusada")))
            << erros.front().descricao.toStdString();
        EXPECT_TRUE(erros.front().descricao.contains(QString::fromLatin1(c.chave)))
            << erros.front().descricao.toStdString();
    }
}

// Runs the SQLite3 ODBC driver on a temporary file. A kFalhaOdbc at opening is taken as the driver
// being absent, so the test is skipped; any other failure stops it at the ASSERT.
TEST(Odbc, ServerlessDriverRoundTripsValuesAndCountsRows) {
    QTemporaryDir dir;
    Erro erro;
    auto banco = abrirOdbc(
        QStringLiteral("ODBC;DRIVER=SQLite3;Database=%1").arg(dir.filePath(QStringLiteral("a.db"))),
        erro);
    if (!banco && erro.numero == kFalhaOdbc)
        GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
    ASSERT_TRUE(banco) << texto(erro);
    EXPECT_EQ(banco->nomeDoServidor().toStdString(), "SQLite");
    ASSERT_FALSE(banco->executar(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, nome "
                                                "VARCHAR(40), valor DOUBLE, dados BLOB)"),
                                 {}));
    // 5000 characters, more than one read of a text takes, so the value must be put together from
    // several reads.
    const QString longo = QString(5000, QChar(u'ç'));  // longer than one read of a text
    // The explicit size 3 keeps the zero byte inside the value rather than ending it.
    const QByteArray bytes("\x00\x01\xff", 3);
    qint64 alteradas = -1;
    // Two rows go in one statement; the second holds NULLs. The third argument, left null here,
    // would receive the row's identity; the fourth receives the count of rows changed.
    ASSERT_FALSE(
        banco->executar(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?), (?, ?, ?, ?)"),
                        {1, QStringLiteral("Ação"), 2.5, bytes, 2, longo, QVariant(), QVariant()},
                        nullptr, &alteradas))
        << primeiro(*banco);
    EXPECT_EQ(alteradas, 2);
    EXPECT_EQ(banco->registrosAfetados(), 2);
    Resultado r;
    ASSERT_FALSE(
        banco->consultar(QStringLiteral("SELECT nome, valor, dados FROM t WHERE id = ?"), {1}, r));
    ASSERT_EQ(r.linhas.size(), 1u);
    EXPECT_EQ(r.linhas[0][0].toString(), QStringLiteral("Ação"));
    EXPECT_DOUBLE_EQ(r.linhas[0][1].toDouble(), 2.5);
    EXPECT_EQ(r.linhas[0][2].toByteArray(), bytes);
    // Row 2: the long text must come back whole, and its NULL value as null.
    ASSERT_FALSE(banco->consultar(QStringLiteral("SELECT nome, valor FROM t WHERE id = 2"), {}, r));
    EXPECT_EQ(r.linhas[0][0].toString(), longo);
    EXPECT_TRUE(r.linhas[0][1].isNull());
    // A statement that touches nothing counts none; a failure counts none and says why.
    ASSERT_FALSE(banco->executar(QStringLiteral("UPDATE t SET valor = 1 WHERE id = 99"), {}));
    EXPECT_EQ(banco->registrosAfetados(), 0);
    // Inserting into a missing table fails with kFalhaOdbc, fills the engine error list and resets
    // the count to 0.
    EXPECT_EQ(banco->executar(QStringLiteral("INSERT INTO nada VALUES (1)"), {}).numero,
              kFalhaOdbc);
    EXPECT_FALSE(banco->errosDoMotor().empty());
    EXPECT_EQ(banco->registrosAfetados(), 0);
    // The table was created as "t" and is asked for as "T". The VARCHAR(40) column nome comes back
    // as text of size 40.
    std::vector<Campo> campos;
    ASSERT_FALSE(banco->campos(QStringLiteral("T"), campos)) << primeiro(*banco);
    ASSERT_EQ(campos.size(), 4u);
    EXPECT_EQ(campos[1].nome.toStdString(), "nome");
    EXPECT_EQ(campos[1].tipo, kTipoTexto);
    EXPECT_EQ(campos[1].tamanho, 40);
}

// Nothing listens on port 1 of loopback, so the attempt must fail. The first engine error must be
// a failed connection, not some later consequence.
TEST(Odbc, UnreachableServerIsConnectionFailedFirst) {
    Erro erro;
    std::vector<ErroDoMotor> erros;
    // Port 1 on loopback: nobody listens there.
    auto banco = abrirOdbc(QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=1;"
                                          "DATABASE=x;UID=x;PWD=segredo"),
                           erro, &erros);
    ASSERT_FALSE(banco);
    EXPECT_EQ(erro.numero, kFalhaOdbc);
    ASSERT_FALSE(erros.empty());
    // IM002 is the driver manager's answer when the driver is not found, so the test is skipped
    // rather than failed.
    if (erros.front().estado == QStringLiteral("IM002"))
        GTEST_SKIP() << "the PostgreSQL ODBC driver (odbc-postgresql) is not installed";
    EXPECT_EQ(erros.front().numero, servidor::kConexaoFalhou) << erros.front().estado.toStdString();
    // The password given in the string must not appear in any error text.
    for (const ErroDoMotor& e : erros)
        EXPECT_FALSE(e.descricao.contains(QStringLiteral("segredo")));
}

// Each test gets its own table, named t_ plus the lower-cased test name, so tests never share
// rows. It is dropped first in case an earlier run left it, then refilled with ids 1 to 3. When no
// server is configured, the test fails under continuous integration and is skipped elsewhere.
class Postgres : public ::testing::Test {
protected:
    void SetUp() override {
        const auto c = teste::conexaoPostgres();
        if (!c) {
            if (teste::emIntegracaoContinua()) FAIL() << teste::kSemPostgres;
            GTEST_SKIP() << teste::kSemPostgres;
        }
        conexao = *c;
        a = conectar();
        ASSERT_TRUE(a);
        const QString nome = QStringLiteral("t_%1").arg(
            QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name())
                .toLower());
        tabela = nome;
        ASSERT_FALSE(a->executar(QStringLiteral("DROP TABLE IF EXISTS %1").arg(tabela), {}));
        ASSERT_FALSE(
            a->executar(QStringLiteral("CREATE TABLE %1 (id integer PRIMARY KEY, nome varchar(30))")
                            .arg(tabela),
                        {}))
            << primeiro(*a);
        ASSERT_FALSE(a->executar(
            QStringLiteral("INSERT INTO %1 VALUES (1, 'um'), (2, 'dois'), (3, 'três')").arg(tabela),
            {}));
    }
    // Opens another connection with the same string. It uses EXPECT, not ASSERT, because it
    // returns a value; the callers assert on the pointer.
    std::unique_ptr<BancoOdbc> conectar() {
        Erro erro;
        std::vector<ErroDoMotor> erros;
        auto b = abrirOdbc(conexao, erro, &erros);
        EXPECT_TRUE(b) << texto(erro) << " "
                       << (erros.empty() ? "" : erros[0].descricao.toStdString());
        return b;
    }

    QString conexao, tabela;
    std::unique_ptr<BancoOdbc> a;
};

// Id 1 already exists, so the insert hits the primary key. The error must be state 23505 in class
// kChaveDuplicadaIndice, with no rows counted.
TEST_F(Postgres, DuplicateKeyIsItsClass) {
    const Erro e = a->executar(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(tabela),
                               {1, QStringLiteral("x")});
    EXPECT_EQ(e.numero, kFalhaOdbc);
    ASSERT_FALSE(a->errosDoMotor().empty());
    EXPECT_EQ(a->errosDoMotor().front().numero, servidor::kChaveDuplicadaIndice) << primeiro(*a);
    EXPECT_EQ(a->errosDoMotor().front().estado.toStdString(), "23505");
    EXPECT_EQ(a->registrosAfetados(), 0);
}

// The time limits of 20 bound the wait if the server never picks a victim.
TEST_F(Postgres, DeadlockVictimIsItsClass) {
    auto b = conectar();
    ASSERT_TRUE(b);
    a->definirTempoLimite(20);  // a wait that never ends fails instead of hanging
    b->definirTempoLimite(20);
    ASSERT_FALSE(a->executar(QStringLiteral("BEGIN"), {}));
    ASSERT_FALSE(b->executar(QStringLiteral("BEGIN"), {}));
    // Connection a locks row 1 and b locks row 2. Each then asks for the other's row below.
    ASSERT_FALSE(
        a->executar(QStringLiteral("UPDATE %1 SET nome = 'a' WHERE id = 1").arg(tabela), {}));
    ASSERT_FALSE(
        b->executar(QStringLiteral("UPDATE %1 SET nome = 'b' WHERE id = 2").arg(tabela), {}));
    // Each now waits for the row the other holds; the server picks one victim, which rolls back
    // at once (the driver may keep its transaction open) so the other goes on.
    const auto atualizar = [&](BancoOdbc& banco, int id, std::vector<ErroDoMotor>& erros) {
        // The error list is copied before the ROLLBACK runs, so it is the list the update left.
        const Erro e = banco.executar(
            QStringLiteral("UPDATE %1 SET nome = 'x' WHERE id = %2").arg(tabela).arg(id), {});
        erros = banco.errosDoMotor();
        if (e) banco.executar(QStringLiteral("ROLLBACK"), {});
        return e;
    };
    Erro deA;
    std::vector<ErroDoMotor> errosDeA, errosDeB;
    // a's update runs on another thread while b's runs here. Both block until the server breaks
    // the cycle.
    std::thread outra([&] { deA = atualizar(*a, 2, errosDeA); });
    const Erro deB = atualizar(*b, 1, errosDeB);
    outra.join();
    // Exactly one of the two may fail; the failing side must carry class kVitimaDeImpasse.
    ASSERT_NE(static_cast<bool>(deA), static_cast<bool>(deB)) << "exactly one victim";
    const auto& erros = deA ? errosDeA : errosDeB;
    EXPECT_EQ((deA ? deA : deB).numero, kFalhaOdbc);
    ASSERT_FALSE(erros.empty());
    EXPECT_EQ(erros.front().numero, servidor::kVitimaDeImpasse)
        << erros.front().estado.toStdString() << " " << erros.front().descricao.toStdString();
    // These end whatever transaction is still open on either side. Their results are not checked.
    a->executar(QStringLiteral("ROLLBACK"), {});
    b->executar(QStringLiteral("ROLLBACK"), {});
}

// A limit of 1 against a five-second sleep must fail as a time-out. Setting 0 then removes the
// limit.
TEST_F(Postgres, QueryTimeOutIsItsClass) {
    a->definirTempoLimite(1);
    Resultado r;
    EXPECT_EQ(a->consultar(QStringLiteral("SELECT pg_sleep(5)"), {}, r).numero, kFalhaOdbc);
    ASSERT_FALSE(a->errosDoMotor().empty());
    EXPECT_EQ(a->errosDoMotor().front().numero, servidor::kTempoEsgotado) << primeiro(*a);
    // The connection stays usable; without a time-out the same wait ends normally.
    a->definirTempoLimite(0);
    EXPECT_FALSE(a->consultar(QStringLiteral("SELECT pg_sleep(0.1)"), {}, r)) << primeiro(*a);
}

// Connection a first fails on a duplicate id 99. Then b ends a's server process through the pid
// that a reports.
TEST_F(Postgres, KilledConnectionIsConnectionLost) {
    auto b = conectar();
    ASSERT_TRUE(b);
    Resultado r;
    // An earlier failure on the same connection must not colour the next one: the loss is
    // what ends the program, a duplicate key only what the caller may tolerate.
    ASSERT_FALSE(
        a->executar(QStringLiteral("INSERT INTO %1 (id, nome) VALUES (99, 'x')").arg(tabela), {}));
    ASSERT_EQ(
        a->executar(QStringLiteral("INSERT INTO %1 (id, nome) VALUES (99, 'y')").arg(tabela), {})
            .numero,
        kFalhaOdbc);
    ASSERT_EQ(a->errosDoMotor().front().numero, servidor::kChaveDuplicadaIndice) << primeiro(*a);
    ASSERT_FALSE(a->consultar(QStringLiteral("SELECT pg_backend_pid()"), {}, r));
    const qlonglong pid = r.linhas.at(0).at(0).toLongLong();
    // The CAST gives the bound parameter a type the server accepts as a process id.
    ASSERT_FALSE(
        b->consultar(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS integer))"), {pid}, r))
        << primeiro(*b);
    // a's next query must report the lost connection, not the earlier duplicate key.
    EXPECT_EQ(a->consultar(QStringLiteral("SELECT 1"), {}, r).numero, kFalhaOdbc);
    ASSERT_FALSE(a->errosDoMotor().empty());
    EXPECT_EQ(a->errosDoMotor().front().numero, servidor::kConexaoPerdida) << primeiro(*a);
}

// consultarResultados gives one Resultado per statement. The UPDATE's Resultado has no columns and
// counts 2 rows changed, ids 2 and 3. The first SELECT ran before the UPDATE, so it still shows
// "três". The count is 3 rows, and "é" must survive the round trip.
TEST_F(Postgres, SeveralResultsAndRowsAffected) {
    std::vector<Resultado> rs;
    ASSERT_FALSE(a->consultarResultados(
        QStringLiteral(
            "SELECT id, nome FROM %1 ORDER BY id; UPDATE %1 SET nome = upper(nome) WHERE "
            "id >= 2; SELECT count(*) AS n, 'é' AS letra FROM %1")
            .arg(tabela),
        {}, rs))
        << primeiro(*a);
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_EQ(rs[0].colunas, (QStringList{QStringLiteral("id"), QStringLiteral("nome")}));
    ASSERT_EQ(rs[0].linhas.size(), 3u);
    EXPECT_EQ(rs[0].linhas[2][1].toString(), QStringLiteral("três"));
    EXPECT_TRUE(rs[1].colunas.isEmpty());
    EXPECT_EQ(rs[1].linhasAfetadas, 2);
    EXPECT_EQ(rs[2].linhas.at(0).at(0).toLongLong(), 3);
    EXPECT_EQ(rs[2].linhas.at(0).at(1).toString(), QStringLiteral("é"));

    qint64 alteradas = -1;
    // Deleting every id except 3 removes 2 rows.
    ASSERT_FALSE(a->executar(QStringLiteral("DELETE FROM %1 WHERE id <> ?").arg(tabela), {3},
                             nullptr, &alteradas));
    EXPECT_EQ(alteradas, 2);
    EXPECT_EQ(a->registrosAfetados(), 2);
    // Values as bound parameters: a quote in a value is only a character.
    Resultado r;
    // The ::text cast types the parameter. After the earlier upper(), the only row left reads
    // "TRÊS", which gives "o'TRÊS".
    ASSERT_FALSE(a->consultar(QStringLiteral("SELECT ?::text || nome FROM %1").arg(tabela),
                              {QStringLiteral("o'")}, r))
        << primeiro(*a);
    EXPECT_EQ(r.linhas.at(0).at(0).toString(), QStringLiteral("o'TRÊS"));
}
