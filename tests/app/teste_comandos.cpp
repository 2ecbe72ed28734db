// The headless commands in process: each works on the current directory as the start folder,
// with the operator and the clock as tests play them, and hands its results to the output it is
// given. The command line and the real process are tested apart (tests/main).

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "Pacote.h"
#include "PastaDeExecucao.h"
#include "SiteLocal.h"
#include "app/Comandos.h"
#include "app/PainelBackups.h"
#include "engine/Banco.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <optional>

using namespace vvz;
using namespace vvz::teste;

namespace {

// Runs the headless commands (list, create database, file version, update, restore, theme) inside
// the test process against temporary start folders, and checks what each returns, prints and shows
// the operator. The fixture makes its temporary folder the current directory, collects each piece
// of output in pedacos through saida, and reads the operator's messages back from interacao. Tests
// that need a fuller tree build a PastaDeExecucao and move the current directory there with their
// own PastaAtual. Each command gets a fresh Sessao from sessao(), and esquecer() must run between
// commands in one test so expectations see only the latest run.
const QByteArray kTalvoVelho = executavelComVersao(QStringLiteral("11.01.0123")) + "talvo";
const QByteArray kTalvoNovo = executavelComVersao(QStringLiteral("11.01.0124")) + "talvo";
// Each pair is an old and a new build of one executable. The trailing tag keeps the two
// executables' bytes apart even at the same version, so reading a file back tells exactly which
// build is in place.
const QByteArray kPreparoVelho = executavelComVersao(QStringLiteral("11.01.0123")) + "preparo";
const QByteArray kPreparoNovo = executavelComVersao(QStringLiteral("11.01.0124")) + "preparo";

// Gets dir, interacao, relogio, estadoTema and estadoCamada from AmbienteDeTeste. A test changes
// files in the middle of a run by setting interacao.aoProcessar.
class ComandosEmProcesso : public ::testing::Test, protected AmbienteDeTeste {
protected:
    /// The start folder as the commands see it: the current directory, by its real path.
    QString raiz() const { return QDir::currentPath(); }
    /// Everything the command printed, in one text.
    QString impresso() const { return pedacos.join(QString()); }
    /// What the operator was shown, a message box a line, as the console would print it.
    QStringList mostrado() const {
        // An icon other than aviso or erro prints as "outro", so a comparison can tell warnings
        // from errors but cannot tell the other kinds apart.
        QStringList r;
        for (const auto& m : interacao.mensagens) {
            const char* icone = m.icone == Icone::aviso  ? "aviso"
                                : m.icone == Icone::erro ? "erro"
                                                         : "outro";
            r << QString::fromLatin1(icone) + QStringLiteral(": ") + m.texto;
        }
        return r;
    }
    /// Forgets what earlier commands printed and showed, before the next one runs.
    /// A session over the current directory, as the executable builds it for each command.
    std::unique_ptr<Sessao> sessao() { return std::make_unique<Sessao>(interacao, relogio, saida); }
    // Loops that run one command per case need this call. Without it, pedacos and the messages
    // would carry over from the previous case, and every exact comparison after the first would
    // fail.
    void esquecer() {
        pedacos.clear();
        interacao.mensagens.clear();
    }

    // Declared before the members that use the folder, so the fixture's temporary folder is the
    // current directory, and raiz() resolves to it, for the fixture's whole life.
    PastaAtual atual{dir.path()};
    /// Each piece of text the command handed to its output, in order.
    QStringList pedacos;
    // The lambda captures this, so text handed to the output of any Sessao built by sessao() lands
    // in this fixture's pedacos.
    Saida saida = [this](const QString& texto) { pedacos << texto; };
};

}  // namespace

