// The data-access layer over a front-end whose tables are linked to a real PostgreSQL server:
// the server kind and its fields, the per-user local copy, and the server's failures through
// the error treatment.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "ServidoresReais.h"
#include "base/ErrosBanco.h"
#include "data/Camada_BaseDados.h"
#include "data/Conexao.h"
#include "data/TratamentoErro.h"
#include "engine/Odbc.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <chrono>
#include <functional>
#include <thread>
#include <tuple>

using namespace vvz;
using namespace vvz::teste;

namespace {

/// The test server's connect string: VVZ_ODBC_PG, or the file the ctest set-up writes.
QString conexaoPostgres() {
    const QString direta = qEnvironmentVariable("VVZ_ODBC_PG").trimmed();
    if (!direta.isEmpty()) return direta;
    QFile arquivo(qEnvironmentVariable("VVZ_ODBC_PG_ARQUIVO"));
    if (arquivo.fileName().isEmpty() || !arquivo.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(arquivo.readAll()).trimmed();
}

class CamadaServidor : public ::testing::Test, protected AmbienteDeTeste {
protected:
    void SetUp() override {
        conexao = conexaoPostgres();
        if (conexao.isEmpty()) {
            if (qEnvironmentVariable("CI") == QStringLiteral("true"))
                FAIL() << "no PostgreSQL server for the tests";
            GTEST_SKIP() << "no PostgreSQL server: run through ctest or set VVZ_ODBC_PG";
        }
        mod_TratamentoErro().PastaSistema = dir.path();
        // Tables of this process only, so that tests running side by side do not meet.
        sufixo = QStringLiteral("_%1").arg(::getpid());
        Erro erro;
        servidor = motor::abrirOdbc(conexao, erro);
        ASSERT_TRUE(servidor) << erro.descricao.toStdString();
        for (const QString& sql : {
                 QStringLiteral("DROP TABLE IF EXISTS tabela_config%1").arg(sufixo),
                 QStringLiteral("DROP TABLE IF EXISTS clientes%1").arg(sufixo),
                 QStringLiteral("CREATE TABLE tabela_config%1 (minha_un integer, versao "
                                "varchar(20))")
                     .arg(sufixo),
                 QStringLiteral("INSERT INTO tabela_config%1 VALUES (5, '11.2.3')").arg(sufixo),
                 QStringLiteral("CREATE TABLE clientes%1 (codigo integer UNIQUE, nome "
                                "varchar(50))")
                     .arg(sufixo),
             })
            ASSERT_FALSE(servidor->executar(sql, {})) << sql.toStdString();

        perfil = em(QStringLiteral("perfil"));
        QDir().mkpath(perfil);
        QDir().mkpath(em(QStringLiteral("rede")));
        compartilhado = em(QStringLiteral("rede/frente.mdb"));
        ASSERT_FALSE(motor::criarArquivo(compartilhado, amb.config.senhaSuite(), {}));
        auto frente = motor::abrirArquivo(compartilhado, amb.config.senhaSuite(), erro);
        ASSERT_TRUE(frente);
        for (const auto& [nome, origem] :
             {std::pair{QStringLiteral("TABELA_CONFIG"), QStringLiteral("tabela_config")},
              std::pair{QStringLiteral("CLIENTES"), QStringLiteral("clientes")}})
            ASSERT_FALSE(frente->vincularTabela({nome, QStringLiteral("ODBC;") + conexao,
                                                 origem + sufixo, motor::atributos::kSalvarSenha}))
                << nome.toStdString();
        copia = fPastaCopiaLocal(perfil, QCoreApplication::applicationName(), fNomeExecutavel()) +
                QStringLiteral("frente.mdb");
    }
    void TearDown() override {
        // Its connections go before the tables they read.
        pLiberarCamadaCompartilhada();
        if (servidor) {
            servidor->executar(QStringLiteral("DROP TABLE IF EXISTS tabela_config%1").arg(sufixo),
                               {});
            servidor->executar(QStringLiteral("DROP TABLE IF EXISTS clientes%1").arg(sufixo), {});
        }
    }

    QString fragmento() const { return QStringLiteral(";pwd=") + amb.config.senhaSuite(); }

    /// Links a server table of this test into the shared front-end, then defines the layer on it.
    void vincularEDefinir(Camada_BaseDados& camada, const QString& nome, const QString& origem) {
        Erro erro;
        {
            auto frente = motor::abrirArquivo(compartilhado, amb.config.senhaSuite(), erro);
            ASSERT_TRUE(frente) << erro.descricao.toStdString();
            ASSERT_FALSE(frente->vincularTabela(
                {nome, QStringLiteral("ODBC;") + conexao, origem, motor::atributos::kSalvarSenha}));
        }
        QString local = compartilhado;
        ASSERT_TRUE(camada.BASE_Definir(local, fragmento()).ok());
    }

    /// Marks a file so that a test can tell whether it was replaced.
    void marcar(const QString& arquivo) {
        Erro erro;
        auto b = motor::abrirArquivo(arquivo, amb.config.senhaSuite(), erro);
        ASSERT_TRUE(b) << erro.descricao.toStdString();
        ASSERT_FALSE(b->executar(QStringLiteral("CREATE TABLE MARCA (x INTEGER)"), {}));
    }
    bool marcado(const QString& arquivo) {
        Erro erro;
        auto b = motor::abrirArquivo(arquivo, amb.config.senhaSuite(), erro);
        return b && b->existeTabela(QStringLiteral("MARCA"));
    }

    QString conexao, sufixo, perfil, compartilhado, copia;
    std::unique_ptr<motor::BancoOdbc> servidor;
};

}  // namespace

TEST_F(CamadaServidor, ALinkedFrontEndIsTheServerKindOnALocalCopy) {
    VariavelDeAmbiente variavel("USERPROFILE", perfil.toUtf8());
    Camada_BaseDados camada(amb);
    QString local = compartilhado;
    const Conclusao d = camada.BASE_Definir(local, fragmento());
    ASSERT_TRUE(d.ok()) << d.erro.descricao.toStdString() << " " << interacao.mensagens.size();
    EXPECT_EQ(camada.TipoBancoDados, kTipoServidor);
    EXPECT_EQ(camada.SQL_Servidor, fValorConexao(conexao, QStringLiteral("SERVER")));
    EXPECT_EQ(camada.SQL_Base, fValorConexao(conexao, QStringLiteral("DATABASE")));
    EXPECT_EQ(camada.SQL_User, fValorConexao(conexao, QStringLiteral("UID")));
    EXPECT_EQ(camada.SQL_Password, fValorConexao(conexao, QStringLiteral("PWD")));
    EXPECT_EQ(camada.BancoDados_Local, copia);
    EXPECT_EQ(camada.BancoOriginalLocal(), compartilhado);
    EXPECT_EQ(camada.BancoCopiaLocal(), copia);
    EXPECT_EQ(camada.vBancoOriginal_Conexao, QStringLiteral("ODBC;") + conexao);
    EXPECT_EQ(camada.MinhaUN, 5);  // read from the server through the copy's link
    EXPECT_EQ(camada.VersaoBase, QStringLiteral("11"));
    EXPECT_EQ(camada.VersaoCompletaBase, QStringLiteral("11.2.3"));
    EXPECT_TRUE(QFileInfo(copia).isFile());
    EXPECT_TRUE(interacao.mensagens.empty());

    // The refresh keeps the shared file as the original: the copy is never its own source.
    ASSERT_TRUE(camada.BASE_Refresh().ok());
    EXPECT_EQ(camada.BancoOriginalLocal(), compartilhado);
    EXPECT_EQ(camada.BancoDados_Local, copia);
    EXPECT_EQ(camada.TipoBancoDados, kTipoServidor);
}

TEST_F(CamadaServidor, ACopyHeldOpenByAnotherProcessIsReusedOtherwiseRenewed) {
    VariavelDeAmbiente variavel("USERPROFILE", perfil.toUtf8());
    {
        Camada_BaseDados camada(amb);
        QString local = compartilhado;
        ASSERT_TRUE(camada.BASE_Definir(local, fragmento()).ok());
    }
    marcar(copia);
    {
        const Processo outro = Processo::travar(copia);
        Camada_BaseDados camada(amb);
        QString local = compartilhado;
        ASSERT_TRUE(camada.BASE_Definir(local, fragmento()).ok());
        EXPECT_EQ(camada.BancoDados_Local, copia);
        EXPECT_EQ(camada.MinhaUN, 5);
    }
    EXPECT_TRUE(marcado(copia));  // used as it was

    {
        Camada_BaseDados camada(amb);
        QString local = compartilhado;
        // Asked to keep it, the copy stays too.
        ASSERT_TRUE(camada.BASE_Definir(local, fragmento(), false, true, false, false, true).ok());
    }
    EXPECT_TRUE(marcado(copia));
    {
        Camada_BaseDados camada(amb);
        QString local = compartilhado;
        ASSERT_TRUE(camada.BASE_Definir(local, fragmento()).ok());
    }
    EXPECT_FALSE(marcado(copia));  // free: made again from the shared file
    EXPECT_TRUE(interacao.mensagens.empty());
}

TEST_F(CamadaServidor, ServerFailuresReachTheirClassesAndMessages) {
    VariavelDeAmbiente variavel("USERPROFILE", perfil.toUtf8());
    auto* camada = new Camada_BaseDados(amb);
    pDefinirCamadaCompartilhada(std::unique_ptr<Camada_BaseDados>(camada));
    QString local = compartilhado;
    ASSERT_TRUE(camada->BASE_Definir(local, fragmento()).ok());
    motor::Banco& banco = *camada->BancoDados;
    const QString insercao =
        QStringLiteral("INSERT INTO CLIENTES (codigo, nome) VALUES (1, 'Ana')");
    ASSERT_FALSE(banco.executar(insercao, {}));

    // A duplicate key: retried silently when the caller tolerates duplicates, else reported.
    Erro erro = banco.executar(insercao, {});
    ASSERT_EQ(erro.numero, erros::kChamadaOdbcFalhou);
    camada->Erro_Carregar(erro);
    EXPECT_EQ(camada->ErroNumero, erros::kChaveDuplicadaUnica);
    EXPECT_EQ(camada->Erro_Tratar(true, QStringLiteral("M.R"), {}, false, true).resposta,
              kRespostaRepetir);
    EXPECT_TRUE(interacao.mensagens.empty());
    EXPECT_TRUE(camada->Func_Get_Error_DAO().startsWith(kCrLf + QStringLiteral("(2601-")));
    camada->Erro_Carregar(banco.executar(insercao, {}));
    EXPECT_EQ(camada->Erro_Tratar(true, QStringLiteral("M.R")).resposta, kRespostaCancelar);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_TRUE(interacao.mensagens.back().texto.startsWith(
        QStringLiteral("Ocorreu o erro 2601 na base de dados (SQL Server). ")));

    // A time-out of a pass-through query is an ordinary failure, reported with its number.
    ASSERT_FALSE(
        banco.criarConsulta({QStringLiteral("Espera"), QStringLiteral("SELECT pg_sleep(5)"),
                             QStringLiteral("ODBC;") + conexao, true, 1}));
    std::vector<motor::Resultado> resultados;
    erro = banco.executarConsulta(QStringLiteral("Espera"), resultados);
    ASSERT_TRUE(erro);
    camada->Erro_Carregar(erro);
    EXPECT_EQ(camada->ErroNumero, 3234);
    const Tratamento tempo = camada->Erro_Tratar(true, QStringLiteral("M.R"));
    EXPECT_EQ(tempo.resposta, kRespostaCancelar);
    EXPECT_FALSE(tempo.encerrarPrograma);
    EXPECT_TRUE(interacao.mensagens.back().texto.startsWith(
        QStringLiteral("Ocorreu o erro 3234 na base de dados (SQL Server). ")));
}

namespace {

/// Runs the layer's work as the victim of a real deadlock on a table of two rows (1 and 2) whose
/// update trigger pauses a second on row 1 after taking it: another connection takes row 2, waits
/// until the layer's statement pauses on row 1, and asks for row 1. Its own deadlock check, a
/// moment later, finds no cycle (the layer is pausing, not waiting), and the server checks no
/// more for it; when the layer then asks for row 2 the cycle is closed, and the layer's check
/// finds it and rolls its statement back. The other connection then gets row 1 and commits. The
/// rows are written again first, in key order, so that a scan takes row 1 before row 2. Should
/// the machine be so slow that the other connection asks only after the pause, the server may
/// pick it instead, and the whole is run again. False when the layer was never the victim.
bool comImpasse(const QString& conexao, const QString& tabela, const std::function<void()>& vObra) {
    for (int tentativa = 0; tentativa < 5; ++tentativa) {
        Erro erro;
        auto outra = motor::abrirOdbc(conexao, erro);
        auto observador = motor::abrirOdbc(conexao, erro);
        if (!outra || !observador) {
            ADD_FAILURE() << erro.descricao.toStdString();
            return false;
        }
        outra->definirTempoLimite(30);
        motor::Resultado r;
        for (const QString& sql :
             {QStringLiteral("DELETE FROM ") + tabela,
              QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" VALUES (1, 0), (2, 0)"),
              QStringLiteral("SELECT pg_backend_pid()")})
            if (observador->consultar(sql, {}, r)) ADD_FAILURE() << sql.toStdString();
        // (The trigger does not pause for it.)
        if (outra->consultar(QStringLiteral("SELECT pg_backend_pid()"), {}, r) ||
            outra->executar(QStringLiteral("SET application_name = 'vvz_outra'"), {}) ||
            r.linhas.empty() || outra->executar(QStringLiteral("BEGIN"), {}) ||
            outra->executar(QStringLiteral("UPDATE %1 SET v = v WHERE id = 2").arg(tabela), {})) {
            ADD_FAILURE() << "the other connection could not take row 2";
            return false;
        }
        const qint64 pid = r.linhas.front().value(0).toLongLong();
        Erro daOutra;
        std::thread linha([&] {
            using namespace std::chrono_literals;
            for (int i = 0; i < 4000; ++i) {
                motor::Resultado espera;
                if (!observador->consultar(
                        QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                       "wait_event = 'PgSleep' AND pid <> ? AND query LIKE ?"),
                        {pid, QLatin1Char('%') + tabela + QLatin1Char('%')}, espera) &&
                    !espera.linhas.empty() && espera.linhas.front().value(0).toInt() > 0)
                    break;
                std::this_thread::sleep_for(5ms);
            }
            daOutra =
                outra->executar(QStringLiteral("UPDATE %1 SET v = v WHERE id = 1").arg(tabela), {});
            (void)outra->executar(daOutra ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT"),
                                  {});
        });
        vObra();
        linha.join();
        if (!daOutra) return true;
    }
    return false;
}

}  // namespace

