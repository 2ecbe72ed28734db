// Front-ends: a database file whose linked tables and pass-through queries live on ODBC servers.
// The serverless SQLite3 driver on a second file plays a server; PostgreSQL plays the real one.

#include "Marca.h"
#include "ServidorPostgres.h"
#include "engine/Odbc.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using namespace vvz;
using namespace vvz::motor;

namespace {

// Password used to create and reopen every front-end file in this document; the PostgreSQL test
// also reopens with it after checking the raw bytes.
const QString kSenha = QStringLiteral("segredo");

// Formats the first engine error as "numero estado descricao" for failure messages, falling back
// to a placeholder when the engine reported nothing; the two-argument arg fills %2 and %3 in one
// pass.
std::string primeiro(const Banco& b) {
    if (b.errosDoMotor().empty()) return "(lista vazia)";
    const ErroDoMotor& e = b.errosDoMotor().front();
    return QStringLiteral("%1 %2 %3").arg(e.numero).arg(e.estado, e.descricao).toStdString();
}

// Each test gets a fresh temporary directory holding a server file reached through the SQLite3
// ODBC driver and a front-end file with one local table, already opened as banco.
class Frente : public ::testing::Test {
protected:
    void SetUp() override {
        // The "server": a second file reached through the SQLite3 ODBC driver.
        servidor = QStringLiteral("DRIVER=SQLite3;Database=%1")
                       .arg(dir.filePath(QStringLiteral("servidor.db")));
        Erro erro;
        auto s = abrirOdbc(servidor, erro);
        // abrirOdbc failing here is taken to mean the driver is absent, and GTEST_SKIP in SetUp
        // also skips the test body, so machines without it report skips rather than failures.
        if (!s) GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
        // tabela_config deliberately has no key, so a later test sees it as read-only; clientes
        // has a primary key on codigo, which the updatable recordset relies on. The '1.0' default
        // is checked through the link's field list.
        for (const char* sql :
             {"CREATE TABLE tabela_config (MINHA_UN INTEGER, Versao VARCHAR(20) DEFAULT '1.0')",
              "INSERT INTO tabela_config VALUES (7, '9.1.2')",
              "CREATE TABLE clientes (codigo INTEGER PRIMARY KEY, nome VARCHAR(50))",
              "INSERT INTO clientes VALUES (1, 'Ana'), (2, 'Bia')"})
            ASSERT_FALSE(s->executar(QString::fromLatin1(sql), {})) << sql;
        arquivo = dir.filePath(QStringLiteral("frente.mdb"));
        // A falsy Erro means success throughout these tests; the statements after the path and
        // password build the local table LOCAL_T inside the new file.
        ASSERT_FALSE(criarArquivo(
            arquivo, kSenha,
            {QStringLiteral("CREATE TABLE LOCAL_T (id INTEGER, texto VARCHAR(10) DEFAULT 'x')"),
             QStringLiteral("INSERT INTO LOCAL_T VALUES (1, 'local')")}));
        banco = abrirArquivo(arquivo, kSenha, erro);
        ASSERT_TRUE(banco) << erro.descricao.toStdString();
    }
    // Links nome to the server table origem with no attributes (0, unlike atributos::kSalvarSenha
    // used later). A fatal assertion here returns only from this helper, so the calling test keeps
    // running after a failed link.
    void vincular(const QString& nome, const QString& origem) {
        ASSERT_FALSE(banco->vincularTabela({nome, servidor, origem, 0})) << primeiro(*banco);
    }

    // Declared before banco, so banco is destroyed first and the file is closed before the
    // directory and its files are removed.
    QTemporaryDir dir;
    QString servidor, arquivo;
    std::unique_ptr<Banco> banco;
};

}  // namespace