TEST_F(ComandosEmProcesso, ListPrintsThePanesAndTheStateEvenWithoutTheSite) {
    const QString loja = raiz() + QStringLiteral("/loja");
    QDir().mkpath(loja);
    // The location folder is "loja" in lower case and holds the test executable under an
    // upper-case name. Its version shows up as 11.01.123 in the location node expected below.
    ASSERT_TRUE(
        QFile::copy(caminhoDeDados(QStringLiteral("pe/normal32.exe")), loja + "/TALVO.EXE"));
    criarBase(raiz());
    registrarLocal(raiz(), 0, loja);
    // The test expects no server at this local address, so the list must carry on past the site
    // and warn only once.
    usarSite(raiz(), QStringLiteral("http://127.0.0.1:9"));
    QDir().mkpath(raiz() + QStringLiteral("/Versoes"));
    QDir().mkpath(raiz() + QStringLiteral("/Backups/1101100"));
    escrever(raiz() + QStringLiteral("/Versoes/MAG110124.EXE"), "pacote");
    escrever(raiz() + QStringLiteral("/Backups/1101100/TALVO.EXE"), "copia");

    // A list that cannot reach the site still returns 0. The warning goes to the operator, and the
    // panes and state are printed all the same.
    EXPECT_EQ(comandoListar(*sessao()), 0);
    EXPECT_EQ(mostrado(), QStringList{QStringLiteral("aviso: Não foi possível conectar-se ao "
                                                     "servidor de licenças http://127.0.0.1:9!")});
    // One piece per line, each ending in its line feed.
    const QString v = raiz() + QStringLiteral("/Versoes/");
    const QString b = raiz() + QStringLiteral("/Backups/");
    // Worked values from the expected lines: the package MAG110124.EXE gives node P110124 and
    // VersaoBaixada 110124. The backup folder 1101100 gives a node "Versão 11.01.100" whose last
    // field is 101100. Only location 0 was registered, so ProgramaComLocal0 is 1 and the other
    // three are 0.
    EXPECT_EQ(
        pedacos,
        (QStringList{
            QStringLiteral("no\ttvLocais\tP0\t\tMagnus\t1\t1\t\n"),
            QStringLiteral("no\ttvLocais\tF00001\tP0\t11.01.123 - %1\t8\t1\t%1/TALVO.EXE\n")
                .arg(loja),
            QStringLiteral("no\ttvVersoes\tPSITEMAG\t\tSite, Talvo ..\t7\t0\t\n"),
            QStringLiteral("no\ttvVersoes\tP110124\t\tBaixado, Talvo 11.01.024\t5\t0\t\n"),
            QStringLiteral("no\ttvVersoes\t%1MAG110124.EXE\tP110124\tMagnus\t1\t0\t\n").arg(v),
            QStringLiteral("no\ttvBackups\tP00\t\tVersão 11.01.100\t6\t0\t101100\n"),
            QStringLiteral("no\ttvBackups\tF0000\tP00\tMagnus\t1\t0\t") + b +
                QStringLiteral("1101100/TALVO.EXE\n"),
            QStringLiteral("estado\tPastaInicial\t%1\n").arg(raiz()),
            QStringLiteral("estado\tVersaoSite\t\n"),
            QStringLiteral("estado\tVersaoSiteOF\t\n"),
            QStringLiteral("estado\tVersaoBaixada\t110124\n"),
            QStringLiteral("estado\tVersaoBaixadaOF\t\n"),
            QStringLiteral("estado\tSiteInacessivel\t1\n"),
            QStringLiteral("estado\tProgramaComLocal0\t1\n"),
            QStringLiteral("estado\tProgramaComLocal1\t0\n"),
            QStringLiteral("estado\tProgramaComLocal2\t0\n"),
            QStringLiteral("estado\tProgramaComLocal3\t0\n"),
            QStringLiteral("estado\tbotAtualizar\t1\n"),
            QStringLiteral("estado\tbotRestaurar\t0\n"),
            QStringLiteral("estado\tbotDownload\t0\n"),
        }));
}