// A deadlock victim is sent again only when the server undid all it did: one statement outside
// the caller's own transaction. Inside it the server rolled back the caller's whole transaction,
// and in a batch an earlier statement may have committed on its own: sending either again would
// apply part of the work twice, so the deadlock is reported instead.
TEST_F(CamadaServidor, ADeadlockVictimIsSentAgainOnlyWhenTheServerUndidAllOfIt) {
    VariavelDeAmbiente variavel("USERPROFILE", perfil.toUtf8());
    const QString impasse = QStringLiteral("impasse") + sufixo;
    const QString diario = QStringLiteral("diario") + sufixo;
    for (const QString& sql :
         {QStringLiteral("DROP TABLE IF EXISTS ") + impasse,
          QStringLiteral("DROP TABLE IF EXISTS ") + diario,
          QStringLiteral("CREATE TABLE ") + impasse +
              QStringLiteral(" (id integer PRIMARY KEY, v integer)"),
          QStringLiteral("CREATE TABLE ") + diario + QStringLiteral(" (n integer)"),
          QStringLiteral("CREATE OR REPLACE FUNCTION %1_pausa() RETURNS trigger LANGUAGE plpgsql "
                         "AS $$ BEGIN IF OLD.id = 1 AND current_setting('application_name') <> "
                         "'vvz_outra' THEN PERFORM pg_sleep(1); END IF; RETURN NEW; END $$")
              .arg(impasse),
          QStringLiteral("CREATE TRIGGER pausa BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE "
                         "FUNCTION %1_pausa()")
              .arg(impasse)})
        ASSERT_FALSE(servidor->executar(sql, {})) << sql.toStdString();
    struct Remover {
        motor::BancoOdbc& s;
        QString impasse, diario;
        ~Remover() {
            for (const QString& sql :
                 {QStringLiteral("DROP TABLE ") + impasse, QStringLiteral("DROP TABLE ") + diario,
                  QStringLiteral("DROP FUNCTION %1_pausa()").arg(impasse)})
                (void)s.executar(sql, {});
        }
    } remover{*servidor, impasse, diario};
    Camada_BaseDados camada(amb);
    ASSERT_NO_FATAL_FAILURE(vincularEDefinir(camada, QStringLiteral("TABELA_IMPASSE"), impasse));
    const auto valores = [&] {
        motor::Resultado r;
        EXPECT_FALSE(servidor->consultar(
            QStringLiteral("SELECT v FROM %1 ORDER BY id").arg(impasse), {}, r));
        QList<int> v;
        for (const QVariantList& l : r.linhas) v << l.value(0).toInt();
        return v;
    };
    const QString atualizar = QStringLiteral("UPDATE TABELA_IMPASSE SET v = v + 1");
    Erro erro;

    // One statement: the server undid it whole, and it is sent again and applied once.
    EXPECT_TRUE(comImpasse(conexao, impasse, [&] {
        QString sql = atualizar;
        erro = camada.COMANDO_Executar(sql, false, true);
    }));
    EXPECT_FALSE(erro) << camada.ErroDescricao.toStdString();
    EXPECT_EQ(valores(), (QList<int>{1, 1}));
    EXPECT_TRUE(interacao.mensagens.empty());

    // The same statement in the caller's transaction: reported, not sent again.
    camada.EmTransacao = true;
    EXPECT_TRUE(comImpasse(conexao, impasse, [&] {
        interacao.mensagens.clear();
        QString sql = atualizar;
        erro = camada.COMANDO_Executar(sql, false, true);
    }));
    camada.EmTransacao = false;
    EXPECT_TRUE(erro);
    EXPECT_EQ(camada.ErroNumero, erros::kVitimaDeadlock);
    EXPECT_EQ(valores(), (QList<int>{0, 0}));
    const QString inicio = QStringLiteral("Ocorreu o erro 1205 na base de dados (SQL Server). ");
    QStringList textos;
    for (const auto& m : interacao.mensagens) textos << m.texto.left(inicio.size());
    EXPECT_EQ(textos, QStringList{inicio});

    // A batch whose first statement commits before the second is the victim (this server
    // commits a batch's statements together unless told to in between; the servers the layer is
    // written for commit each on its own): sent again, the first would be applied twice.
    const QString lote =
        QStringLiteral("INSERT INTO %1 VALUES (1); COMMIT; UPDATE %2 SET v = v + 1")
            .arg(diario, impasse);
    ASSERT_FALSE(camada.BancoDados->criarConsulta(
        {QStringLiteral("Lote"), lote,
         camada.BancoDados->tabela(QStringLiteral("TABELA_CONFIG"))->conexao, true, 30}));
    Tratamento tratamento;
    bool feito = true;
    EXPECT_TRUE(comImpasse(conexao, impasse, [&] {
        interacao.mensagens.clear();
        (void)servidor->executar(QStringLiteral("DELETE FROM ") + diario, {});
        feito = camada.fExecutarRepetindo(
            [&] {
                std::vector<motor::Resultado> resultados;
                return camada.BancoDados->executarConsulta(QStringLiteral("Lote"), resultados);
            },
            lote, tratamento, true, QStringLiteral("M.R"));
    }));
    EXPECT_FALSE(feito);
    EXPECT_EQ(camada.ErroNumero, erros::kVitimaDeadlock);
    EXPECT_EQ(tratamento.resposta, kRespostaCancelar);
    motor::Resultado r;
    ASSERT_FALSE(servidor->consultar(QStringLiteral("SELECT count(*) FROM ") + diario, {}, r));
    EXPECT_EQ(r.linhas.at(0).value(0).toInt(), 1);
    EXPECT_EQ(valores(), (QList<int>{0, 0}));
    EXPECT_EQ(interacao.mensagens.size(), 1u);
}