// The link is asked for in capitals, looked up in lower case, and must still report the server's
// own spelling as tabelaOrigem and store the connection prefixed with "ODBC;".
TEST_F(Frente, LinkedTableIsDefinedAndQueriedOnItsServer) {
    vincular(QStringLiteral("TABELA_CONFIG"), QStringLiteral("TABELA_CONFIG"));
    const auto d = banco->tabela(QStringLiteral("tabela_config"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->nome, QStringLiteral("TABELA_CONFIG"));
    EXPECT_EQ(d->tabelaOrigem, QStringLiteral("tabela_config"));  // the server's exact name
    EXPECT_EQ(d->conexao, QStringLiteral("ODBC;") + servidor);
    EXPECT_TRUE(d->atributos & atributos::kVinculadaOdbc);
    EXPECT_TRUE(banco->existeTabela(QStringLiteral("TABELA_CONFIG")));

    Resultado r;
    ASSERT_FALSE(
        banco->consultar(QStringLiteral("SELECT MINHA_UN, Versao FROM TABELA_CONFIG"), {}, r))
        << primeiro(*banco);
    ASSERT_EQ(r.linhas.size(), 1u);
    EXPECT_EQ(r.linhas[0][0].toInt(), 7);
    EXPECT_EQ(r.linhas[0][1].toString(), QStringLiteral("9.1.2"));

    std::vector<Campo> campos;
    ASSERT_FALSE(banco->campos(QStringLiteral("TABELA_CONFIG"), campos));
    ASSERT_EQ(campos.size(), 2u);
    EXPECT_EQ(campos[0].nome, QStringLiteral("MINHA_UN"));
    // VARCHAR(20) on the server arrives as a text field of size 20; the default is only checked
    // with contains because the server may report it with its own quoting.
    EXPECT_EQ(campos[1].tipo, kTipoTexto);
    EXPECT_EQ(campos[1].tamanho, 20);
    EXPECT_TRUE(campos[1].padrao.contains(QStringLiteral("1.0")));

    // Writes go to the server too, and count there.
    ASSERT_FALSE(banco->executar(QStringLiteral("UPDATE TABELA_CONFIG SET Versao = ?"),
                                 {QStringLiteral("11.2")}));
    // tabela_config holds exactly one row, so the parameterised UPDATE with no WHERE counts 1.
    EXPECT_EQ(banco->registrosAfetados(), 1);
    Erro erro;
    // A second, independent connection proves the value landed in the server file and not in the
    // front-end.
    auto direto = abrirOdbc(servidor, erro);
    ASSERT_TRUE(direto);
    ASSERT_FALSE(direto->consultar(QStringLiteral("SELECT Versao FROM tabela_config"), {}, r));
    EXPECT_EQ(r.linhas.at(0).at(0).toString(), QStringLiteral("11.2"));
}

TEST_F(Frente, CatalogueListsLocalAndLinkedTablesAndSurvivesReopening) {
    vincular(QStringLiteral("CLIENTES_SRV"), QStringLiteral("clientes"));
    QStringList nomes;
    // Each entry is rendered as nome=tabelaOrigem, so a local table shows an empty origin; the
    // expected order puts the local table before the link.
    for (const auto& d : banco->tabelas()) nomes << d.nome + QLatin1Char('=') + d.tabelaOrigem;
    EXPECT_EQ(nomes,
              (QStringList{QStringLiteral("LOCAL_T="), QStringLiteral("CLIENTES_SRV=clientes")}));
    std::vector<Campo> campos;
    ASSERT_FALSE(banco->campos(QStringLiteral("local_t"), campos));
    ASSERT_EQ(campos.size(), 2u);
    // A local INTEGER maps to kTipoLongo, and a local default keeps its quotes, unlike the linked
    // check above which only looks for the text.
    EXPECT_EQ(campos[0].tipo, kTipoLongo);
    EXPECT_EQ(campos[1].tamanho, 10);
    EXPECT_EQ(campos[1].padrao, QStringLiteral("'x'"));

    // Closing and reopening checks that the link was written to the file's catalogue and not only
    // held in memory.
    banco.reset();
    Erro erro;
    banco = abrirArquivo(arquivo, kSenha, erro);
    ASSERT_TRUE(banco);
    Resultado r;
    // The comment naming LOCAL_T must not count as a table reference; if it did, the statement
    // would mix the file with a server and be rejected. The parameter 2 selects the row for Bia.
    ASSERT_FALSE(banco->consultar(
        QStringLiteral("SELECT nome FROM CLIENTES_SRV WHERE codigo = ? -- FROM LOCAL_T"), {2}, r))
        << primeiro(*banco);
    EXPECT_EQ(r.linhas.at(0).at(0).toString(), QStringLiteral("Bia"));
}

TEST_F(Frente, LinkUpkeepFailuresAreNumbered) {
    vincular(QStringLiteral("CLIENTES"), QStringLiteral("clientes"));
    // Every call runs while the array is initialised, in order, before any check; the later cases
    // therefore see the link CLIENTES made just above.
    const struct {
        const char* caso;
        Erro erro;
        long numero;
    } casos[] = {
        {"name taken by a link",
         banco->vincularTabela(
             {QStringLiteral("clientes"), servidor, QStringLiteral("clientes"), 0}),
         kObjetoJaExiste},
        {"name taken by a local table",
         banco->vincularTabela(
             {QStringLiteral("LOCAL_T"), servidor, QStringLiteral("clientes"), 0}),
         kObjetoJaExiste},
        {"no such source",
         banco->vincularTabela({QStringLiteral("X"), servidor, QStringLiteral("falta"), 0}),
         kTabelaNaoEncontrada},
        {"no such driver",
         banco->vincularTabela(
             {QStringLiteral("Y"), QStringLiteral("DRIVER={Nenhum};X=1"), QStringLiteral("t"), 0}),
         kFalhaOdbc},
        {"delete an unknown table", banco->excluirTabela(QStringLiteral("NADA")),
         kCampoNaoEncontrado},
        {"refresh a local table", banco->atualizarVinculo(QStringLiteral("LOCAL_T")),
         kOperacaoNaoSuportada},
        {"refresh an unknown link", banco->atualizarVinculo(QStringLiteral("NADA")),
         kCampoNaoEncontrado},
    };
    // Name clashes are found case-insensitively ("clientes" against the link CLIENTES), and
    // unknown tables or links report kCampoNaoEncontrado rather than a table-specific number.
    for (const auto& c : casos) EXPECT_EQ(c.erro.numero, c.numero) << c.caso;
    // Failed links leave no catalogue entry behind.
    EXPECT_FALSE(banco->tabela(QStringLiteral("X")));
    EXPECT_FALSE(banco->tabela(QStringLiteral("Y")));

    // A refresh reads the server's fields again; a delete drops the link, not the server's data.
    Erro erro;
    auto s = abrirOdbc(servidor, erro);
    // The column is added directly on the server; until atualizarVinculo runs, the front-end still
    // holds the two fields read when linking.
    ASSERT_FALSE(
        s->executar(QStringLiteral("ALTER TABLE clientes ADD COLUMN fone VARCHAR(15)"), {}));
    ASSERT_FALSE(banco->atualizarVinculo(QStringLiteral("clientes"))) << primeiro(*banco);
    std::vector<Campo> campos;
    ASSERT_FALSE(banco->campos(QStringLiteral("CLIENTES"), campos));
    EXPECT_EQ(campos.size(), 3u);
    // Deleting the link leaves the server's two rows intact, as the count on the direct connection
    // shows; the local table is then removed by a lower-case name.
    ASSERT_FALSE(banco->excluirTabela(QStringLiteral("clientes")));
    EXPECT_FALSE(banco->existeTabela(QStringLiteral("CLIENTES")));
    Resultado r;
    ASSERT_FALSE(s->consultar(QStringLiteral("SELECT count(*) FROM clientes"), {}, r));
    EXPECT_EQ(r.linhas.at(0).at(0).toInt(), 2);
    ASSERT_FALSE(banco->excluirTabela(QStringLiteral("local_t")));
    EXPECT_FALSE(banco->existeTabela(QStringLiteral("LOCAL_T")));
}

TEST_F(Frente, StatementsMixingDatabasesFailAndQuotesAreNotNames) {
    vincular(QStringLiteral("CLIENTES"), QStringLiteral("clientes"));
    // A second "server": another file.
    const QString outro =
        QStringLiteral("DRIVER=SQLite3;Database=%1").arg(dir.filePath(QStringLiteral("outro.db")));
    Erro erro;
    auto s = abrirOdbc(outro, erro);
    ASSERT_TRUE(s);
    ASSERT_FALSE(s->executar(QStringLiteral("CREATE TABLE precos (codigo INTEGER)"), {}));
    // PRECOS lives on a second server file, so a join with CLIENTES crosses two ODBC connections.
    ASSERT_FALSE(
        banco->vincularTabela({QStringLiteral("PRECOS"), outro, QStringLiteral("precos"), 0}));

    const struct {
        const char* sql;
        long numero;
        std::size_t linhas;
    } casos[] = {
        {"SELECT * FROM CLIENTES, LOCAL_T", kOperacaoNaoSuportada, 0},
        {"SELECT * FROM LOCAL_T JOIN CLIENTES ON 1 = 1", kOperacaoNaoSuportada, 0},
        {"INSERT INTO LOCAL_T SELECT codigo, nome FROM CLIENTES", kOperacaoNaoSuportada, 0},
        {"SELECT * FROM CLIENTES c JOIN PRECOS p ON p.codigo = c.codigo", kOperacaoNaoSuportada, 0},
        // Names inside texts and comments are not table names; quoted names are names.
        {"SELECT 'CLIENTES' FROM LOCAL_T /* CLIENTES */", 0, 1},
        {"SELECT \"LOCAL_T\".texto FROM LOCAL_T -- CLIENTES", 0, 1},
        {"SELECT nome FROM [CLIENTES] WHERE nome <> 'LOCAL_T'", 0, 2},
        {"SELECT c.nome FROM \"Clientes\" AS c WHERE c.codigo = 1", 0, 1},
    };
    for (const auto& c : casos) {
        Resultado r;
        const Erro e = banco->consultar(QString::fromLatin1(c.sql), {}, r);
        EXPECT_EQ(e.numero, c.numero) << c.sql << " " << e.descricao.toStdString();
        // A nonzero expected number marks a case that must fail, and the same number must head the
        // engine error list; for the others only the row count is checked.
        if (c.numero) {
            ASSERT_FALSE(banco->errosDoMotor().empty());
            EXPECT_EQ(banco->errosDoMotor().front().numero, c.numero);
        } else {
            EXPECT_EQ(r.linhas.size(), c.linhas) << c.sql;
        }
    }
}

// abrirConsulta yields an updatable recordset only when the linked table has a key on its server.
TEST_F(Frente, LinkedTablesOpenForUpdateByTheirServersKey) {
    vincular(QStringLiteral("CLIENTES"), QStringLiteral("clientes"));
    vincular(QStringLiteral("TABELA_CONFIG"), QStringLiteral("tabela_config"));
    Erro erro;
    // Without a key of its own on the server a linked table cannot be updated.
    EXPECT_FALSE(banco->abrirConsulta(QStringLiteral("SELECT * FROM TABELA_CONFIG"), {}, erro));
    EXPECT_EQ(erro.numero, kSomenteLeitura);

    auto rs = banco->abrirConsulta(QStringLiteral("SELECT * FROM CLIENTES WHERE codigo >= ? "
                                                  "ORDER BY codigo"),
                                   {1}, erro);
    ASSERT_TRUE(rs) << erro.descricao.toStdString() << " " << primeiro(*banco);
    ASSERT_EQ(rs->RecordCount(), 2);
    // Field lookup is case-insensitive: NOME here, nome when writing.
    EXPECT_EQ(rs->campo(QStringLiteral("NOME")).toString(), QStringLiteral("Ana"));
    ASSERT_FALSE(rs->Edit());
    ASSERT_FALSE(rs->definir(QStringLiteral("nome"), QStringLiteral("Ana Maria")));
    ASSERT_FALSE(rs->Update()) << primeiro(*banco);
    // After the insert the recordset counts 3, and since it is ordered by codigo the new row 9 is
    // last.
    ASSERT_FALSE(rs->AddNew());
    ASSERT_FALSE(rs->definir(QStringLiteral("codigo"), 9));
    ASSERT_FALSE(rs->definir(QStringLiteral("nome"), QStringLiteral("Caio")));
    ASSERT_FALSE(rs->Update()) << primeiro(*banco);
    EXPECT_EQ(rs->RecordCount(), 3);
    ASSERT_FALSE(rs->MoveLast());
    EXPECT_EQ(rs->campo(QStringLiteral("nome")).toString(), QStringLiteral("Caio"));
    // MoveFirst then MoveNext lands on codigo 2, so Delete removes Bia on the server.
    ASSERT_FALSE(rs->MoveFirst());
    ASSERT_FALSE(rs->MoveNext());
    ASSERT_FALSE(rs->Delete()) << primeiro(*banco);

    auto s = abrirOdbc(servidor, erro);
    ASSERT_TRUE(s);
    Resultado r;
    ASSERT_FALSE(
        s->consultar(QStringLiteral("SELECT codigo, nome FROM clientes ORDER BY codigo"), {}, r));
    // The server now holds 1 "Ana Maria" and 9 "Caio", ordered by codigo.
    ASSERT_EQ(r.linhas.size(), 2u);
    EXPECT_EQ(r.linhas[0][1].toString(), QStringLiteral("Ana Maria"));
    EXPECT_EQ(r.linhas[1][0].toInt(), 9);
}

TEST_F(Frente, StoredQueriesRunOnTheirServerOrOnTheFile) {
    vincular(QStringLiteral("TABELA_CONFIG"), QStringLiteral("tabela_config"));
    const QString conexao = banco->tabela(QStringLiteral("TABELA_CONFIG"))->conexao;
    // The fields are name, SQL, connect string, whether records are returned, and the ODBC
    // time-out in seconds; taking the link's conexao makes it a pass-through query on that server.
    ASSERT_FALSE(banco->criarConsulta({QStringLiteral("TalvoConsultaPadrao"),
                                       QStringLiteral("SELECT VERSAO FROM TABELA_CONFIG"), conexao,
                                       true, 10}));
    // Query names clash case-insensitively with other queries and also with table names such as
    // LOCAL_T.
    EXPECT_EQ(
        banco->criarConsulta({QStringLiteral("talvoconsultapadrao"), {}, {}, true, 10}).numero,
        kObjetoJaExiste);
    EXPECT_EQ(banco->criarConsulta({QStringLiteral("LOCAL_T"), {}, {}, true, 10}).numero,
              kObjetoJaExiste);
    std::vector<Resultado> rs;
    ASSERT_FALSE(banco->executarConsulta(QStringLiteral("TalvoConsultaPadrao"), rs))
        << primeiro(*banco);
    // executarConsulta fills one Resultado per result; a single SELECT gives one.
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].linhas.at(0).at(0).toString(), QStringLiteral("9.1.2"));

    // A command that returns no records: only its count.
    ASSERT_FALSE(banco->alterarConsulta({QStringLiteral("TalvoConsultaPadrao"),
                                         QStringLiteral("UPDATE tabela_config SET MINHA_UN = 8"),
                                         conexao, false, 5}));
    const auto d = banco->consulta(QStringLiteral("TALVOCONSULTAPADRAO"));
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->retornaRegistros);
    EXPECT_EQ(d->tempoLimiteOdbc, 5);
    ASSERT_FALSE(banco->executarConsulta(QStringLiteral("TalvoConsultaPadrao"), rs))
        << primeiro(*banco);
    EXPECT_EQ(banco->registrosAfetados(), 1);
    // A query marked as returning no records yields no columns, only the count read through
    // registrosAfetados.
    for (const Resultado& r : rs) EXPECT_TRUE(r.colunas.isEmpty());

    // Without a connect string the query runs on the file.
    ASSERT_FALSE(banco->criarConsulta(
        {QStringLiteral("Local"), QStringLiteral("SELECT texto FROM LOCAL_T"), {}, true, 0}));
    ASSERT_FALSE(banco->executarConsulta(QStringLiteral("local"), rs));
    EXPECT_EQ(rs.at(0).linhas.at(0).at(0).toString(), QStringLiteral("local"));

    EXPECT_EQ(banco->consultas().size(), 2u);
    ASSERT_FALSE(banco->excluirConsulta(QStringLiteral("LOCAL")));
    // Deleting or running a query a second time after removal reports kCampoNaoEncontrado, and
    // lookups ignore case ("LOCAL" against "Local").
    EXPECT_EQ(banco->excluirConsulta(QStringLiteral("LOCAL")).numero, kCampoNaoEncontrado);
    EXPECT_EQ(banco->executarConsulta(QStringLiteral("Local"), rs).numero, kCampoNaoEncontrado);
    EXPECT_EQ(banco->alterarConsulta({QStringLiteral("Local"), {}, {}, true, 0}).numero,
              kCampoNaoEncontrado);
}