TEST_F(ComandosEmProcesso, CreateDatabaseMakesBothTablesAndNeverOverwrites) {
    // On an empty start folder the command creates the database, shows nothing and prints one line
    // naming the file and both tables.
    EXPECT_EQ(comandoCriarBase(*sessao()), 0);
    EXPECT_TRUE(interacao.mensagens.empty());
    const QString arquivo = raiz() + QStringLiteral("/Vuveruzarav.mdb");
    EXPECT_EQ(impresso(), QStringLiteral("Criado %1 com as tabelas TABELA_LOCAIS e "
                                         "TABELA_DOWNLOADS.\n")
                              .arg(arquivo));
    {
        Erro e;
        // Opens the new file with the password from the start folder's configuration, so the
        // command must have used that same password.
        auto banco = motor::abrirArquivo(arquivo, Configuracao::carregar(raiz()).senhaBanco(), e);
        ASSERT_TRUE(banco) << e.descricao.toStdString();
        // Each table must exist and be empty.
        for (const char* tabela : {"TABELA_LOCAIS", "TABELA_DOWNLOADS"}) {
            motor::Resultado r;
            // For a query that succeeds, consultar is expected to return a false value.
            EXPECT_FALSE(banco->consultar(
                QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(tabela), {}, r))
                << tabela;
            // The -1 turns a missing or extra row into a failed comparison instead of an
            // out-of-range read.
            EXPECT_EQ(r.linhas.size() == 1 ? r.linhas[0].value(0).toInt() : -1, 0) << tabela;
        }
    }

    // The database already there, under its own name or in another case: nothing is touched.
    const QByteArray antes = ler(arquivo);
    // The first pass keeps the database's own name; the second changes only its case. The command
    // must refuse both, so its check for an existing file ignores case.
    for (const QString& nome :
         {QStringLiteral("Vuveruzarav.mdb"), QStringLiteral("VUVERUZARAV.MDB")}) {
        SCOPED_TRACE(nome.toStdString());
        // The database is the folder's only entry, so value(0) is its current name whatever case
        // the previous pass left.
        QDir(raiz()).rename(entradas(raiz()).value(0), nome);
        esquecer();
        EXPECT_EQ(comandoCriarBase(*sessao()), 1);
        EXPECT_EQ(mostrado(),
                  QStringList{QStringLiteral("aviso: O arquivo Vuveruzarav.mdb já "
                                             "existe nesta pasta; nada foi alterado.")});
        EXPECT_TRUE(pedacos.isEmpty());
        // The folder still holds just the one file, under the name this pass gave it, with its
        // bytes unchanged.
        EXPECT_EQ(entradas(raiz()), QStringList{nome});
        EXPECT_EQ(ler(raiz() + QLatin1Char('/') + nome), antes);
    }
}