// The front-end's links lead to a server that is not there: the configuration cannot be read,
// and the definition says so rather than going on with a business unit of 1.
TEST_F(CamadaServidor, AFrontEndWhoseServerIsDownDoesNotDefine) {
    {
        Erro erro;
        auto frente = motor::abrirArquivo(compartilhado, amb.config.senhaSuite(), erro);
        ASSERT_TRUE(frente) << erro.descricao.toStdString();
        motor::Resultado r;
        ASSERT_FALSE(
            frente->consultar(QStringLiteral("SELECT nome, conexao FROM _vvz_vinculos"), {}, r));
        ASSERT_FALSE(r.linhas.empty());
        for (const QVariantList& linha : r.linhas) {
            // Nothing listens on a port just found free.
            QString desligado = linha.at(1).toString();
            desligado.replace(QRegularExpression(QStringLiteral("(?i)(;port=)[0-9]+")),
                              QStringLiteral("\\1%1").arg(portaLivre()));
            if (desligado == linha.at(1).toString())
                desligado += QStringLiteral(";PORT=%1").arg(portaLivre());
            ASSERT_FALSE(frente->executar(
                QStringLiteral("UPDATE _vvz_vinculos SET conexao = ? WHERE nome = ?"),
                {desligado, linha.at(0)}));
        }
    }
    VariavelDeAmbiente variavel("USERPROFILE", perfil.toUtf8());
    Camada_BaseDados camada(amb);
    QString local = compartilhado;
    const Conclusao d = camada.BASE_Definir(local, fragmento(), true);
    EXPECT_FALSE(d.ok());
    EXPECT_TRUE(d.erro);

    // The tool says so with its exit code.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("USERPROFILE"), perfil);
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(VVZ_FERRAMENTA_DADOS), {QStringLiteral("definir"), compartilhado});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_NE(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    EXPECT_FALSE(QString::fromUtf8(p.readAllStandardOutput())
                     .split(QLatin1Char('\n'))
                     .contains(QStringLiteral("estado\tMinhaUN\t1")));
}