TEST_F(Frente, ALinkOrStoredQueryNamingADriverByPathNeverLoadsIt) {
    teste::Marca marca;
    // The test expects marca.deixada() to stay false at the end, after both a rewritten link and a
    // stored query name the library from teste::Marca::biblioteca() as their driver.
    vincular(QStringLiteral("CLIENTES"), QStringLiteral("clientes"));
    // Anyone who can write the file can rewrite its catalogue; the front-end opened again must
    // not load what the rewritten link names.
    const QString alheia = QStringLiteral("ODBC;DRIVER=%1;Database=%2")
                               .arg(teste::Marca::biblioteca(), dir.filePath(QStringLiteral("x")));
    // The catalogue table _vvz_vinculos is rewritten through ordinary SQL on the file, as anyone
    // able to write the file could do.
    ASSERT_FALSE(banco->executar(
        QStringLiteral("UPDATE _vvz_vinculos SET conexao = ? WHERE nome = 'CLIENTES'"), {alheia}))
        << primeiro(*banco);
    ASSERT_FALSE(banco->criarConsulta(
        {QStringLiteral("Alheia"), QStringLiteral("SELECT 1"), alheia, true, 10}));
    // Reopening makes the engine read the rewritten catalogue instead of anything held in memory.
    banco.reset();
    Erro erro;
    banco = abrirArquivo(arquivo, kSenha, erro);
    ASSERT_TRUE(banco) << erro.descricao.toStdString();

    Resultado r;
    // Every path that would connect (query, stored query, refresh) must fail with kFalhaOdbc, the
    // engine error being kConexaoFalhou with a description mentioning DRIVER.
    EXPECT_EQ(banco->consultar(QStringLiteral("SELECT nome FROM CLIENTES"), {}, r).numero,
              kFalhaOdbc);
    ASSERT_FALSE(banco->errosDoMotor().empty());
    EXPECT_EQ(banco->errosDoMotor().front().numero, servidor::kConexaoFalhou) << primeiro(*banco);
    EXPECT_TRUE(banco->errosDoMotor().front().descricao.contains(QStringLiteral("DRIVER")))
        << primeiro(*banco);
    std::vector<Resultado> rs;
    EXPECT_EQ(banco->executarConsulta(QStringLiteral("Alheia"), rs).numero, kFalhaOdbc);
    EXPECT_EQ(banco->atualizarVinculo(QStringLiteral("CLIENTES")).numero, kFalhaOdbc);
    EXPECT_FALSE(marca.deixada());
}