TEST_F(ComandosEmProcesso, FileVersionPrintsSixLinesOrSaysWhyItCannot) {
    QDir().mkpath(raiz() + QStringLiteral("/Loja"));
    ASSERT_TRUE(QFile::copy(caminhoDeDados(QStringLiteral("pe/normal32.exe")),
                            raiz() + QStringLiteral("/Loja/Talvo.exe")));
    // Expected output for a file with version data: six tab-separated lines, starting with
    // Available 1.
    const QString magnus = QStringLiteral(
        "Available\t1\nCompanyName\tTalvo Sistemas Ltda.\n"
        "FileDescription\tTalvo Magnus — Gestão de Lojas\nProductName\tTalvo Magnus\n"
        "ProductVersion\t11.01.0123\nFileVersion\t11.1.0.123\n");
    // Each case gives a path, the exit code, the exact output and the single message; an empty
    // message means none is shown.
    const struct {
        QString arquivo;
        int codigo;
        QString impresso, mensagem;
    } casos[] = {
        {caminhoDeDados(QStringLiteral("pe/normal32.exe")), 0, magnus, {}},
        // Relative to the start folder, and found whatever the case of its name.
        {QStringLiteral("loja/TALVO.EXE"), 0, magnus, {}},
        {caminhoDeDados(QStringLiteral("pe/sem_versao.exe")),
         0,
         QStringLiteral("Available\t0\nCompanyName\t\nFileDescription\t\nProductName\t\n"
                        "ProductVersion\t\nFileVersion\t\n"),
         {}},
        {QStringLiteral("nada.exe"),
         1,
         {},
         QStringLiteral("erro: Não foi possível ler o arquivo nada.exe.")},
        {QStringLiteral("Loja"),
         1,
         {},
         QStringLiteral("erro: Não foi possível ler o arquivo Loja.")},
    };
    // A file without version data still prints all six lines and returns 0, with Available 0 and
    // empty values. A missing file and a directory both return 1, print nothing and show the same
    // read error.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString());
        esquecer();
        EXPECT_EQ(comandoVersaoArquivo(*sessao(), c.arquivo), c.codigo);
        EXPECT_EQ(impresso(), c.impresso);
        EXPECT_EQ(mostrado(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
    }
}

// A run the rules refuse says why, changes nothing and prints no history.
TEST_F(ComandosEmProcesso, UpdateRefusedNamesWhy) {
    // Every refusal is one error message that opens with this text. It then names the location and
    // ends with the reason.
    const QString inicio = QStringLiteral("erro: A atualização não pode ser feita: ");
    const struct {
        const char* caso;
        bool comLocal, comPacote, pastaSumiu;
        QString motivo;  // after the location's text
    } casos[] = {
        {"no location", false, true, false, QStringLiteral("nenhum local marcado")},
        {"no package", true, false, false,
         QStringLiteral(" (Magnus): não há pacote baixado deste programa na versão mais nova")},
        {"folder gone", true, true, true, QStringLiteral(" (Magnus): a pasta não existe")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        PastaDeExecucao pasta;
        QString loja;
        // Without a location, loja stays empty, so the removal and the file check below are
        // skipped for that case.
        if (c.comLocal)
            loja = pasta.local(0, QStringLiteral("loja"),
                               {{QStringLiteral("TALVO.EXE"), kTalvoVelho}});
        // The location stays registered while its folder is deleted, so the rules see a record
        // whose folder is missing.
        if (c.pastaSumiu) QDir(loja).removeRecursively();
        if (c.comPacote)
            gerarPacote(pasta.versoes() + QStringLiteral("/MAG110124.EXE"),
                        {{QStringLiteral("Talvo.exe"), kTalvoNovo}});
        // Makes the run folder the current directory for this case only, because the commands take
        // the current directory as their start folder.
        const PastaAtual naPasta(pasta.raiz());
        esquecer();

        EXPECT_EQ(comandoAtualizar(*sessao()), 1);
        const QStringList m = mostrado();
        // Only the start and the end are compared, because the middle holds the location's text,
        // which includes a temporary path.
        EXPECT_TRUE(m.size() == 1 && m[0].startsWith(inicio) && m[0].endsWith(c.motivo))
            << m.join('\n').toStdString();
        EXPECT_TRUE(pedacos.isEmpty()) << impresso().toStdString();
        // No backup folder may appear, which shows the refusal came before any file was copied.
        EXPECT_TRUE(entradas(pasta.backups()).isEmpty());
        if (c.comLocal && !c.pastaSumiu) {
            EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoVelho);
        }
    }
}

TEST_F(ComandosEmProcesso, UpdateRunsToItsEndWithTheGivenClock) {
    PastaDeExecucao pasta;
    // The location holds old builds of both executables, and the package carries new builds of
    // both.
    const QString loja = pasta.local(0, QStringLiteral("loja"),
                                     {{QStringLiteral("TALVO.EXE"), kTalvoVelho},
                                      {QStringLiteral("PREPARO.EXE"), kPreparoVelho}});
    gerarPacote(
        pasta.versoes() + QStringLiteral("/MAG110124.EXE"),
        {{QStringLiteral("Talvo.exe"), kTalvoNovo}, {QStringLiteral("PREPARO.EXE"), kPreparoNovo}});
    const PastaAtual naPasta(pasta.raiz());

    EXPECT_EQ(comandoAtualizar(*sessao()), 0);
    EXPECT_TRUE(interacao.mensagens.empty()) << mostrado().join('\n').toStdString();
    const QStringList linhas = impresso().split(QLatin1Char('\n'));
    // The time stamps are the test clock's (2 January 2026), not the wall clock's.
    static const QRegularExpression inicio(
        QStringLiteral("^02/01/2026 \\d\\d:\\d\\d:\\d\\d   INICIANDO AS ATUALIZAÇÕES$"));
    // Only the first line's date comes from relogio; the time is matched by pattern.
    EXPECT_TRUE(inicio.match(linhas.value(0)).hasMatch()) << impresso().toStdString();
    EXPECT_EQ(linhasDoHistorico(impresso()).last(), QStringLiteral("<hora>   FIM DAS ATUALIZAÇÕES"))
        << impresso().toStdString();
    // History lines handed to the output end in a line feed alone.
    EXPECT_FALSE(impresso().contains(QLatin1Char('\r')));
    EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoNovo);
    EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("PREPARO.EXE")), kPreparoNovo);
    // The replaced build carries version 11.01.0123, and its copy is expected in the backup folder
    // 1101123.
    EXPECT_EQ(
        lerSemCaixa(pasta.backups() + QStringLiteral("/1101123"), QStringLiteral("TALVO.EXE")),
        kTalvoVelho);
    // The run unpacks in Versoes; the start folder is the current directory again at its end.
    EXPECT_EQ(QDir::currentPath(), pasta.raiz());
}