TEST_F(CamadaServidor, AKilledConnectionEndsTheProgramAfterItsBox) {
    VariavelDeAmbiente variavel("USERPROFILE", perfil.toUtf8());
    auto* camada = new Camada_BaseDados(amb);
    pDefinirCamadaCompartilhada(std::unique_ptr<Camada_BaseDados>(camada));
    QString local = compartilhado;
    ASSERT_TRUE(camada->BASE_Definir(local, fragmento()).ok());
    motor::Banco& banco = *camada->BancoDados;
    const QString insercao =
        QStringLiteral("INSERT INTO CLIENTES (codigo, nome) VALUES (1, 'Ana')");
    std::vector<motor::Resultado> resultados;
    // A duplicate key first: an earlier failure on the connection must not colour the loss.
    ASSERT_FALSE(banco.executar(insercao, {}));
    camada->Erro_Carregar(banco.executar(insercao, {}));
    ASSERT_EQ(camada->ErroNumero, erros::kChaveDuplicadaUnica);
    // The server drops the layer's connection: the program must end after the box.
    ASSERT_FALSE(banco.criarConsulta({QStringLiteral("Processo"),
                                      QStringLiteral("SELECT pg_backend_pid() AS pid"),
                                      QStringLiteral("ODBC;") + conexao, true, 30}));
    ASSERT_FALSE(banco.executarConsulta(QStringLiteral("Processo"), resultados));
    ASSERT_FALSE(resultados.empty());
    ASSERT_FALSE(resultados.front().linhas.empty());
    const qint64 pid = resultados.front().linhas.front().value(0).toLongLong();
    motor::Resultado r;
    ASSERT_FALSE(servidor->consultar(
        QStringLiteral("SELECT pg_terminate_backend(CAST(? AS integer))"), {pid}, r));
    const Erro erro = banco.executar(insercao, {});
    ASSERT_TRUE(erro);
    camada->Erro_Carregar(erro);
    EXPECT_TRUE(erros::fConexaoPerdida(camada->ErroNumero))
        << camada->ErroNumero << " " << banco.errosDoMotor().front().estado.toStdString();
    interacao.mensagens.clear();
    const Tratamento perdida = camada->Erro_Tratar(true, QStringLiteral("M.R"));
    EXPECT_TRUE(perdida.encerrarPrograma);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens.front().titulo, QStringLiteral("A T E N Ç Ã O"));
    EXPECT_TRUE(interacao.mensagens.front().texto.contains(
        kCrLf + QStringLiteral("Não foi possível se conectar ao SQL Server.") + kCrLf));
    EXPECT_TRUE(interacao.mensagens.front().texto.endsWith(
        kCrLf + kCrLf + QStringLiteral("O programa será encerrado!")));

    // Shown and logged with the server's list, and never with a password.
    Sub_MsgErr_GravaLog(amb,
                        QStringLiteral("Ocorreu o erro 3146 - ODBC--falha na chamada. ") +
                            camada->vBancoOriginal_Conexao,
                        QStringLiteral("M.R"));
    const QString log = QString::fromUtf8(ler(dir.filePath(QStringLiteral("LOGs/Log_Err.txt"))));
    EXPECT_TRUE(log.contains(QStringLiteral("(10054-")) || log.contains(QStringLiteral("(3151-")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(camada->SQL_Password)) << log.toStdString();
    EXPECT_FALSE(interacao.mensagens.back().texto.contains(camada->SQL_Password));
}