namespace {

/// A front-end over the real PostgreSQL: pg is a connection of its own to the server.
class FrentePostgres : public ::testing::Test {
protected:
    // teste::conexaoPostgres returns nothing when no server is configured; under continuous
    // integration that is a failure, elsewhere a skip.
    void SetUp() override {
        c = teste::conexaoPostgres();
        if (!c) {
            if (teste::emIntegracaoContinua()) FAIL() << teste::kSemPostgres;
            GTEST_SKIP() << teste::kSemPostgres;
        }
        Erro erro;
        // pg is a direct connection to the server, used to prepare and drop tables outside the
        // front-end.
        pg = abrirOdbc(*c, erro);
        ASSERT_TRUE(pg) << erro.descricao.toStdString();
    }

    std::optional<QString> c;
    std::unique_ptr<BancoOdbc> pg;
};

}  // namespace

TEST_F(FrentePostgres, LinkedConfigurationReachesTheServerAndKeepsNoPassword) {
    Erro erro;
    // The table is rebuilt on every run; minha_un starts as NULL, which must come back through the
    // link as a null value.
    for (const char* sql : {"DROP TABLE IF EXISTS tabela_config",
                            "CREATE TABLE tabela_config (minha_un integer, versao varchar(20))",
                            "INSERT INTO tabela_config VALUES (NULL, '11.2')"})
        ASSERT_FALSE(pg->executar(QString::fromLatin1(sql), {})) << primeiro(*pg);

    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("Talvo.mdb"));
    ASSERT_FALSE(criarArquivo(arquivo, kSenha, {}));
    auto banco = abrirArquivo(arquivo, kSenha, erro);
    ASSERT_TRUE(banco);
    // Asking for TABELA_CONFIG in capitals must still find the unquoted, lower-case server table.
    ASSERT_FALSE(banco->vincularTabela(
        {QStringLiteral("TABELA_CONFIG"), *c, QStringLiteral("TABELA_CONFIG"), 0}))
        << primeiro(*banco);
    Resultado r;
    ASSERT_FALSE(
        banco->consultar(QStringLiteral("SELECT MINHA_UN, Versao FROM TABELA_CONFIG"), {}, r))
        << primeiro(*banco);
    ASSERT_EQ(r.linhas.size(), 1u);
    EXPECT_TRUE(r.linhas[0][0].isNull());
    EXPECT_EQ(r.linhas[0][1].toString(), QStringLiteral("11.2"));

    // Pass-through queries on the link's connection: a batch gives every result, and the query's
    // own time-out applies.
    const QString guardada = banco->tabela(QStringLiteral("TABELA_CONFIG"))->conexao;
    // The batch gives two results: the UPDATE's count (1 row) and then the SELECT's value 3;
    // registrosAfetados reflects the count.
    ASSERT_FALSE(banco->criarConsulta(
        {QStringLiteral("LoteExecutar"),
         QStringLiteral("UPDATE tabela_config SET minha_un = 3; SELECT minha_un AS "
                        "\"RegistroAfetados\" FROM tabela_config"),
         guardada, true, 270}));
    std::vector<Resultado> rs;
    ASSERT_FALSE(banco->executarConsulta(QStringLiteral("LoteExecutar"), rs)) << primeiro(*banco);
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(rs[0].linhasAfetadas, 1);
    EXPECT_EQ(rs[1].linhas.at(0).at(0).toInt(), 3);
    EXPECT_EQ(banco->registrosAfetados(), 1);
    // A one-second time-out against a four-second sleep must fail with servidor::kTempoEsgotado as
    // the engine's first error.
    ASSERT_FALSE(banco->alterarConsulta(
        {QStringLiteral("LoteExecutar"), QStringLiteral("SELECT pg_sleep(4)"), guardada, true, 1}));
    EXPECT_EQ(banco->executarConsulta(QStringLiteral("LoteExecutar"), rs).numero, kFalhaOdbc);
    ASSERT_FALSE(banco->errosDoMotor().empty());
    EXPECT_EQ(banco->errosDoMotor().front().numero, servidor::kTempoEsgotado) << primeiro(*banco);

    // The password is not in the file: the stored connect string has none, and after reopening
    // the link cannot connect (the driver tells a missing password as a failed connection).
    EXPECT_FALSE(guardada.contains(QStringLiteral("PWD="), Qt::CaseInsensitive));
    EXPECT_TRUE(guardada.contains(QStringLiteral("UID=vvz")));
    banco.reset();
    QFile bruto(arquivo);
    ASSERT_TRUE(bruto.open(QIODevice::ReadOnly));
    // Takes the value of the last key-value pair of the connect string as the server password and
    // checks its bytes appear nowhere in the file.
    const QString senhaPg = paresDaConexao(*c).back().valor;
    ASSERT_FALSE(senhaPg.isEmpty());
    EXPECT_FALSE(bruto.readAll().contains(senhaPg.toUtf8()));
    bruto.close();
    banco = abrirArquivo(arquivo, kSenha, erro);
    ASSERT_TRUE(banco);
    // After reopening, the stored string lacks the password, so connecting fails with
    // kConexaoFalhou.
    EXPECT_EQ(banco->consultar(QStringLiteral("SELECT Versao FROM TABELA_CONFIG"), {}, r).numero,
              kFalhaOdbc);
    ASSERT_FALSE(banco->errosDoMotor().empty());
    EXPECT_EQ(banco->errosDoMotor().front().numero, servidor::kConexaoFalhou) << primeiro(*banco);

    // Refreshed with the password and told to keep it, the link works after reopening.
    ASSERT_FALSE(banco->excluirTabela(QStringLiteral("TABELA_CONFIG")));
    // Relinking with atributos::kSalvarSenha stores the password, so the query succeeds after the
    // next reopen.
    ASSERT_FALSE(banco->vincularTabela({QStringLiteral("TABELA_CONFIG"), *c,
                                        QStringLiteral("tabela_config"), atributos::kSalvarSenha}));
    banco.reset();
    banco = abrirArquivo(arquivo, kSenha, erro);
    ASSERT_TRUE(banco);
    ASSERT_FALSE(banco->consultar(QStringLiteral("SELECT Versao FROM TABELA_CONFIG"), {}, r))
        << primeiro(*banco);
    EXPECT_EQ(r.linhas.at(0).at(0).toString(), QStringLiteral("11.2"));
}