// Every warning that stops an update comes up with the normal pointer, not the busy one, and
// nothing in the location has been touched.
TEST_F(ComandosEmProcesso, UpdateWarningsShowTheNormalPointer) {
    // Puts a package holding only the new build of one executable under the given name in Versoes.
    const auto pacote = [](const PastaDeExecucao& p, const QString& nome) {
        gerarPacote(p.versoes() + QLatin1Char('/') + nome,
                    {{QStringLiteral("Talvo.exe"), kTalvoNovo}});
    };
    // preparar sets up the case's fault and may return a running process. The caller keeps that
    // process alive for the whole run.
    const struct {
        const char* caso;
        std::function<std::optional<Processo>(const PastaDeExecucao&)> preparar;
        QString inicio;
    } casos[] = {
        // The package goes away (a cleaner, the operator) after the rules saw it, as the run
        // begins.
        {"package missing",
         [&](const PastaDeExecucao& p) {
             pacote(p, QStringLiteral("MAG110124.EXE"));
             // The hook captures the file path by value, so it still points at this case's package
             // after preparar returns.
             interacao.aoProcessar = [this,
                                      arquivo = p.versoes() + QStringLiteral("/MAG110124.EXE")] {
                 // The hook fires on every processing step, but it removes the package only once
                 // the run has printed something, that is, after the rules have passed.
                 if (!pedacos.isEmpty()) QFile::remove(arquivo);
             };
             return std::nullopt;
         },
         QStringLiteral("Não foram encontrados os arquivos de atualização")},
        {"digest mismatch",
         [&](const PastaDeExecucao& p) {
             pacote(p, QStringLiteral("MAG110124.EXE"));
             // A digest file beside the package that the run is expected to reject with the
             // mismatch message.
             escrever(p.versoes() + QStringLiteral("/MAG110124.EXE.sha256"), "00  x\n");
             return std::nullopt;
         },
         QStringLiteral("O pacote MAG110124.EXE não confere")},
        {"package that quits",
         [](const PastaDeExecucao& p) {
             // A shell script stands as the package. Unpacking runs it, and its exit code 2 is
             // expected inside the failure message.
             escrever(p.versoes() + QStringLiteral("/MAG110124.EXE"), "#!/bin/sh\nexit 2\n");
             return std::nullopt;
         },
         QStringLiteral("Não foi possível descompactar o arquivo de atualização MAG110124.EXE: "
                        "o pacote terminou com o código de saída 2")},
        {"backup folder blocked",
         [&](const PastaDeExecucao& p) {
             pacote(p, QStringLiteral("MAG110124.EXE"));
             // A plain file takes the name the backup folder would need, so creating that folder
             // fails.
             escrever(p.backups() + QStringLiteral("/1101123"), "um arquivo");
             return std::nullopt;
         },
         QStringLiteral("Ocorreu o erro 75 - ")},
        // An earlier package's executable, still running from Versoes, cannot be cleared away.
        {"leftover in use",
         [&](const PastaDeExecucao& p) {
             pacote(p, QStringLiteral("MAG110124.EXE"));
             // Starts a program from Versoes under the leftover's name and returns it, so the run
             // finds that file in use when it clears the folder.
             return std::optional<Processo>(
                 Processo::executarComo(p.versoes() + QStringLiteral("/TALVO.EXE")));
         },
         QStringLiteral("O arquivo TALVO.EXE, deixado na pasta Versoes")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        PastaDeExecucao pasta;
        const QString loja = pasta.local(0, QStringLiteral("loja"),
                                         {{QStringLiteral("TALVO.EXE"), kTalvoVelho},
                                          {QStringLiteral("PREPARO.EXE"), kPreparoVelho}});
        // Clears the hook left by an earlier case. That hook captured the earlier case's folder
        // and would otherwise fire in this case's run.
        interacao.aoProcessar = nullptr;
        // emUso lives until the iteration ends, which keeps the leftover program running for the
        // whole update.
        const std::optional<Processo> emUso = c.preparar(pasta);
        const PastaAtual naPasta(pasta.raiz());
        esquecer();

        EXPECT_EQ(comandoAtualizar(*sessao()), 1);
        ASSERT_EQ(interacao.mensagens.size(), 1u) << mostrado().join('\n').toStdString();
        EXPECT_TRUE(interacao.mensagens[0].texto.startsWith(c.inicio))
            << interacao.mensagens[0].texto.toStdString();
        // Both the message and the final state must show the normal pointer, so the busy pointer
        // has been turned off before the warning appears.
        EXPECT_FALSE(interacao.mensagens[0].ponteiroOcupado);
        EXPECT_FALSE(interacao.ocupado);
        EXPECT_FALSE(impresso().contains(QStringLiteral("FIM DAS ATUALIZAÇÕES")));
        EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoVelho);
        EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("PREPARO.EXE")), kPreparoVelho);
    }
}