TEST_F(CamadaServidor, TheToolLinksAFrontEndAndDefinesItOnTheServer) {
    const QString novo = em(QStringLiteral("rede/novo.mdb"));
    ASSERT_FALSE(motor::criarArquivo(novo, amb.config.senhaSuite(), {}));
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("USERPROFILE"), perfil);
    const auto rodar = [&](const QStringList& argumentos, const QByteArray& entrada = {}) {
        QProcess p;
        p.setProcessEnvironment(ambiente);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(VVZ_FERRAMENTA_DADOS), argumentos);
        p.write(entrada);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000));
        return std::tuple{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                          QString::fromUtf8(p.readAllStandardError())};
    };
    // The connect string, password and all, comes on standard input, not on the command line.
    const auto [vinculo, vOut, vErr] =
        rodar({QStringLiteral("vincular"), novo, QStringLiteral("TABELA_CONFIG"),
               QStringLiteral("-"), QStringLiteral("tabela_config") + sufixo},
              conexao.toUtf8() + '\n');
    ASSERT_EQ(vinculo, 0) << vErr.toStdString();

    const auto [codigo, out, err] =
        rodar({QStringLiteral("definir"), novo, QStringLiteral("--copiar")});
    ASSERT_EQ(codigo, 0) << err.toStdString();
    const QString copiaNova = perfil + QStringLiteral("/Temp/vuveruzarav-dados/novo.mdb");
    for (const QString& linha :
         {QStringLiteral("estado\tTipoBancoDados\t1"),
          QStringLiteral("estado\tBancoDados_Local\t") + copiaNova,
          QStringLiteral("estado\tVersaoBase\t11"), QStringLiteral("estado\tMinhaUN\t5"),
          QStringLiteral("estado\tSQL_Servidor\t") +
              fValorConexao(conexao, QStringLiteral("SERVER")),
          QStringLiteral("estado\tSQL_User\t") + fValorConexao(conexao, QStringLiteral("UID"))})
        EXPECT_TRUE(out.split(QLatin1Char('\n')).contains(linha)) << linha.toStdString() << "\n"
                                                                  << out.toStdString();
    EXPECT_FALSE(out.contains(fValorConexao(conexao, QStringLiteral("PWD"))));
    EXPECT_FALSE(out.contains(QStringLiteral("Password"), Qt::CaseInsensitive));

    // A table that the server does not have is refused, and the password stays out of the text.
    const auto [falha, fOut, fErr] =
        rodar({QStringLiteral("vincular"), novo, QStringLiteral("FALTA"), conexao,
               QStringLiteral("nao_existe") + sufixo});
    EXPECT_NE(falha, 0);
    EXPECT_TRUE(fErr.startsWith(QStringLiteral("erro: Ocorreu o erro "))) << fErr.toStdString();
    EXPECT_FALSE(fErr.contains(fValorConexao(conexao, QStringLiteral("PWD"))));
}

TEST_F(CamadaServidor, AStaleCopyIsMadeAgainUnlessAnotherProcessHoldsIt) {
    VariavelDeAmbiente variavel("USERPROFILE", perfil.toUtf8());
    Camada_BaseDados camada(amb);
    QString local = compartilhado;
    ASSERT_TRUE(camada.BASE_Definir(local, fragmento()).ok());
    // The copy's link now differs from the one it was copied with: it is stale.
    QString outra = QStringLiteral("ODBC;") + conexao;
    outra.replace(QStringLiteral("SERVER="), QStringLiteral("Server="));
    ASSERT_FALSE(camada.BancoDados->atualizarVinculo(QStringLiteral("TABELA_CONFIG"), outra));
    ASSERT_FALSE(camada.BancoDados->executar(QStringLiteral("CREATE TABLE MARCA (x INTEGER)"), {}));

    {
        const Processo outro = Processo::travar(copia);
        const Conclusao d = camada.BASE_Refresh();
        EXPECT_TRUE(d.encerrarPrograma);
        ASSERT_EQ(interacao.mensagens.size(), 1u);
        EXPECT_EQ(interacao.mensagens.front().texto,
                  QStringLiteral("Não foi possível atualizar a versão da base ") + copia + kCrLf +
                      QStringLiteral("Certifique-se que ninguém esteja utilizando este arquivo!"));
    }
    EXPECT_TRUE(marcado(copia));  // never written over while held

    interacao.mensagens.clear();
    ASSERT_TRUE(camada.BASE_Refresh().ok());
    EXPECT_FALSE(marcado(copia));  // made again from the shared file
    EXPECT_EQ(camada.BancoDados_Local, copia);
    EXPECT_EQ(camada.BancoOriginalLocal(), compartilhado);
    EXPECT_EQ(camada.BancoDados->tabela(QStringLiteral("TABELA_CONFIG"))->conexao,
              QStringLiteral("ODBC;") + conexao);
    EXPECT_TRUE(interacao.mensagens.empty());
}

TEST_F(CamadaServidor, EditableReadsSeekAndCommandsGoThroughTheLinkedTables) {
    VariavelDeAmbiente variavel("USERPROFILE", perfil.toUtf8());
    const QString produtos = QStringLiteral("produtos%1").arg(sufixo);
    ASSERT_FALSE(servidor->executar(QStringLiteral("DROP TABLE IF EXISTS ") + produtos, {}));
    ASSERT_FALSE(servidor->executar(QStringLiteral("CREATE TABLE ") + produtos +
                                        QStringLiteral(" (codigo integer PRIMARY KEY, nome "
                                                       "varchar(50))"),
                                    {}));
    struct Remover {
        motor::BancoOdbc& s;
        QString t;
        ~Remover() { (void)s.executar(QStringLiteral("DROP TABLE IF EXISTS ") + t, {}); }
    } remover{*servidor, produtos};
    Camada_BaseDados camada(amb);
    ASSERT_NO_FATAL_FAILURE(vincularEDefinir(camada, QStringLiteral("TABELA_PRODUTOS"), produtos));
    ASSERT_EQ(camada.TipoBancoDados, kTipoServidor);

    // Commands run as on a file reach the server through the link and count its rows.
    for (int i = 1; i <= 3; ++i) {
        QString sql = QStringLiteral(
                          "INSERT INTO TABELA_PRODUTOS (codigo, nome) VALUES (%1, "
                          "'Item %1')")
                          .arg(i);
        ASSERT_FALSE(camada.COMANDO_Executar(sql, true, true)) << sql.toStdString();
        EXPECT_EQ(camada.RegistrosAfetados, 1);
    }
    ASSERT_FALSE(camada.EDITAR_CampoValor(QStringLiteral("nome"), QStringLiteral("O'Neil"), 0));
    ASSERT_FALSE(camada.EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRODUTOS"),
                                               QStringLiteral("codigo >= 2"), true, true));
    EXPECT_EQ(camada.RegistrosAfetados, 2);
    EXPECT_TRUE(camada.EditarCampoValor.empty());

    // An editable read of a table name reads it whole through the link.
    Erro erro;
    auto r = camada.CONSULTA_Carregar(QStringLiteral("TABELA_PRODUTOS"), erro, true);
    ASSERT_TRUE(r && r->editavel()) << erro.descricao.toStdString();
    EXPECT_EQ(r->RecordCount(), 3);

    // The seek loads the matching rows again, the key bound as a value.
    EXPECT_FALSE(camada.CONSULTA_Seek(r, QStringLiteral("TABELA_PRODUTOS"),
                                      QStringLiteral("PrimaryKey"), QStringLiteral("codigo"),
                                      QStringLiteral("2"), QStringLiteral("0"), erro));
    ASSERT_FALSE(erro) << erro.descricao.toStdString();
    EXPECT_EQ(r->campo(QStringLiteral("nome")).toString(), QStringLiteral("O'Neil"));
    EXPECT_FALSE(camada.CONSULTA_Seek(r, QStringLiteral("TABELA_PRODUTOS"), {},
                                      QStringLiteral("nome|codigo"), QStringLiteral("O'Neil|3"),
                                      QStringLiteral("1|0"), erro));
    EXPECT_EQ(r->RecordCount(), 1);
    EXPECT_TRUE(camada.CONSULTA_Seek(r, QStringLiteral("TABELA_PRODUTOS"), {},
                                     QStringLiteral("nome"), QStringLiteral("x' OR '1'='1"),
                                     QStringLiteral("1"), erro));
    EXPECT_FALSE(erro);
    // The set is editable: a change is written to the server.
    ASSERT_FALSE(camada.CONSULTA_Seek(r, QStringLiteral("TABELA_PRODUTOS"), {},
                                      QStringLiteral("codigo"), QStringLiteral("1"),
                                      QStringLiteral("0"), erro));
    ASSERT_FALSE(r->registros()->Edit());
    ASSERT_FALSE(r->registros()->definir(QStringLiteral("nome"), QStringLiteral("Editado")));
    ASSERT_FALSE(r->registros()->Update());
    motor::Resultado lido;
    ASSERT_FALSE(servidor->consultar(
        QStringLiteral("SELECT nome FROM ") + produtos + QStringLiteral(" WHERE codigo = 1"), {},
        lido));
    ASSERT_EQ(lido.linhas.size(), 1u);
    EXPECT_EQ(lido.linhas[0].value(0).toString(), QStringLiteral("Editado"));
    EXPECT_TRUE(interacao.mensagens.empty());
}

