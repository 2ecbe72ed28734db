// Start-up without a window, the pane model and the shared messages.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "Pacote.h"
#include "SiteLocal.h"
#include "app/Aplicacao.h"
#include "app/ExecucaoUnica.h"
#include "app/PainelLocais.h"
#include "registry/BancoUpdater.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <functional>

using namespace vvz;
using namespace vvz::teste;

TEST(Pastas, FromTheStartDirectory) {
    struct Caso {
        const char *atual, *inicial, *versoes, *backups;
    } casos[] = {
        {"/", "", "/Versoes/", "/Backups/"},
        {"/srv/loja", "/srv/loja", "/srv/loja/Versoes/", "/srv/loja/Backups/"},
        {"/srv/loja/", "/srv/loja", "/srv/loja/Versoes/", "/srv/loja/Backups/"},
    };
    for (const auto& c : casos) {
        Estado e;
        definirPastas(e, QString::fromLatin1(c.atual));
        EXPECT_EQ(e.PastaInicial, QString::fromLatin1(c.inicial));
        EXPECT_EQ(e.PastaVersoes, QString::fromLatin1(c.versoes));
        EXPECT_EQ(e.PastaBackups, QString::fromLatin1(c.backups));
    }
}

class Inicio : public ::testing::Test, protected AplicacaoDeTeste {};

// Both calls go through the same folder setup. The second call passes a trailing slash and checks
// three things: the stored start folder has no trailing slash, an existing package file keeps its
// bytes, and the existing backup subfolder is the only entry left in Backups.
TEST_F(Inicio, CreatesMissingFoldersAndKeepsExistingOnes) {
    ASSERT_FALSE(app.fixarPastas(dir.path()).ocorreu());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Versoes"))).isDir());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Backups"))).isDir());

    escrever(dir.filePath(QStringLiteral("Versoes/MAG1101123.EXE")), "pacote");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Backups/1101100")));
    ASSERT_FALSE(app.fixarPastas(dir.path() + QLatin1Char('/')).ocorreu());
    EXPECT_EQ(app.estado().PastaInicial, dir.path());
    EXPECT_EQ(ler(dir.filePath(QStringLiteral("Versoes/MAG1101123.EXE"))), "pacote");
    EXPECT_EQ(entradas(dir.filePath(QStringLiteral("Backups"))),
              QStringList{QStringLiteral("1101100")});
}

// A plain file named Backups takes the folder's place, so the folder cannot be created and
// fixarPastas returns error 75. fTextoErro turns that error into a sentence that starts with the
// number and ends with an exclamation mark.
TEST_F(Inicio, AFolderThatCannotBeCreatedIsAnError) {
    escrever(dir.filePath(QStringLiteral("Backups")), "um arquivo com o nome da pasta");
    const Erro erro = app.fixarPastas(dir.path());
    EXPECT_EQ(erro.numero, 75);
    EXPECT_TRUE(fTextoErro(erro).startsWith(QStringLiteral("Ocorreu o erro 75 - ")));
    EXPECT_TRUE(fTextoErro(erro).endsWith(QLatin1Char('!')));
}

// carregar calls the callback once for each loading step, in a fixed order, and then once more
// when it finishes. When the site answers, SiteInacessivel stays false and download is enabled.
// The second round points the site at an address the test expects to be unreachable. That sets
// SiteInacessivel and turns download off.
TEST_F(Inicio, LoadingStepsAnnounceThemselvesInOrder) {
    SiteLocal site;
    usarSite(dir.path(), site.endereco());
    ASSERT_FALSE(app.fixarPastas(dir.path()).ocorreu());
    QStringList textos;
    app.carregar([&textos](const QString& t) { textos << t; });
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Buscando as versões atuais do site..."),
                                   QStringLiteral("Carregando os programas em uso..."),
                                   QStringLiteral("Carregando as versões baixadas..."),
                                   QStringLiteral("Carregando os backups..."),
                                   QStringLiteral("Carregamentos finalizados.")}));
    EXPECT_FALSE(app.estado().SiteInacessivel);
    EXPECT_TRUE(app.estado().botDownload);

    usarSite(dir.path(), QStringLiteral("http://127.0.0.1:9"));
    // The folders are fixed again before the second carregar, just as they were before the first.
    ASSERT_FALSE(app.fixarPastas(dir.path()).ocorreu());
    app.carregar([](const QString&) {});
    EXPECT_TRUE(app.estado().SiteInacessivel);
    EXPECT_FALSE(app.estado().botDownload);
}