TEST_F(ComandosEmProcesso, RestoreRefusedNamesWhy) {
    PastaDeExecucao pasta;
    // The location gets no listed files, yet TALVO.EXE is read below, so it must come from
    // PastaDeExecucao::local itself.
    const QString loja = pasta.local(0, QStringLiteral("loja"), {});
    // emUso lives until the test ends, which keeps the location's program running through both
    // cases.
    Processo emUso = Processo::executarComo(loja + QStringLiteral("/TALVO.EXE"));
    const QByteArray instalado = ler(loja + QStringLiteral("/TALVO.EXE"));
    // Backups exist only for 1101123. The version 1101999 case therefore gets the exact "no
    // backups" message, with no location text.
    QDir(pasta.backups()).mkpath(QStringLiteral("1101123"));
    escrever(pasta.backups() + QStringLiteral("/1101123/Talvo.exe"), kTalvoVelho);
    const PastaAtual naPasta(pasta.raiz());

    const struct {
        const char* versao;
        QString inicio, fim;
    } casos[] = {
        {"1101999",
         QStringLiteral("erro: Não há backups da versão 1101999 de programas em uso."),
         {}},
        // The backups are there, but the location's program is running.
        {"1101123", QStringLiteral("erro: A restauração não pode ser feita: "),
         QStringLiteral(" (Magnus): o local não está liberado")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.versao);
        esquecer();
        EXPECT_EQ(comandoRestaurar(*sessao(), QString::fromLatin1(c.versao)), 1);
        const QStringList m = mostrado();
        // A case with no ending text must match the message whole; otherwise only its start and
        // end are checked.
        EXPECT_TRUE(m.size() == 1 &&
                    (c.fim.isEmpty() ? m[0] == c.inicio
                                     : m[0].startsWith(c.inicio) && m[0].endsWith(c.fim)))
            << m.join('\n').toStdString();
        EXPECT_TRUE(pedacos.isEmpty()) << impresso().toStdString();
        // Neither refusal may change the installed file.
        EXPECT_EQ(ler(loja + QStringLiteral("/TALVO.EXE")), instalado);
    }
}