namespace {

/// A front-end over a schema of this process alone on the test server, so that the server's
/// table listing meets no table of a test running beside it: the connect string puts the
/// schema first in the search path, and a view in it plays the server's catalogue of user
/// tables (sysobjects), which this server does not have.
class VinculosServidor : public ::testing::Test, protected AmbienteDeTeste {
protected:
    void SetUp() override {
        const QString base = conexaoPostgres();
        if (base.isEmpty()) {
            if (qEnvironmentVariable("CI") == QStringLiteral("true"))
                FAIL() << "no PostgreSQL server for the tests";
            GTEST_SKIP() << "no PostgreSQL server: run through ctest or set VVZ_ODBC_PG";
        }
        mod_TratamentoErro().PastaSistema = dir.path();
        const int pid = ::getpid();
        esquema = QStringLiteral("vvz_vinculos_%1").arg(pid);
        sufixo = QStringLiteral("_%1").arg(pid);
        Erro erro;
        administrador = motor::abrirOdbc(base, erro);
        ASSERT_TRUE(administrador) << erro.descricao.toStdString();
        ASSERT_FALSE(administrador->executar(
            QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(esquema), {}));
        ASSERT_FALSE(administrador->executar(QStringLiteral("CREATE SCHEMA %1").arg(esquema), {}));
        conexao = base + QStringLiteral(";ConnSettings=SET search_path TO ") + esquema;
        servidor = motor::abrirOdbc(conexao, erro);
        ASSERT_TRUE(servidor) << erro.descricao.toStdString();
        for (const QString& sql : {
                 QStringLiteral("CREATE VIEW sysobjects AS SELECT table_name AS name, 'U' AS "
                                "xtype FROM information_schema.tables WHERE table_schema = "
                                "current_schema() AND table_type = 'BASE TABLE'"),
                 QStringLiteral("CREATE TABLE tabela_config (minha_un integer, versao "
                                "varchar(20))"),
                 QStringLiteral("INSERT INTO tabela_config VALUES (5, '11.2.3')"),
                 QStringLiteral("CREATE TABLE %1 (codigo integer PRIMARY KEY, nome varchar(50))")
                     .arg(nome("a")),
                 QStringLiteral("CREATE TABLE %1 (codigo integer)").arg(nome("b")),
             })
            ASSERT_FALSE(servidor->executar(sql, {})) << sql.toStdString();

        perfil = em(QStringLiteral("perfil"));
        QDir().mkpath(perfil);
        QDir().mkpath(em(QStringLiteral("rede")));
        compartilhado = em(QStringLiteral("rede/frente.mdb"));
        ASSERT_FALSE(
            motor::criarArquivo(compartilhado, amb.config.senhaSuite(),
                                {QStringLiteral("CREATE TABLE TABELA_LOCAL (x INTEGER)")}));
        auto frente = motor::abrirArquivo(compartilhado, amb.config.senhaSuite(), erro);
        ASSERT_TRUE(frente);
        // The configuration table by its schema, the others by the names the server lists.
        for (const auto& [link, origem] :
             {std::pair{QStringLiteral("TABELA_CONFIG"),
                        esquema + QStringLiteral(".tabela_config")},
              std::pair{nome("a").toUpper(), nome("a")}, std::pair{nome("b").toUpper(), nome("b")}})
            ASSERT_FALSE(frente->vincularTabela(
                {link, QStringLiteral("ODBC;") + conexao, origem, motor::atributos::kSalvarSenha}))
                << link.toStdString();
        copia = fPastaCopiaLocal(perfil, QCoreApplication::applicationName(), fNomeExecutavel()) +
                QStringLiteral("frente.mdb");
    }
    void TearDown() override {
        servidor.reset();
        if (administrador)
            (void)administrador->executar(
                QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(esquema), {});
    }

    /// A table name of this process.
    QString nome(const char* letra) const {
        return QStringLiteral("tabela_") + QLatin1String(letra) + sufixo;
    }
    QString fragmento() const { return QStringLiteral(";pwd=") + amb.config.senhaSuite(); }
    void definir(Camada_BaseDados& camada, bool copiar = true) {
        QString local = compartilhado;
        const Conclusao d = camada.BASE_Definir(local, fragmento(), false, copiar);
        ASSERT_TRUE(d.ok()) << d.erro.descricao.toStdString();
        ASSERT_EQ(camada.TipoBancoDados, kTipoServidor);
    }

    QString esquema, sufixo, conexao, perfil, compartilhado, copia;
    std::unique_ptr<motor::BancoOdbc> administrador, servidor;
};

}  // namespace

