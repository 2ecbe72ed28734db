// The windows around the main one, on their own and driven by object name (offscreen): the
// downloads window, the splash's wait for the site, and Qt's own texts in Portuguese.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "Capturas.h"
#include "SiteLocal.h"
#include "app/gui/Abertura.h"
#include "app/gui/Downloads.h"
#include "app/gui/InteracaoJanela.h"
#include "ui/gui/Padronizar.h"
#include "ui/gui/Traducao.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace vvz;
using namespace vvz::teste;

namespace {

class JanelaDeDownloads : public ::testing::Test, protected AplicacaoDeTeste {
protected:
    void SetUp() override {
        // The test treats a false result from fixarPastas as success; any other result ends the
        // test here, before the base is created in the folder.
        ASSERT_FALSE(app.fixarPastas(dir.path()));
        criarBase(dir.path());
        // Both site version strings are put into the shared state by hand before any test builds a
        // window from amb.
        amb.estado.VersaoSite = QStringLiteral("110124");
        amb.estado.VersaoSiteOF = QStringLiteral("1101124");
    }
    // Built from dir.path() and kept for as long as the fixture lives.
    PastaAtual atual{dir.path()};
};

}  // namespace

TEST_F(JanelaDeDownloads, EveryProgramShowsWithoutScrollingAndDownloadWaitsForATick) {
    // Four programs are each flagged with a location, and registrarEscolhas records all four
    // unticked, so the tree should hold one row per program.
    amb.estado.ProgramaComLocal = {true, true, true, true};
    registrarEscolhas(dir.path(), {{0, false}, {1, false}, {2, false}, {3, false}});
    Downloads janela(amb);
    janela.show();
    auto* arvore = janela.findChild<QTreeView*>(QStringLiteral("tvDownloads"));
    auto* botao = janela.findChild<QPushButton*>(QStringLiteral("botDownload"));
    ASSERT_TRUE(arvore && botao);
    ASSERT_EQ(arvore->model()->rowCount(), 4);
    // Lets the shown window finish its layout before the scroll bars and item rectangles are
    // measured.
    QApplication::processEvents();
    EXPECT_FALSE(arvore->verticalScrollBar()->isVisible());
    EXPECT_FALSE(arvore->horizontalScrollBar()->isVisible());
    // Row 3 is the last of the four; its whole rectangle must lie inside the viewport, and a
    // failure prints its bottom against the viewport's height.
    const QModelIndex ultimo = arvore->model()->index(3, 0);
    EXPECT_TRUE(arvore->viewport()->rect().contains(arvore->visualRect(ultimo)))
        << arvore->visualRect(ultimo).bottom() << " > " << arvore->viewport()->height();
    // The list stays inside its group box, and the control and the button below it.
    auto* grupo = arvore->parentWidget();
    // The tree's geometry is in the group box's own coordinates, so its bottom is compared with
    // the box's height rather than with the box's geometry.
    EXPECT_LE(arvore->geometry().bottom(), grupo->height());
    auto* progresso = janela.findChild<QWidget*>(QStringLiteral("DownloadsWEB1"));
    EXPECT_GT(progresso->y(), grupo->geometry().bottom());
    EXPECT_LE(botao->geometry().bottom(), janela.height());
    capturar(janela, "downloads-quatro-programas");

    // Nothing ticked: nothing to download, from the start.
    EXPECT_FALSE(botao->isEnabled());
    // Ticking row 2 through the check-state role enables the button at once, and unticking it
    // disables it again, so the button follows the ticks both ways.
    arvore->model()->setData(arvore->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(botao->isEnabled());
    arvore->model()->setData(arvore->model()->index(2, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(botao->isEnabled());
}

// Only programs 0 and 3 are flagged. The choice recorded for 3 is ticked, so the button is on as
// soon as the window shows, with no tick made in this run.
TEST_F(JanelaDeDownloads, ATickRecordedAtTheLastRunEnablesDownloadAtOnce) {
    amb.estado.ProgramaComLocal = {true, false, false, true};
    registrarEscolhas(dir.path(), {{0, false}, {3, true}});
    Downloads janela(amb);
    janela.show();
    EXPECT_TRUE(janela.findChild<QPushButton*>(QStringLiteral("botDownload"))->isEnabled());
}

TEST(Abertura, ShowsTheWaitForTheSiteAndOffersToSkipItAfterAFewSeconds) {
    vvz::Abertura abertura;
    abertura.show();
    auto* espera = abertura.findChild<QLabel*>(QStringLiteral("lblEspera"));
    auto* pular = abertura.findChild<QPushButton*>(QStringLiteral("botPular"));
    ASSERT_TRUE(espera && pular);
    // Once shown, the splash starts with both the wait label and the skip button hidden.
    EXPECT_FALSE(espera->isVisible());
    EXPECT_FALSE(pular->isVisible());

    // mostrarEspera returns true while the wait goes on. At 0 s the text names only the host; at 2
    // s it adds "há 2 s".
    EXPECT_TRUE(abertura.mostrarEspera(QStringLiteral("www.exemplo.com.br"), 0));
    EXPECT_TRUE(espera->isVisible());
    EXPECT_EQ(espera->text(), QStringLiteral("Aguardando a resposta de www.exemplo.com.br"));
    EXPECT_TRUE(abertura.mostrarEspera(QStringLiteral("www.exemplo.com.br"), 2));
    EXPECT_EQ(espera->text(), QStringLiteral("Aguardando a resposta de www.exemplo.com.br há 2 s"));
    // The skip button is still hidden at 2 s and shows at 3 s.
    EXPECT_FALSE(pular->isVisible());
    EXPECT_TRUE(abertura.mostrarEspera(QStringLiteral("www.exemplo.com.br"), 3));
    EXPECT_TRUE(pular->isVisible());
    // Inside the window's shape, where it can be clicked.
    EXPECT_TRUE(QRegion(pular->geometry()).subtracted(abertura.mask()).isEmpty());
    EXPECT_TRUE(QRegion(espera->geometry()).subtracted(abertura.mask()).isEmpty());
    capturar(abertura, "abertura-espera");
    QTest::mouseClick(pular, Qt::LeftButton);
    // After the click, the next mostrarEspera returns false, which is how the skip reaches its
    // caller.
    EXPECT_FALSE(abertura.mostrarEspera(QStringLiteral("www.exemplo.com.br"), 4));

    // The next step: the wait is over, and a new one starts afresh.
    abertura.definirProcesso(QStringLiteral("Carregando os programas em uso..."));
    EXPECT_FALSE(espera->isVisible());
    EXPECT_FALSE(pular->isVisible());
    EXPECT_TRUE(abertura.mostrarEspera(QStringLiteral("www.exemplo.com.br"), 0));
}

namespace {

/// Start-up as the program runs it, with the window's operator, against a site that takes the
/// connection and never answers.
class AberturaComSiteMudo : public ::testing::Test {
protected:
    void SetUp() override {
        usarSite(dir.path(), site.endereco());
        criarBase(dir.path());
    }
    // Members are built in declaration order: dir before atual, interacao and relogio before amb,
    // and amb before app. Reordering them would hand a constructor a member that is not built yet.
    ui::EstadoTema estadoTema;
    // The X's are filled in by QTemporaryDir, and the folder is removed when the fixture ends.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/vvz-XXXXXX")};
    PastaAtual atual{dir.path()};
    SiteLocal site{{QStringLiteral("--mudo")}};
    InteracaoJanela interacao;
    RelogioTeste relogio;
    Ambiente amb{interacao, relogio};
    Aplicacao app{amb};
};

}  // namespace

TEST_F(AberturaComSiteMudo, TheOperatorSeesTheSecondsAndSkipsTheSiteAsIfItWereUnreachable) {
    ASSERT_FALSE(app.fixarPastas(dir.path()));
    vvz::Abertura abertura;
    abertura.show();
    auto* espera = abertura.findChild<QLabel*>(QStringLiteral("lblEspera"));
    auto* pular = abertura.findChild<QPushButton*>(QStringLiteral("botPular"));
    // The operator watches the splash, and clicks "Pular" once it shows; any box is noted and
    // closed, so that nothing waits for a click that never comes.
    QStringList vistos, caixas;
    // The timer and carregar share one thread, so its ticks can only fire while carregar lets
    // events run during its wait.
    QTimer operador;
    QObject::connect(&operador, &QTimer::timeout, [&] {
        // Any modal message box is rejected and its text kept, so an unexpected box fails the
        // assertion below instead of blocking the run.
        if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            caixas << caixa->text();
            caixa->reject();
        }
        // A text is kept only when it differs from the last one kept, so vistos lists the label's
        // changes, not every tick.
        if (espera->isVisible() && (vistos.isEmpty() || vistos.back() != espera->text()))
            vistos << espera->text();
        if (pular->isVisible() && pular->isEnabled()) {
            capturar(abertura, "abertura-site-mudo");
            QTest::mouseClick(pular, Qt::LeftButton);
        }
    });
    operador.start(100);
    QElapsedTimer decorrido;
    decorrido.start();
    // The callback puts each loading step's text on the splash; carregar returns only once loading
    // is over.
    app.carregar([&abertura](const QString& texto) { abertura.definirProcesso(texto); });
    operador.stop();

    // Well before the site's time limit (60 s), and as when the site cannot be reached.
    EXPECT_LT(decorrido.elapsed(), 30000);
    // After the skip, the state is as for an unreachable site: SiteInacessivel is set and download
    // stays off.
    EXPECT_TRUE(amb.estado.SiteInacessivel);
    EXPECT_FALSE(amb.estado.botDownload);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join('|').toStdString();
    // What was awaited, and the seconds going up in place.
    const QString site = QStringLiteral("Aguardando a resposta de 127.0.0.1");
    // At least two different texts must have been seen, each starting with the host's wait text.
    ASSERT_GE(vistos.size(), 2) << vistos.join('|').toStdString();
    for (const QString& v : vistos) EXPECT_TRUE(v.startsWith(site)) << v.toStdString();
    // Either 3 s or 4 s is accepted, because the label may pass 3 s between two 100 ms ticks.
    EXPECT_TRUE(vistos.contains(site + QStringLiteral(" há 3 s")) ||
                vistos.contains(site + QStringLiteral(" há 4 s")))
        << vistos.join('|').toStdString();
    // The last step shown is the end of loading, and by then the wait label is hidden.
    EXPECT_EQ(abertura.findChild<QLabel*>(QStringLiteral("lblProcesso"))->text(),
              QStringLiteral("Carregamentos finalizados."));
    EXPECT_FALSE(espera->isVisible());
}

TEST(TraducaoQt, TheFolderPickerAndTheTextBoxMenuSpeakPortuguese) {
    // Loaded by main() below, as the program loads it at its start.
    ASSERT_FALSE(QCoreApplication::translate("QFileDialog", "&Choose") == QStringLiteral("&Choose"))
        << "tradução do Qt não encontrada (pacote qt6-translations-l10n)";
    QWidget dono;
    InteracaoJanela interacao(&dono);
    QTemporaryDir pasta;
    QStringList textos;
    // A zero-delay timer fires from the event loop that runs while escolherPasta waits on its
    // dialog. It reads the visible buttons, then rejects the dialog so the call returns.
    QTimer::singleShot(0, [&] {
        auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialogo) return;
        auto* botoes = dialogo->findChild<QDialogButtonBox*>();
        if (botoes)
            for (QAbstractButton* b : botoes->buttons())
                if (b->isVisible()) textos << b->text().remove(QLatin1Char('&'));
        capturar(*dialogo, "seletor-de-pasta");
        dialogo->reject();
    });
    // A rejected dialog gives an empty path.
    EXPECT_EQ(
        interacao.escolherPasta(QStringLiteral("Local de gravação do arquivo."), pasta.path()),
        QString());
    // Sorting makes the check independent of the button box's order.
    textos.sort();
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Cancelar"), QStringLiteral("Escolher")}));

    // The history's menu: its copy and select-all.
    QPlainTextEdit historico(QStringLiteral("linha"));
    // Qt hands the standard context menu to the caller, and the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(historico.createStandardContextMenu());
    QStringList itens;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            itens << a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    EXPECT_TRUE(itens.contains(QStringLiteral("Copiar"))) << itens.join('|').toStdString();
    EXPECT_TRUE(itens.contains(QStringLiteral("Selecionar tudo"))) << itens.join('|').toStdString();
}

int main(int argc, char** argv) {
    // The offscreen platform is used unless the environment already names one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // The Qt translation is loaded once QApplication exists and before any test runs; TraducaoQt's
    // first assertion depends on it.
    ui::pCarregarTraducaoQt();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