TEST_F(ComandosEmProcesso, RestorePutsTheBackupBack) {
    PastaDeExecucao pasta;
    const QString loja = pasta.local(
        0, QStringLiteral("loja"),
        {{QStringLiteral("TALVO.EXE"), kTalvoNovo}, {QStringLiteral("PREPARO.EXE"), kPreparoNovo}});
    // The backup spells the name in mixed case while the location spells it in upper case. The
    // restore must match them, and lerSemCaixa reads the result whatever case it keeps.
    const QString backup = pasta.backups() + QStringLiteral("/1101123");
    QDir().mkpath(backup);
    escrever(backup + QStringLiteral("/Talvo.exe"), kTalvoVelho);
    escrever(backup + QStringLiteral("/PREPARO.EXE"), kPreparoVelho);
    const PastaAtual naPasta(pasta.raiz());

    // The restore is chosen by the backup folder's name.
    EXPECT_EQ(comandoRestaurar(*sessao(), QStringLiteral("1101123")), 0);
    EXPECT_TRUE(interacao.mensagens.empty()) << mostrado().join('\n').toStdString();
    EXPECT_EQ(linhasDoHistorico(impresso()).last(), QStringLiteral("<hora>   FIM DAS RESTAURAÇÕES"))
        << impresso().toStdString();
    EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoVelho);
    EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("PREPARO.EXE")), kPreparoVelho);
    // The backups stay for another restore.
    EXPECT_EQ(ler(backup + QStringLiteral("/Talvo.exe")), kTalvoVelho);
}

// A chosen backup that is gone by the time the run reaches it is a file not put back: the
// location keeps its file, the history says " Falhou" and the run ends with its message.
TEST_F(ComandosEmProcesso, RestoreOfABackupThatVanishedFails) {
    PastaDeExecucao pasta;
    const QString loja =
        pasta.local(0, QStringLiteral("loja"), {{QStringLiteral("TALVO.EXE"), kTalvoNovo}});
    const QString backup = pasta.backups() + QStringLiteral("/1101123/Talvo.exe");
    QDir().mkpath(QFileInfo(backup).path());
    escrever(backup, kTalvoVelho);
    const PastaAtual naPasta(pasta.raiz());
    // Deleted while the run goes on, after the pane listed it and the rule let the run start.
    interacao.aoProcessar = [&] {
        if (impresso().contains(QStringLiteral("RESTAURANDO"))) QFile::remove(backup);
    };

    // The run still goes to its end, but it returns 1 and shows the warning instead of a success.
    EXPECT_EQ(comandoRestaurar(*sessao(), QStringLiteral("1101123")), 1);
    EXPECT_EQ(mostrado(), QStringList{QStringLiteral(
                              "aviso: Não foi possível restaurar todos os arquivos marcados. Feche "
                              "o programa e tente novamente!")});
    // The first four history lines are skipped; the rest must be exactly the location block ending
    // in " Falhou".
    EXPECT_EQ(linhasDoHistorico(impresso()).mid(4),
              (QStringList{QStringLiteral(">Magnus<"),
                           QStringLiteral("\tLocal: ") + loja + QStringLiteral("/TALVO.EXE"),
                           QStringLiteral("\t\tRestaurando o arquivo... Falhou")}))
        << impresso().toStdString();
    // The location keeps the file it had, because nothing was copied over it.
    EXPECT_EQ(ler(loja + QStringLiteral("/TALVO.EXE")), kTalvoNovo);
}