TEST_F(VinculosServidor, TheLinkRefreshAfterAServerTableIsDropped) {
    VariavelDeAmbiente variavel("USERPROFILE", perfil.toUtf8());
    Camada_BaseDados camada(amb);
    definir(camada);
    ASSERT_EQ(camada.BancoDados_Local, copia);
    ASSERT_TRUE(camada.Existe_Tabela(nome("b")));
    // B is dropped on the server and C made there by someone else.
    ASSERT_FALSE(servidor->executar(QStringLiteral("DROP TABLE ") + nome("b"), {}));
    ASSERT_FALSE(servidor->executar(
        QStringLiteral("CREATE TABLE %1 (codigo integer, nome varchar(20))").arg(nome("c")), {}));

    ASSERT_TRUE(camada.Est_Tabela_AtualizarVinculos()) << camada.ErroDescricao.toStdString();
    EXPECT_FALSE(camada.Existe_Tabela(nome("b")));
    EXPECT_TRUE(camada.Existe_Campo(nome("c"), QStringLiteral("nome")));
    EXPECT_TRUE(camada.Existe_Tabela(nome("a")));
    // A local table of the front-end holds data: never taken for a link.
    EXPECT_TRUE(camada.Existe_Tabela(QStringLiteral("TABELA_LOCAL")));
    // The layer is defined again on its copy, and the new link reaches the server.
    EXPECT_EQ(camada.BancoDados_Local, copia);
    EXPECT_EQ(camada.BancoOriginalLocal(), compartilhado);
    EXPECT_EQ(camada.MinhaUN, 5);
    QString insercao =
        QStringLiteral("INSERT INTO %1 (codigo, nome) VALUES (1, 'Ana')").arg(nome("c").toUpper());
    ASSERT_FALSE(camada.COMANDO_Executar(insercao, true, true));
    EXPECT_EQ(camada.RegistrosAfetados, 1);
    EXPECT_TRUE(interacao.mensagens.empty());

    // The shared file received the links: another user's definition sees C and not B.
    {
        const QString outroPerfil = em(QStringLiteral("outro"));
        QDir().mkpath(outroPerfil);
        VariavelDeAmbiente outro("USERPROFILE", outroPerfil.toUtf8());
        Camada_BaseDados outra(amb);
        definir(outra);
        EXPECT_TRUE(fDentroDaPasta(outra.BancoDados_Local, outroPerfil));
        EXPECT_TRUE(outra.Existe_Tabela(nome("c")));
        EXPECT_FALSE(outra.Existe_Tabela(nome("b")));
    }

    // Opened without a local copy, the links go into the shared file itself, which stays open.
    Camada_BaseDados direta(amb);
    definir(direta, false);
    ASSERT_EQ(direta.BancoDados_Local, compartilhado);
    ASSERT_FALSE(
        servidor->executar(QStringLiteral("CREATE TABLE %1 (x integer)").arg(nome("e")), {}));
    ASSERT_TRUE(direta.Est_Tabela_AtualizarVinculos()) << direta.ErroDescricao.toStdString();
    EXPECT_EQ(direta.BancoDados_Local, compartilhado);
    EXPECT_TRUE(direta.Existe_Tabela(nome("e")));
    EXPECT_TRUE(interacao.mensagens.empty());

    // A failure is loaded from the server's list and reported under the refresh's name.
    ASSERT_FALSE(servidor->executar(QStringLiteral("DROP VIEW sysobjects"), {}));
    EXPECT_FALSE(direta.Est_Tabela_AtualizarVinculos());
    EXPECT_EQ(direta.ErroNumero, motor::servidor::kObjetoInvalido);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    const QString& texto = interacao.mensagens.front().texto;
    EXPECT_TRUE(
        texto.startsWith(QStringLiteral("Ocorreu o erro 208 na base de dados (SQL Server). ")))
        << texto.toStdString();
    EXPECT_TRUE(texto.endsWith(kCrLf + kCrLf +
                               QStringLiteral("(Camada_BaseDados.Est_Tabela_AtualizarVinculos)")))
        << texto.toStdString();
    EXPECT_TRUE(direta.BancoDados);
}

// The refresh writes the links over the shared front-end only while nobody else has it open, as
// the definition does when it makes a stale copy again; the layer goes on with its own copy.
TEST_F(VinculosServidor, TheLinksReachTheSharedFileOnlyWhileNobodyHoldsIt) {
    VariavelDeAmbiente variavel("USERPROFILE", perfil.toUtf8());
    Camada_BaseDados camada(amb);
    definir(camada);
    ASSERT_EQ(camada.BancoDados_Local, copia);
    ASSERT_FALSE(
        servidor->executar(QStringLiteral("CREATE TABLE %1 (x integer)").arg(nome("c")), {}));
    const QByteArray antes = ler(compartilhado);
    {
        const Processo outro = Processo::travar(compartilhado);
        EXPECT_FALSE(camada.Est_Tabela_AtualizarVinculos());
        EXPECT_EQ(camada.ErroNumero, erros::kBancoAbertoExclusivo);
        QStringList avisos;
        for (const auto& m : interacao.mensagens)
            if (m.icone == Icone::erro) avisos << m.texto;
        EXPECT_EQ(interacao.mensagens.size(), 1u);
        EXPECT_EQ(avisos,
                  QStringList{QStringLiteral("Não foi possível atualizar a versão da base ") +
                              compartilhado + kCrLf +
                              QStringLiteral("Certifique-se que ninguém esteja utilizando "
                                             "este arquivo!")});
    }
    EXPECT_TRUE(ler(compartilhado) == antes);  // never written over while held
    EXPECT_EQ(camada.BancoDados_Local, copia);
    EXPECT_EQ(camada.BancoOriginalLocal(), compartilhado);
    EXPECT_TRUE(camada.Existe_Tabela(nome("c")));

    // Let go, the next refresh that links a table copies the links over it.
    interacao.mensagens.clear();
    ASSERT_FALSE(
        servidor->executar(QStringLiteral("CREATE TABLE %1 (x integer)").arg(nome("d")), {}));
    ASSERT_TRUE(camada.Est_Tabela_AtualizarVinculos()) << camada.ErroDescricao.toStdString();
    EXPECT_TRUE(interacao.mensagens.empty());
    Erro erro;
    auto frente = motor::abrirArquivo(compartilhado, amb.config.senhaSuite(), erro);
    ASSERT_TRUE(frente) << erro.descricao.toStdString();
    EXPECT_TRUE(frente->tabela(nome("c")));
    EXPECT_TRUE(frente->tabela(nome("d")));
}