// listagem gives one tab-separated "no" line per node, then one "estado" line per state field. A
// node line holds the pane, key, parent key, text, image, checked flag as 0/1, and tag. For
// example, leaf F00001 under P0, with image 8, checked and tagged 1101123, becomes "no tvLocais
// F00001 P0 /srv/loja 8 1 1101123". A root node has an empty parent key.
TEST_F(Inicio, ListingShowsNodesThenState) {
    ASSERT_FALSE(app.fixarPastas(dir.path()).ocorreu());
    app.tvLocais().adicionar({}, QStringLiteral("P0"), QStringLiteral("Magnus"), 1);
    auto* folha = app.tvLocais().adicionar(QStringLiteral("P0"), QStringLiteral("F00001"),
                                           QStringLiteral("/srv/loja"), 8);
    app.tvLocais().definirTag(folha, QStringLiteral("1101123"));
    app.tvLocais().definirMarcado(folha, true);
    app.estado().VersaoSite = QStringLiteral("110123");
    // Only index 0 is set, so ProgramaComLocal0 lists as 1 and indices 1 to 3 list as 0.
    app.estado().ProgramaComLocal[0] = true;

    const QStringList linhas = app.listagem();
    const QStringList esperado{
        QStringLiteral("no\ttvLocais\tP0\t\tMagnus\t1\t0\t"),
        QStringLiteral("no\ttvLocais\tF00001\tP0\t/srv/loja\t8\t1\t1101123"),
        QStringLiteral("estado\tPastaInicial\t") + dir.path(),
        QStringLiteral("estado\tVersaoSite\t110123"),
        QStringLiteral("estado\tVersaoSiteOF\t"),
        QStringLiteral("estado\tVersaoBaixada\t"),
        QStringLiteral("estado\tVersaoBaixadaOF\t"),
        QStringLiteral("estado\tSiteInacessivel\t0"),
        QStringLiteral("estado\tProgramaComLocal0\t1"),
        QStringLiteral("estado\tProgramaComLocal1\t0"),
        QStringLiteral("estado\tProgramaComLocal2\t0"),
        QStringLiteral("estado\tProgramaComLocal3\t0"),
        QStringLiteral("estado\tbotAtualizar\t0"),
        QStringLiteral("estado\tbotRestaurar\t0"),
        QStringLiteral("estado\tbotDownload\t0"),
    };
    EXPECT_EQ(linhas, esperado);
}