// The version folder is found by the name of the folder its files lie in, not by the cut
// version its node carries; a folder without a program in use has no node to find.
TEST_F(ComandosEmProcesso, ASessionOwnsTheThemeAndTheDataLayerStateForItsLife) {
    {
        // The session lives only in this block, so its end can be checked below.
        const auto s = sessao();
        // While a session lives, the current theme and data-layer states are its own, not the
        // fixture's.
        EXPECT_NE(&ui::EstadoTema::atual(), &estadoTema);
        EXPECT_NE(&EstadoCamada::atual(), &estadoCamada);
        EXPECT_EQ(comandoTema(*s), 0);
        // The session's theme is the one printed, and it is set in the theme globals.
        EXPECT_EQ(impresso(), QStringLiteral("tema\t2902\tAzul 2003\n"));
        EXPECT_EQ(ui::globaisTema().TemaAtual, 2902);
    }
    // Destroying the session puts the fixture's states back as the current ones and leaves the
    // theme not chosen.
    EXPECT_EQ(&ui::EstadoTema::atual(), &estadoTema);
    EXPECT_EQ(&EstadoCamada::atual(), &estadoCamada);
    EXPECT_EQ(ui::globaisTema().TemaAtual, ui::kTemaNaoEscolhido);
}

TEST(PastaDeBackup, ByTheFolderOfItsFiles) {
    AplicacaoDeTeste t;
    // fixarPastas returns a false value on success, and only then does estado().PastaBackups hold
    // the backup path.
    ASSERT_FALSE(t.app.fixarPastas(t.dir.path()).ocorreu());
    // Program 0 is marked as having a location, which is what the backup pane lists.
    t.app.estado().ProgramaComLocal[0] = true;
    const QString b = t.app.estado().PastaBackups;
    // Each backup folder gets one file or two. The names' case varies, and one folder holds only a
    // text file.
    for (const char* arquivo : {"1101123/Talvo.exe", "1101123/PREPARO.EXE", "1101100/talvo.exe",
                                "1101130/PREPARO.EXE", "1101140/leia.txt"}) {
        const QString caminho = b + QString::fromLatin1(arquivo);
        QDir().mkpath(QFileInfo(caminho).path());
        escrever(caminho, "copia");
    }
    // Fills tvBackups from the folders just written. The lookups below search that pane.
    pCarregarBackups(t.app);

    // 1101130 holds only PREPARO.EXE and 1101140 only a text file, and neither is expected to have
    // a node. 1101100, holding a lower-case talvo.exe, is expected to have one. 101123, the
    // shorter form a node carries, finds nothing, and neither does an empty name.
    const struct {
        const char* versao;
        const char* texto;  // of the version node found; nullptr for none
    } casos[] = {
        {"1101123", "Versão 11.01.123"},
        {"1101100", "Versão 11.01.100"},
        {"1101130", nullptr},
        {"1101140", nullptr},
        {"101123", nullptr},
        {"", nullptr},
    };
    for (const auto& c : casos) {
        const ModeloArvore::No* no =
            fPastaDeBackup(t.app.tvBackups(), QString::fromLatin1(c.versao));
        if (!c.texto) {
            EXPECT_EQ(no, nullptr) << c.versao;
            continue;
        }
        ASSERT_NE(no, nullptr) << c.versao;
        EXPECT_EQ(no->texto, QString::fromUtf8(c.texto));
    }
}