TEST_F(VinculosServidor, ServerItemsStopAtTheFirstErrorAndALaterRunResumesThere) {
    VariavelDeAmbiente variavel("USERPROFILE", perfil.toUtf8());
    // D exists on the server, made by someone else, and the front-end has no link to it.
    ASSERT_FALSE(
        servidor->executar(QStringLiteral("CREATE TABLE %1 (codigo integer)").arg(nome("d")), {}));
    Camada_BaseDados camada(amb);
    definir(camada);
    camada.Est_Tabela_Criar(nome("d"), QStringLiteral("CODIGO LONG"));
    camada.Est_Tabela_Deletar(nome("nada"));
    // Statements in the server's own dialect, which this test server refuses.
    camada.Est_Tabela_Criar(nome("n"), QStringLiteral("CODIGO LONG, NOME TEXT(50)"));
    camada.Est_Tabela_Criar(nome("a"), QStringLiteral("CODIGO LONG"));
    QStringList situacoes;
    EXPECT_FALSE(camada.ESTRUTURA_Executar(false, &situacoes));
    EXPECT_EQ(camada.ErroNumero, motor::servidor::kSintaxe);
    EXPECT_TRUE(camada.ErroDescricao.startsWith(
        QStringLiteral("Ocorreu o erro 102 na ATUALIZAÇÃO da base de dados (SQL Server). ")))
        << camada.ErroDescricao.toStdString();
    EXPECT_TRUE(
        camada.ErroDescricao.contains(fDetalheEstrutura(kFilaTabela, camada.EstruturaTabela[2])));
    EXPECT_EQ(situacoes, (QStringList{QStringLiteral("tolerado\tCriando Tabela\t") + nome("d"),
                                      QStringLiteral("tolerado\tDeletando Tabela\t") + nome("nada"),
                                      QStringLiteral("erro\tCriando Tabela\t") + nome("n")}));
    ASSERT_EQ(camada.EstruturaTabela.size(), 4u);
    EXPECT_TRUE(camada.EstruturaTabela[0].Criado && camada.EstruturaTabela[1].Criado);
    EXPECT_FALSE(camada.EstruturaTabela[2].Criado || camada.EstruturaTabela[3].Criado);
    // Passed over without running, so not linked at once.
    EXPECT_FALSE(camada.Existe_Tabela(nome("d")));
    EXPECT_TRUE(interacao.mensagens.empty());

    // Another program holding the front-end busy: Retry/Cancel, and a Cancel stops at the same
    // item with the lock's number.
    {
        Erro erro;
        auto outro = motor::abrirArquivo(copia, amb.config.senhaSuite(), erro);
        ASSERT_TRUE(outro) << erro.descricao.toStdString();
        ASSERT_FALSE(outro->executar(QStringLiteral("BEGIN IMMEDIATE"), {}));
        interacao.responder(Escolha::repetir);
        interacao.responder(Escolha::cancelar);
        situacoes.clear();
        EXPECT_FALSE(camada.ESTRUTURA_Executar(false, &situacoes));
        EXPECT_EQ(camada.ErroNumero, motor::kBloqueado);
        // (the error treatment then asks its own busy question, whose answer changes nothing)
        ASSERT_GE(interacao.mensagens.size(), 2u);
        EXPECT_EQ(interacao.mensagens[1].botoes, Botoes::repetirCancelar);
        EXPECT_TRUE(interacao.mensagens[1].texto.startsWith(
            QStringLiteral("As modificações na base de dados não puderam ser efetuadas")));
        EXPECT_EQ(situacoes, QStringList{QStringLiteral("erro\tCriando Tabela\t") + nome("n")});
        ASSERT_FALSE(outro->executar(QStringLiteral("COMMIT"), {}));
    }
    interacao.mensagens.clear();

    // The next run starts at the item that failed, which IgnorarErro now passes over; changes
    // the catalogue shows in place are passed over; the final step links D.
    camada.EstruturaTabela[2].IgnorarErro = true;
    camada.Est_Campo_Criar(nome("a"), QStringLiteral("NOME TEXT(50)"));
    camada.Est_Campo_Deletar(nome("a"), QStringLiteral("FONE"));
    camada.Est_Campo_AlterarNome(nome("a"), QStringLiteral("NOME"), QStringLiteral("APELIDO"),
                                 true);
    camada.Est_Indice_Criar(nome("a"), QStringLiteral("NOME"), QStringLiteral("PorNome"), false,
                            false, true);
    situacoes.clear();
    ASSERT_TRUE(camada.ESTRUTURA_Executar(false, &situacoes)) << camada.ErroDescricao.toStdString();
    EXPECT_EQ(situacoes,
              (QStringList{QStringLiteral("ignorado\tCriando Tabela\t") + nome("n"),
                           QStringLiteral("tolerado\tCriando Tabela\t") + nome("a"),
                           QStringLiteral("tolerado\tCriando Campo\t") + nome("a"),
                           QStringLiteral("tolerado\tDeletando Campo\t") + nome("a"),
                           QStringLiteral("ignorado\tAlterando Nome de Campo\t") + nome("a"),
                           QStringLiteral("ignorado\tCriando Índice\t") + nome("a"),
                           QStringLiteral("feito\tAtualizando os vínculos das tabelas!\t")}));
    EXPECT_TRUE(camada.EstruturaTabela.empty() && camada.EstruturaCampo.empty() &&
                camada.EstruturaIndice.empty());
    EXPECT_EQ(camada.ErroNumero, 0);
    EXPECT_TRUE(camada.Existe_Tabela(nome("d")));
    EXPECT_FALSE(camada.Existe_Tabela(nome("n")));
    EXPECT_TRUE(camada.Existe_Campo(nome("a"), QStringLiteral("NOME")));
    EXPECT_TRUE(interacao.mensagens.empty());
}

// The record of applied items lives on the server: an item found in it is passed over as done
// (here a drop that would take a table with it), and the link refresh never links the record.
TEST_F(VinculosServidor, AnItemInTheServersRecordIsDoneAndTheRecordIsNeverLinked) {
    VariavelDeAmbiente variavel("USERPROFILE", perfil.toUtf8());
    const auto deletar =
        Camada_BaseDados_Estrutura::AddTabela(kTabelaDeletar, nome("a"), {}, {}, false);
    ASSERT_FALSE(servidor->executar(
        QStringLiteral("CREATE TABLE _vvz_estrutura (identidade varchar(64) PRIMARY KEY, fila "
                       "int, operacao int, tabela varchar(255), nome varchar(255), destino "
                       "varchar(255), definicao varchar(1000), ordem int, aplicado varchar(32))"),
        {}));
    ASSERT_FALSE(servidor->executar(
        QStringLiteral("INSERT INTO _vvz_estrutura (identidade, fila, operacao, tabela, ordem) "
                       "VALUES (?, 0, 1, ?, 0)"),
        {fIdentidadeEstrutura(kFilaTabela, deletar, 0), nome("a")}));
    Camada_BaseDados camada(amb);
    definir(camada);
    camada.Est_Tabela_Deletar(nome("a"));
    QStringList situacoes;
    ASSERT_TRUE(camada.ESTRUTURA_Executar(false, &situacoes)) << camada.ErroDescricao.toStdString();
    EXPECT_EQ(situacoes,
              (QStringList{QStringLiteral("tolerado\tDeletando Tabela\t") + nome("a"),
                           QStringLiteral("feito\tAtualizando os vínculos das tabelas!\t")}));
    EXPECT_TRUE(camada.Existe_Tabela(nome("a")));
    for (const auto& d : camada.BancoDados->tabelas())
        EXPECT_FALSE(d.nome.startsWith(QStringLiteral("_vvz"), Qt::CaseInsensitive))
            << d.nome.toStdString();
    EXPECT_TRUE(interacao.mensagens.empty());
}