// adicionar refuses a repeated key and an unknown parent key, returning nullptr in both cases.
// Setting the check from code raises no marcadoPeloOperador, but setData with CheckStateRole, as a
// view does on a click, raises it once. A model built with false has no check state at all.
TEST(Arvore, KeysAreUniqueAndOnlyClicksRaiseTheCheckEvent) {
    ModeloArvore m(QStringLiteral("tvBackups"), true);
    QSignalSpy cliques(&m, &ModeloArvore::marcadoPeloOperador);
    QSignalSpy expansoes(&m, &ModeloArvore::expansaoAlterada);
    auto* p = m.adicionar({}, QStringLiteral("P01"), QStringLiteral("11.01.123"), 6);
    auto* f =
        m.adicionar(QStringLiteral("P01"), QStringLiteral("F0101"), QStringLiteral("TALVO.EXE"), 1);
    ASSERT_TRUE(p && f);
    // The key is already taken, so the node is refused even though it is a root with different
    // text.
    EXPECT_EQ(m.adicionar({}, QStringLiteral("P01"), QStringLiteral("outra"), 6), nullptr);
    EXPECT_EQ(m.adicionar(QStringLiteral("P99"), QStringLiteral("F9901"), QStringLiteral("x"), 1),
              nullptr);
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.rowCount(m.indice(p)), 1);
    // noDe maps a model index back to its node, so the leaf's parent index gives back p.
    EXPECT_EQ(m.noDe(m.parent(m.indice(f))), p);

    m.definirMarcado(f, true);  // code
    EXPECT_EQ(cliques.count(), 0);
    EXPECT_TRUE(m.setData(m.indice(p), Qt::Checked, Qt::CheckStateRole));  // the view: a click
    ASSERT_EQ(cliques.count(), 1);
    EXPECT_TRUE(p->marcado);

    // Only p, which has a child, is expanded, and one expansaoAlterada follows; the leaf f stays
    // collapsed.
    pExpandirGrupos(m);
    EXPECT_TRUE(p->expandido);
    EXPECT_FALSE(f->expandido);
    EXPECT_EQ(expansoes.count(), 1);

    ModeloArvore semMarcas(QStringLiteral("tvVersoes"), false);
    auto* n = semMarcas.adicionar({}, QStringLiteral("PSITEMAG"), QStringLiteral("Site"), 7);
    // With marks off, setData refuses the check role and data returns an invalid QVariant for it.
    EXPECT_FALSE(semMarcas.setData(semMarcas.indice(n), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(semMarcas.data(semMarcas.indice(n), Qt::CheckStateRole).isValid());
}

// Copy and print act only when the history has non-blank text. A line of spaces leaves the
// clipboard at "antes" and prints nothing. Once a real line is added, both the clipboard and the
// print receive texto().
TEST_F(Inicio, HistoryCopyAndPrintOnlyWhenNotBlank) {
    interacao.areaTransferencia = QStringLiteral("antes");
    interacao.temImpressora = true;
    app.historico().pHistorico(0, 0, 0, false, QStringLiteral("   "));
    app.copiarHistorico();
    app.imprimirHistorico();
    EXPECT_EQ(interacao.areaTransferencia, QStringLiteral("antes"));
    EXPECT_TRUE(interacao.impressos.isEmpty());

    app.historico().pHistorico(1, 0, 1, false, QStringLiteral("Local: /srv/loja/Talvo.exe"));
    app.copiarHistorico();
    app.imprimirHistorico();
    EXPECT_EQ(interacao.areaTransferencia, app.historico().texto());
    EXPECT_EQ(interacao.impressos, QStringList{app.historico().texto()});

    // Without a printer nothing is printed, and nothing pretends to be.
    interacao.temImpressora = false;
    interacao.impressos.clear();
    app.imprimirHistorico();
    EXPECT_TRUE(interacao.impressos.isEmpty());
    EXPECT_TRUE(interacao.mensagens.empty());
}

namespace {

/// A shop started up as the window does: one Magnus location that the downloaded package may
/// update, and a checked backup of its version, so that both runs may go.
class Loja : public ::testing::Test, protected AplicacaoDeTeste {
protected:
    // SetUp builds a shop with one location for program 0, whose TALVO.EXE is at version
    // 11.01.0123. It adds a downloaded package carrying 11.01.0124 and a backup folder holding the
    // 11.01.0123 copy. The site is unreachable, so carregar sees only local files. Update and
    // restore must both be on before any test runs, and the startup messages are then cleared.
    void SetUp() override {
        usarSite(dir.path(), QStringLiteral("http://127.0.0.1:9"));
        ASSERT_FALSE(app.fixarPastas(dir.path()).ocorreu());
        QDir(dir.path()).mkpath(QStringLiteral("loja"));
        QDir(dir.path()).mkpath(QStringLiteral("Backups/1101123"));
        escrever(em(QStringLiteral("loja/TALVO.EXE")),
                 executavelComVersao(QStringLiteral("11.01.0123")));
        criarBase(dir.path());
        registrarLocais(dir.path(), {{0, em(QStringLiteral("loja"))}});
        gerarPacote(
            em(QStringLiteral("Versoes/MAG110124.EXE")),
            {{QStringLiteral("Talvo.exe"), executavelComVersao(QStringLiteral("11.01.0124"))}});
        escrever(em(QStringLiteral("Backups/1101123/TALVO.EXE")),
                 executavelComVersao(QStringLiteral("11.01.0123")));
        app.carregar([](const QString&) {});
        // The backups pane is filled by carregar, so the check has to come after it.
        marcarBackup();
        ASSERT_TRUE(app.estado().botAtualizar);
        ASSERT_TRUE(app.estado().botRestaurar);
        interacao.mensagens.clear();
    }

    /// The operator checks the backup version.
    void marcarBackup() {
        ModeloArvore& backups = app.tvBackups();
        // The check goes through setData with CheckStateRole, the view's click path, rather than
        // definirMarcado. Only the click path raises marcadoPeloOperador.
        backups.setData(backups.indice(backups.nos().front()), Qt::Checked, Qt::CheckStateRole);
    }

    /// The commands that the shared state enables, by name.
    QStringList habilitados() {
        // Names are added in a fixed order, so the expected lists must follow that same order.
        const Estado& e = app.estado();
        QStringList r;
        if (e.controlesHabilitados) r << QStringLiteral("controles");
        if (e.botAtualizar) r << QStringLiteral("botAtualizar");
        if (e.botRestaurar) r << QStringLiteral("botRestaurar");
        if (e.botDownload) r << QStringLiteral("botDownload");
        return r;
    }

    PastaAtual atual{dir.path()};
};

}  // namespace

// Each case runs one action. While it processes, the interacao.aoProcessar hook records the
// enabled commands and tries both runs. An empty list means every command was off and every nested
// run was refused. Afterwards the test checks: one mostrarHistoricoPedido per real run, two nodes
// left in the locations pane, no messages, and the commands that end up enabled.
TEST_F(Loja, NoRunStartsWhileAPaneFillsOrInsideAnotherRun) {
    // After a run the backups pane is filled again, unchecked: the restore may not go.
    const struct {
        const char* caso;
        std::function<void(Aplicacao&)> acao;
        int execucoes;
        QStringList depois;
    } casos[] = {
        {"the locations fill",
         [](Aplicacao& a) { pCarregarLocais(a); },
         0,
         {QStringLiteral("controles"), QStringLiteral("botAtualizar"),
          QStringLiteral("botRestaurar")}},
        {"an update run",
         [](Aplicacao& a) { a.atualizar(); },
         1,
         {QStringLiteral("controles"), QStringLiteral("botAtualizar")}},
        {"a restore run",
         [](Aplicacao& a) { a.restaurar(); },
         1,
         {QStringLiteral("controles"), QStringLiteral("botAtualizar")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The previous case may have refilled the backups pane unchecked, so each case checks the
        // backup again.
        marcarBackup();
        QSignalSpy execucoes(&app, &Aplicacao::mostrarHistoricoPedido);
        // Whatever the shared state says, the core itself refuses a run in the middle.
        QStringList durante;
        interacao.aoProcessar = [&] {
            durante << habilitados();
            if (app.atualizar()) durante << QStringLiteral("atualizou");
            if (app.restaurar()) durante << QStringLiteral("restaurou");
        };
        c.acao(app);
        // The hook is cleared before the checks, so calls made after the action cannot re-enter
        // it.
        interacao.aoProcessar = nullptr;
        // A count above zero shows the hook actually ran, so the empty list seen during the action
        // means something.
        EXPECT_GT(interacao.processamentos, 0);
        EXPECT_EQ(durante, QStringList());
        EXPECT_EQ(execucoes.count(), c.execucoes);
        EXPECT_EQ(app.tvLocais().nos().size(), 2u);
        // Any message shown during the action is reported as a failure, with its text.
        for (const auto& m : interacao.mensagens) ADD_FAILURE() << m.texto.toStdString();
        EXPECT_EQ(habilitados(), c.depois);
    }
}

// The window's runs share the start folder's lock with every other process: while another one
// holds it, a click on a run button says what runs there and changes nothing.
TEST_F(Loja, ARunRefusesWhileAnotherHoldsTheStartFolder) {
    // The test takes the run's lock file exclusively, the way another process would. Its
    // description text appears word for word in the refusal message.
    plataforma::ArquivoDeBloqueio outra;
    std::error_code erro;
    ASSERT_EQ(outra.obter(arquivoDaExecucao(dir.path()).toStdString(),
                          plataforma::ArquivoDeBloqueio::Modo::exclusivo, erro),
              plataforma::ArquivoDeBloqueio::Resultado::obtido);
    ASSERT_TRUE(outra.descrever("baixando os arquivos de atualização (processo 99)"));
    const QByteArray talvo = ler(em(QStringLiteral("loja/TALVO.EXE")));

    EXPECT_FALSE(app.atualizar());
    // The panes are filled again after any run: the operator checks the backup once more.
    marcarBackup();
    EXPECT_FALSE(app.restaurar());
    ASSERT_EQ(interacao.mensagens.size(), 2u);
    for (const auto& m : interacao.mensagens) {
        EXPECT_EQ(m.icone, Icone::aviso);
        EXPECT_EQ(m.texto, QStringLiteral("Outra execução do Vuveruzarav já está baixando os "
                                          "arquivos de atualização (processo 99) nesta pasta. "
                                          "Aguarde até que ela termine e tente novamente."));
    }
    // The history has no start line and TALVO.EXE keeps its old bytes, so neither refused run
    // began.
    EXPECT_FALSE(app.historico().texto().contains(QStringLiteral("INICIANDO")));
    EXPECT_EQ(ler(em(QStringLiteral("loja/TALVO.EXE"))), talvo);

    // Once the lock is released, the same update goes through and writes the 11.01.0124
    // executable.
    outra.liberar();
    interacao.mensagens.clear();
    EXPECT_TRUE(app.atualizar());
    EXPECT_EQ(ler(em(QStringLiteral("loja/TALVO.EXE"))),
              executavelComVersao(QStringLiteral("11.01.0124")));
}

// Each case first fills the pane from a good database, then damages the start folder and fills it
// again. The damage is either a database overwritten with 4096 repeated bytes, which leaves no
// nodes, or a location for program 7 added after the good one, which leaves two nodes. Either way
// there is one warning and only "controles" stays enabled.
TEST_F(Loja, AFailedLocationsFillLeavesTheRunButtonsToTheRules) {
    const struct {
        const char* caso;
        std::function<void(const QString&)> estragar;  // the start folder
        std::size_t nos;                               // what the pane keeps
    } casos[] = {
        {"unreadable database",
         [](const QString& pasta) {
             escrever(QDir(pasta).filePath(nomeArquivoBanco()), QByteArray(4096, '\x7f'));
         },
         0},
        {"unknown program after a good one",
         [](const QString& pasta) { registrarLocal(pasta, 7, pasta); }, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // This first fill must enable update, so the later loss of the button comes from the
        // damage and not from the fixture.
        pCarregarLocais(app);
        ASSERT_TRUE(app.estado().botAtualizar);
        c.estragar(dir.path());
        interacao.mensagens.clear();

        pCarregarLocais(app);
        ASSERT_EQ(interacao.mensagens.size(), 1u);
        EXPECT_EQ(interacao.mensagens[0].icone, Icone::aviso);
        EXPECT_EQ(app.tvLocais().nos().size(), c.nos);
        EXPECT_EQ(habilitados(), QStringList{QStringLiteral("controles")});

        // Nothing checked: a run has nothing to do and does not claim its end.
        QSignalSpy execucoes(&app, &Aplicacao::mostrarHistoricoPedido);
        // With nothing checked, both runs return false, raise no mostrarHistoricoPedido and write
        // no "FIM" line.
        EXPECT_FALSE(app.atualizar());
        EXPECT_FALSE(app.restaurar());
        EXPECT_EQ(execucoes.count(), 0);
        EXPECT_FALSE(app.historico().texto().contains(QStringLiteral("FIM")));

        // The database is rebuilt with the single good location, so the next case starts from the
        // fixture's state.
        QFile::remove(em(nomeArquivoBanco()));
        criarBase(dir.path());
        registrarLocais(dir.path(), {{0, em(QStringLiteral("loja"))}});
    }
}