// A link reads the fields of its own server table: "_" in the name is a letter, never "any
// character", so a table whose name differs there lends it no fields; an unquoted name in
// capitals still finds its table, and a mixed-case one keeps its case.
TEST_F(FrentePostgres, ALinkHasTheFieldsOfItsOwnTableOnly) {
    Erro erro;
    for (const char* sql :
         {"DROP TABLE IF EXISTS tabela_fun_frente", "DROP TABLE IF EXISTS tabelaxfun_frente",
          "DROP TABLE IF EXISTS \"Fun_Mista_Frente\"", "DROP TABLE IF EXISTS \"FunXMista_Frente\"",
          "CREATE TABLE tabela_fun_frente (codigo integer, nome varchar(20))",
          "CREATE TABLE tabelaxfun_frente (intruso integer)",
          "CREATE TABLE \"Fun_Mista_Frente\" (mista integer)",
          "CREATE TABLE \"FunXMista_Frente\" (outra integer)"})
        ASSERT_FALSE(pg->executar(QString::fromLatin1(sql), {})) << sql << " " << primeiro(*pg);

    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("frente.mdb"));
    ASSERT_FALSE(criarArquivo(arquivo, kSenha, {}));
    auto banco = abrirArquivo(arquivo, kSenha, erro);
    ASSERT_TRUE(banco);
    // Lists a table's field names comma-joined; it uses EXPECT rather than ASSERT because a fatal
    // assertion cannot appear in a lambda that returns a value.
    const auto nomes = [&](const QString& tabela) {
        std::vector<Campo> campos;
        EXPECT_FALSE(banco->campos(tabela, campos)) << primeiro(*banco);
        QStringList n;
        for (const Campo& campo : campos) n << campo.nome;
        return n.join(QLatin1Char(',')).toStdString();
    };
    ASSERT_FALSE(banco->vincularTabela(
        {QStringLiteral("TABELA_FUN_FRENTE"), *c, QStringLiteral("TABELA_FUN_FRENTE"), 0}))
        << primeiro(*banco);
    // The origin given in capitals resolves to the lower-case server table, and only its two
    // fields are read, not those of tabelaxfun_frente.
    EXPECT_EQ(banco->tabela(QStringLiteral("TABELA_FUN_FRENTE"))->tabelaOrigem,
              QStringLiteral("tabela_fun_frente"));
    EXPECT_EQ(nomes(QStringLiteral("TABELA_FUN_FRENTE")), "codigo,nome");
    // The mixed-case origin keeps its case and reads only the field mista.
    ASSERT_FALSE(
        banco->vincularTabela({QStringLiteral("MISTA"), *c, QStringLiteral("Fun_Mista_Frente"), 0}))
        << primeiro(*banco);
    EXPECT_EQ(nomes(QStringLiteral("MISTA")), "mista");
    // The server's own engine reads the same.
    std::vector<Campo> campos;
    ASSERT_FALSE(pg->campos(QStringLiteral("tabela_fun_frente"), campos)) << primeiro(*pg);
    EXPECT_EQ(campos.size(), 2u);

    // Cleanup ignores errors; it runs only when no earlier fatal assertion ended the test, so the
    // first loop drops leftovers on the next run.
    for (const char* sql : {"DROP TABLE tabela_fun_frente", "DROP TABLE tabelaxfun_frente",
                            "DROP TABLE \"Fun_Mista_Frente\"", "DROP TABLE \"FunXMista_Frente\""})
        (void)pg->executar(QString::fromLatin1(sql), {});
}
