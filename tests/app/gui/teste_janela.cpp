// The main window and the splash, driven by object name as an operator would (offscreen).

#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "Capturas.h"
#include "Pacote.h"
#include "PrincipalDeTeste.h"
#include "SiteLocal.h"
#include "app/Aplicacao.h"
#include "app/gui/Abertura.h"
#include "app/gui/Downloads.h"
#include "app/gui/Imagens.h"
#include "app/gui/Principal.h"
#include "base/Nos.h"
#include "base/Versoes.h"
#include "registry/BancoUpdater.h"
#include "ui/gui/Padronizar.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <map>

using namespace vvz;
using namespace vvz::teste;

namespace {

// Fixture for every window test here: SetUp points the program at a site, lets the subclass fill
// the start directory through preparar, then opens the main window. Subclasses override only
// preparar, so whatever they write is already on disk when the window starts up.
class Janela : public ::testing::Test, protected PrincipalDeTeste {
protected:
    /// Two Magnus installations, Matriz and Filial, with a real executable each.
    void lojasMagnus() {
        // Matriz is made before Filial; each name goes to loja once.
        for (const char* nome : {"Matriz", "Filial"}) loja(QString::fromLatin1(nome));
    }

    // The order matters. usarSite comes first so that a subclass's preparar can call usarSite
    // again with its own site, as JanelaDeDownloads does. preparar comes before abrirPrincipal
    // because start-up reads the directory only once.
    void SetUp() override {
        // A site address where nothing answers: start-up tells so and goes on.
        usarSite(dir.path(), QStringLiteral("http://127.0.0.1:9"));
        preparar();
        // A fatal failure inside abrirPrincipal ends SetUp, and gtest then skips the test body
        // instead of running it against a missing window.
        ASSERT_NO_FATAL_FAILURE(abrirPrincipal());
    }
    /// What the start directory holds before start-up.
    virtual void preparar() {}
    // The window is destroyed in TearDown, before any member or base of the fixture is destroyed,
    // including the current-directory guard atual and dir.
    void TearDown() override { principal.reset(); }
    // Takes a snapshot of the window's direct children, keyed by objectName. Two children with the
    // same name keep only the last geometry found, and unnamed children share the empty key.
    std::map<QString, QRect> geometrias() {
        std::map<QString, QRect> g;
        // Only direct children are compared, so a widget nested in another is checked only through
        // its parent's rectangle.
        for (QWidget* w : principal->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            g[w->objectName()] = w->geometry();
        return g;
    }

    // The window starts up in the current directory, as the program does.
    PastaAtual atual{dir.path()};
};

}  // namespace

// Start-up with an unreachable site and no database: it checks the caption, the folders made at
// start-up, both warnings, the texts, fonts and legend images, and the compact layout.
TEST_F(Janela, StartsCompactWithCaptionControlsAndLegend) {
    EXPECT_EQ(principal->windowTitle(),
              QStringLiteral("Vuveruzarav do Talvo - ") + textoVersaoPrograma());
    // The base preparar writes nothing, yet Versoes exists once the window is up.
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("Versoes"))).exists());
    // No site and no database here: both warnings, and the window opens all the same.
    ASSERT_EQ(interacao.mensagens.size(), 2u);
    EXPECT_EQ(
        interacao.mensagens[0].texto,
        QStringLiteral("Não foi possível conectar-se ao servidor de licenças http://127.0.0.1:9!"));
    // Only the start and the end of the database message are fixed; the text between them is not
    // checked.
    EXPECT_TRUE(interacao.mensagens[1].texto.startsWith(QStringLiteral("Ocorreu o erro 3024 - ")));
    EXPECT_TRUE(interacao.mensagens[1].texto.endsWith(QStringLiteral(" - Linha: 90")));
    EXPECT_EQ(interacao.mensagens[1].icone, Icone::aviso);
    EXPECT_TRUE(principal->isVisible());
    EXPECT_TRUE(controle<QTreeView>("tvLocais")->isVisible());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("Backups"))).exists());

    // Both history buttons are listed: botHistorico_0 opens the history pane and botHistorico_1
    // closes it, as the next test shows.
    const std::pair<const char*, const char*> textos[] = {
        {"botAtualizar", "&Atualizar Programas"},
        {"botRefresh", "&Refresh"},
        {"botLocais", "&Computadores"},
        {"botDownload", "&Download"},
        {"botRestaurar", "Restaurar &Backups"},
        {"botCopiar", "&Copiar"},
        {"botImprimir", "&Imprimir"},
        {"botHistorico_0", "&Histórico <<"},
        {"botHistorico_1", "&Histórico >>"},
    };
    // The if skips the text check when no button pointer comes back, instead of dereferencing
    // null.
    for (const auto& [nome, texto] : textos)
        if (auto* b = controle<QPushButton>(nome)) {
            EXPECT_EQ(b->text(), QString::fromUtf8(texto)) << nome;
        }
    const std::pair<const char*, const char*> rotulos[] = {
        {"lblLocais", "Programas em uso"}, {"lblVersoes", "Versões"},
        {"lblBackups", "Backups"},         {"lblAguarde", "Aguarde..."},
        {"lblLegenda_3", "Programa"},      {"lblLegenda_0", "liberado"},
        {"lblLegenda_1", "em uso"},        {"lblLegenda_2", "inexistente"},
    };
    for (const auto& [nome, texto] : rotulos)
        if (auto* l = controle<QLabel>(nome)) {
            EXPECT_EQ(l->text(), QString::fromUtf8(texto)) << nome;
        }
    // EXPECT_DOUBLE_EQ on the point sizes allows for the rounding that fractional point sizes
    // carry.
    EXPECT_TRUE(controle<QLabel>("lblLocais")->font().bold());
    EXPECT_DOUBLE_EQ(controle<QLabel>("lblAguarde")->font().pointSizeF(), 27.75);
    EXPECT_DOUBLE_EQ(controle<QPushButton>("botRefresh")->font().pointSizeF(), 8.25);
    // Legend image i is compared with list image 8 + i. For example, i = 0 (liberado) gives image
    // 8, and i = 2 (inexistente) gives image 10. The location tests below expect the same two
    // numbers.
    for (int i = 0; i < 3; ++i) {
        // The QByteArray from toLatin1 lives until the end of the full expression, so the const
        // char* passed to controle stays valid during the call.
        auto* img = controle<QLabel>(QStringLiteral("imgLegenda_%1").arg(i).toLatin1().constData());
        EXPECT_EQ(img->pixmap().toImage(), imagemDaLista(8 + i).toImage());
    }

    // Compact layout, in twips converted at 15 to a pixel.
    EXPECT_EQ(controle<QTreeView>("tvLocais")->geometry(),
              QRect(tw(240), tw(585), tw(5955), tw(4965)));
    // Only the heights and positions that change between the two layouts are pinned here; the next
    // test checks their history-mode values.
    EXPECT_EQ(controle<QTreeView>("tvBackups")->height(), tw(1905));
    EXPECT_EQ(controle<QPushButton>("botAtualizar")->y(), tw(5610));
    EXPECT_FALSE(controle<QPlainTextEdit>("txtHistorico")->isVisible());
    EXPECT_TRUE(controle<QPushButton>("botHistorico_0")->isVisible());
    EXPECT_FALSE(controle<QPushButton>("botHistorico_1")->isVisible());
    EXPECT_TRUE(controle<QLabel>("ImgMain")->isVisible());
    EXPECT_FALSE(controle<QLabel>("imgFundo")->isVisible());
    // botAtualizar is also disabled, because no location is registered without a database.
    EXPECT_FALSE(controle<QPushButton>("botDownload")->isEnabled());  // the site did not answer
    EXPECT_FALSE(controle<QPushButton>("botAtualizar")->isEnabled());
    capturar(*principal, "principal-compacta");
}

// Opens and closes the history pane and requires every named direct child to return to its compact
// rectangle.
TEST_F(Janela, HistoryButtonsSwitchLayoutsAndBackToTheSameGeometry) {
    // The snapshot must be taken before the first click, while the window is still compact.
    const auto compacta = geometrias();
    QTest::mouseClick(controle<QPushButton>("botHistorico_0"), Qt::LeftButton);
    EXPECT_TRUE(controle<QPlainTextEdit>("txtHistorico")->isVisible());
    EXPECT_TRUE(controle<QPushButton>("botCopiar")->isVisible());
    EXPECT_TRUE(controle<QPushButton>("botImprimir")->isVisible());
    EXPECT_FALSE(controle<QPushButton>("botHistorico_0")->isVisible());
    EXPECT_TRUE(controle<QPushButton>("botHistorico_1")->isVisible());
    // In history mode the locations tree shrinks from tw(4965) to tw(3570), and the backups tree
    // from tw(1905) to tw(465).
    EXPECT_EQ(controle<QTreeView>("tvLocais")->height(), tw(3570));
    EXPECT_EQ(controle<QTreeView>("tvBackups")->height(), tw(465));
    EXPECT_EQ(controle<QPushButton>("botRestaurar")->y(), tw(4195));
    EXPECT_EQ(controle<QLabel>("lblAguarde")->y(), tw(1935));
    EXPECT_TRUE(controle<QLabel>("imgFundo")->isVisible());
    capturar(*principal, "principal-historico");

    QTest::mouseClick(controle<QPushButton>("botHistorico_1"), Qt::LeftButton);
    // Comparing the whole map catches any control that the collapse leaves out of place, not only
    // the ones checked above.
    EXPECT_EQ(geometrias(), compacta);
    EXPECT_FALSE(controle<QPlainTextEdit>("txtHistorico")->isVisible());
    EXPECT_TRUE(controle<QLabel>("ImgMain")->isVisible());
}

// Closing the main window must end the event loop while another top-level window is still shown.
TEST_F(Janela, ClosingTheWindowEndsTheProgram) {
    // A second window stands for any other window the program may have open.
    QWidget outra;
    // Because outra stays visible, Qt's quit on the last closed window cannot be what ends the
    // loop; the program has to end it itself.
    outra.show();
    // The timer fires once exec has started the loop. With principal as context, it does not fire
    // if the window is already gone.
    QTimer::singleShot(0, principal.get(), [this] { principal->close(); });
    // The guard exits with 99, so the EXPECT below fails instead of the test hanging.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });  // not ended: fail, don't hang
    // exec returns 0 only if the loop was ended with code 0.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // Ending the program must also take down the other window.
    EXPECT_FALSE(outra.isVisible());
}

class JanelaComLocais : public Janela {
protected:
    // Registers three locations: Matriz and Filial under 0, shown later as the Magnus group, and
    // Oficina under 3. The Oficina folder is never created.
    void preparar() override {
        criarBase(dir.path());
        lojasMagnus();
        registrarLocais(dir.path(), {{0, dir.filePath(QStringLiteral("Matriz"))},
                                     {0, dir.filePath(QStringLiteral("Filial"))},
                                     {3, dir.filePath(QStringLiteral("Oficina"))}});
    }
};

TEST_F(JanelaComLocais, ShowsTheLocationsCheckedWithTheirImages) {
    // The database warning of the base fixture is gone because criarBase made one; the
    // unreachable-site warning remains.
    EXPECT_EQ(interacao.mensagens.size(), 1u);  // only the site's
    auto* arvore = controle<QTreeView>("tvLocais");
    QAbstractItemModel* m = arvore->model();
    // One top-level row for each program with locations: Magnus, then the program that owns
    // Oficina.
    ASSERT_EQ(m->rowCount(), 2);
    const QModelIndex magnus = m->index(0, 0);
    EXPECT_EQ(m->data(magnus).toString(), QStringLiteral("Magnus"));
    EXPECT_EQ(m->rowCount(magnus), 2);
    EXPECT_TRUE(arvore->isExpanded(magnus));
    // Filial is child 0 although Matriz was registered first, so children do not follow
    // registration order.
    const QModelIndex filial = m->index(0, 0, magnus);
    EXPECT_EQ(m->data(filial).toString(),
              QStringLiteral("11.01.123 - ") + dir.filePath(QStringLiteral("Filial")));
    EXPECT_EQ(m->data(filial, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(qvariant_cast<QPixmap>(m->data(filial, Qt::DecorationRole)).toImage(),
              imagemDaLista(8).toImage());
    // The second program row holds only Oficina.
    const QModelIndex oficina = m->index(0, 0, m->index(1, 0));
    // Image 10, the legend's "inexistente" image, because the Oficina folder does not exist.
    EXPECT_EQ(qvariant_cast<QPixmap>(m->data(oficina, Qt::DecorationRole)).toImage(),
              imagemDaLista(10).toImage());
    capturar(*principal, "principal-locais");
}

/// Clicks a node's check box, as the operator does.
void clicarMarca(QTreeView* arvore, const QModelIndex& indice) {
    // Asks the view's own style where the check box of this item lies, instead of guessing an
    // offset, so the click lands on the box under any style. The item must be visible: a collapsed
    // parent leaves visualRect empty, which is why callers expand the backups tree first.
    QStyleOptionViewItem opcao;
    opcao.initFrom(arvore);
    opcao.rect = arvore->visualRect(indice);
    // HasDecoration makes the style allow for the icon drawn beside the box, as the view does for
    // these items.
    opcao.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    opcao.decorationSize = arvore->iconSize();
    const QRect marca =
        arvore->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcao, arvore);
    // visualRect is in viewport coordinates, so the click goes to the viewport rather than to the
    // tree itself.
    QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, marca.center());
}

/// With and without the resource of the white theme in the start folder.
class JanelaComTema : public JanelaComLocais, public ::testing::WithParamInterface<bool> {
protected:
    // Runs twice through the Bool parameter. With false the start folder has no Dlls folder; with
    // true the file exists before start-up reads it.
    void preparar() override {
        JanelaComLocais::preparar();
        if (!GetParam()) return;
        QDir(dir.path()).mkpath(QStringLiteral("Dlls"));
        escrever(dir.filePath(QStringLiteral("Dlls/office2013.dll")), "recurso");
    }
};

TEST_P(JanelaComTema, TheWindowFollowsTheThemeChosenAtStartUp) {
    const bool branco = GetParam();
    // TemaAtual takes one of two values, depending on whether Dlls/office2013.dll existed at
    // start-up.
    EXPECT_EQ(ui::globaisTema().TemaAtual, branco ? 2899 : 2902);
    const QColor fundo =
        branco ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button);
    EXPECT_EQ(ui::fCorFundoControle(principal.get()), fundo);
    EXPECT_EQ(ui::fCorFundoControle(controle<QLabel>("ImgMain")), fundo);
    EXPECT_FALSE(controle<QLabel>("lblLocais")->autoFillBackground());
    // The Appearance property set on the buttons also depends on the theme.
    EXPECT_EQ(controle<QPushButton>("botAtualizar")->property("Appearance").toInt(),
              branco ? 12 : 4);
    auto* arvore = controle<QTreeView>("tvLocais");
    EXPECT_EQ(arvore->frameShape(), QFrame::Box);
    EXPECT_EQ(arvore->indentation(), ui::kRecuoArvore);
    // The legend strip stays white under any theme.
    auto* legenda = controle<QFrame>("fundoStatus");
    // grab paints the whole window. The point 3 pixels inside the legend strip's right edge and 5
    // down is mapped into window coordinates before the pixel is read.
    EXPECT_EQ(principal->grab().toImage().pixelColor(
                  legenda->mapTo(principal.get(), QPoint(legenda->width() - 3, 5))),
              QColor(Qt::white));
    capturar(*principal, branco ? "principal-tema-2899" : "principal-tema-2902");
}

// testing::Bool yields false and then true, so each TEST_P runs once per theme.
INSTANTIATE_TEST_SUITE_P(Temas, JanelaComTema, ::testing::Bool());

class JanelaComPacote : public JanelaComLocais {
protected:
    void preparar() override {
        JanelaComLocais::preparar();
        // The QFile is only constructed here; it is opened after the Versoes folder exists. The
        // empty file it creates closes when pacote goes out of scope at the end of preparar.
        QFile pacote(dir.filePath(QStringLiteral("Versoes/MAG110123.EXE")));
        QDir(dir.path()).mkpath(QStringLiteral("Versoes"));
        ASSERT_TRUE(pacote.open(QIODevice::WriteOnly));
        QDir(dir.path()).mkpath(QStringLiteral("Backups/1101100"));
        // A backup folder holding one executable copied from the test data gives tvBackups
        // something to check.
        QFile::copy(caminhoDeDados(QStringLiteral("pe/normal32.exe")),
                    dir.filePath(QStringLiteral("Backups/1101100/TALVO.EXE")));
    }
};

TEST_F(JanelaComPacote, ClicksOnTheChecksDriveTheRunButtons) {
    auto* locais = controle<QTreeView>("tvLocais");
    auto* backups = controle<QTreeView>("tvBackups");
    auto* atualizar = controle<QPushButton>("botAtualizar");
    auto* restaurar = controle<QPushButton>("botRestaurar");
    QAbstractItemModel* m = locais->model();
    // Top rows are the programs. Under Magnus, Filial is row 0 and Matriz is row 1, as in the test
    // above.
    const QModelIndex magnus = m->index(0, 0), oficina = m->index(1, 0);
    const QModelIndex filial = m->index(0, 0, magnus), matriz = m->index(1, 0, magnus);
    auto marcado = [](const QModelIndex& i) {
        return i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    };

    // The Talvo OF folder does not exist: with it checked nothing may run.
    EXPECT_FALSE(atualizar->isEnabled());
    // Clicking the program row unticks its child too, and with only existing folders still
    // checked, Atualizar comes on.
    clicarMarca(locais, oficina);
    EXPECT_FALSE(marcado(m->index(0, 0, oficina)));
    EXPECT_TRUE(atualizar->isEnabled());

    // A program row shows Checked while any of its children is checked. For example: Filial off
    // and Matriz on gives Magnus checked; Matriz off as well gives Magnus unchecked, and nothing
    // is left to run.
    clicarMarca(locais, filial);
    EXPECT_TRUE(marcado(magnus));  // Matriz is still checked
    clicarMarca(locais, matriz);
    EXPECT_FALSE(marcado(magnus));
    EXPECT_FALSE(atualizar->isEnabled());
    clicarMarca(locais, matriz);
    EXPECT_TRUE(marcado(magnus));
    EXPECT_TRUE(atualizar->isEnabled());

    // A Magnus backup checked with a Magnus location checked: the restore may run.
    EXPECT_FALSE(restaurar->isEnabled());
    QAbstractItemModel* b = backups->model();
    // Expanded first, so that the backup leaf has a visual rectangle that clicarMarca can hit.
    backups->expandAll();
    // Child 0 of the first backup group; checking it also checks the group row.
    clicarMarca(backups, b->index(0, 0, b->index(0, 0)));
    EXPECT_TRUE(marcado(b->index(0, 0)));
    EXPECT_TRUE(restaurar->isEnabled());
    clicarMarca(backups, b->index(0, 0, b->index(0, 0)));
    EXPECT_FALSE(restaurar->isEnabled());
    capturar(*principal, "principal-marcas");
}

/// Two Magnus locations that a real package may update, and a backup of their version: both
/// run buttons may be clicked once the backup is checked.
class JanelaQueAtualiza : public Janela {
protected:
    // Two Magnus locations and a package built with a Talvo.exe of version 11.01.0124, so a run
    // really has something to update, plus one backup so that Restaurar can also be enabled.
    void preparar() override {
        criarBase(dir.path());
        lojasMagnus();
        registrarLocais(dir.path(), {{0, dir.filePath(QStringLiteral("Matriz"))},
                                     {0, dir.filePath(QStringLiteral("Filial"))}});
        QDir(dir.path()).mkpath(QStringLiteral("Versoes"));
        gerarPacote(
            dir.filePath(QStringLiteral("Versoes/MAG110124.EXE")),
            {{QStringLiteral("Talvo.exe"), executavelComVersao(QStringLiteral("11.01.0124"))}});
        QDir(dir.path()).mkpath(QStringLiteral("Backups/1101100"));
        QFile::copy(caminhoDeDados(QStringLiteral("pe/normal32.exe")),
                    dir.filePath(QStringLiteral("Backups/1101100/TALVO.EXE")));
    }

    // The tree is expanded before the click, for the same reason as in the test above.
    void marcarBackup() {
        auto* backups = controle<QTreeView>("tvBackups");
        backups->expandAll();
        QAbstractItemModel* b = backups->model();
        clicarMarca(backups, b->index(0, 0, b->index(0, 0)));
    }

    /// While a wait processes messages (and quando says so), writes down every command that
    /// is enabled, then clicks both run buttons and Refresh as an impatient operator would.
    void clicarAoProcessar(std::function<bool()> quando = [] { return true; }) {
        // quando is captured by value, so the hook outlives the argument. Every call that passes
        // quando counts in esperas, records each enabled control, and then clicks both run buttons
        // and Refresh. The tests require habilitados to stay empty: while the program waits, every
        // listed control, tree views included, must be disabled.
        interacao.aoProcessar = [this, quando] {
            if (!quando()) return;
            ++esperas;
            for (const char* nome :
                 {"botAtualizar", "botRestaurar", "botRefresh", "botDownload", "botLocais",
                  "botCopiar", "botImprimir", "tvLocais", "tvBackups"}) {
                // controle<QWidget> serves both the buttons and the tree views in the list.
                if (controle<QWidget>(nome)->isEnabled()) habilitados << QString::fromLatin1(nome);
            }
            // These clicks re-enter the window in the middle of its own work. If a handler were
            // not blocked, a second run or refill would start here.
            QTest::mouseClick(controle<QPushButton>("botAtualizar"), Qt::LeftButton);
            QTest::mouseClick(controle<QPushButton>("botRestaurar"), Qt::LeftButton);
            QTest::mouseClick(controle<QPushButton>("botRefresh"), Qt::LeftButton);
        };
    }

    /// The location leaves of the pane, by text.
    QStringList locais() {
        // Collects the text of every leaf of tvLocais, program by program, in row order. A program
        // row without children adds nothing.
        QStringList r;
        QAbstractItemModel* m = controle<QTreeView>("tvLocais")->model();
        for (int p = 0; p < m->rowCount(); ++p)
            for (int l = 0; l < m->rowCount(m->index(p, 0)); ++l)
                r << m->index(l, 0, m->index(p, 0)).data().toString();
        return r;
    }

    // Must end above zero in each test; otherwise an empty habilitados would only mean the hook
    // never ran.
    int esperas = 0;
    QStringList habilitados;
};

TEST_F(JanelaQueAtualiza, ClicksWhileTheLocationsFillStartNothing) {
    marcarBackup();
    auto* atualizar = controle<QPushButton>("botAtualizar");
    auto* restaurar = controle<QPushButton>("botRestaurar");
    ASSERT_TRUE(atualizar->isEnabled());
    ASSERT_TRUE(restaurar->isEnabled());
    const QStringList antes = locais();
    ASSERT_EQ(antes.size(), 2);
    // The spy counts runs: each emission of mostrarHistoricoPedido stands for one run that showed
    // its history.
    QSignalSpy execucoes(&app, &Aplicacao::mostrarHistoricoPedido);

    // The pane is hidden exactly while it fills.
    clicarAoProcessar([this] { return !controle<QTreeView>("tvLocais")->isVisible(); });
    // mouseClick is synchronous, so the whole refill, and every hook call made by its waits,
    // happens inside this call.
    QTest::mouseClick(controle<QPushButton>("botRefresh"), Qt::LeftButton);
    // The hook captures this; clearing it stops later waits from clicking again.
    interacao.aoProcessar = nullptr;

    EXPECT_GT(esperas, 0);
    EXPECT_EQ(habilitados, QStringList());
    EXPECT_EQ(execucoes.count(), 0);
    EXPECT_TRUE(app.historico().texto().isEmpty());
    // The refill was a Refresh, so the leaves come back unchanged, which shows the extra clicks
    // started nothing.
    EXPECT_EQ(locais(), antes);
    // Filled, the pane gives the commands back as the rules say.
    EXPECT_TRUE(atualizar->isEnabled());
    EXPECT_TRUE(restaurar->isEnabled());
    EXPECT_TRUE(controle<QPushButton>("botRefresh")->isEnabled());
    EXPECT_TRUE(controle<QTreeView>("tvLocais")->isEnabled());
}

TEST_F(JanelaQueAtualiza, ClicksDuringARunStartNoSecondOne) {
    QSignalSpy execucoes(&app, &Aplicacao::mostrarHistoricoPedido);
    // With the default quando, every wait during the run records and clicks.
    clicarAoProcessar();
    QTest::mouseClick(controle<QPushButton>("botAtualizar"), Qt::LeftButton);
    interacao.aoProcessar = nullptr;

    EXPECT_GT(esperas, 0);
    EXPECT_EQ(habilitados, QStringList());
    // Exactly one emission, and one start and one end line in the history, despite the clicks made
    // on every wait.
    EXPECT_EQ(execucoes.count(), 1);
    const QString historico = app.historico().texto();
    EXPECT_EQ(historico.count(QStringLiteral("INICIANDO AS ATUALIZAÇÕES")), 1)
        << historico.toStdString();
    EXPECT_EQ(historico.count(QStringLiteral("FIM DAS ATUALIZAÇÕES")), 1)
        << historico.toStdString();
    // The pane reflects the update: executable version 11.01.0124 shows as 11.01.124 for both
    // locations, with Filial first.
    EXPECT_EQ(
        locais(),
        (QStringList{QStringLiteral("11.01.124 - ") + dir.filePath(QStringLiteral("Filial")),
                     QStringLiteral("11.01.124 - ") + dir.filePath(QStringLiteral("Matriz"))}));
    EXPECT_TRUE(controle<QPushButton>("botAtualizar")->isEnabled());
    EXPECT_TRUE(controle<QPushButton>("botRefresh")->isEnabled());
}

TEST_F(JanelaQueAtualiza, AfterARunWhoseRefillFailsTheRunButtonsFollowTheEmptyPane) {
    // The start-up warnings are dropped, so the assertions below see only what the run produced.
    interacao.mensagens.clear();
    // The database becomes unreadable in the middle of the run.
    interacao.aoProcessar = [this] {
        // The run writes history as it starts, so the database is corrupted only after the run has
        // begun, and it is rewritten on every later wait.
        if (app.historico().texto().isEmpty()) return;
        // 4096 bytes that are no longer a readable database, so the refill after the run fails.
        escrever(dir.filePath(nomeArquivoBanco()), QByteArray(4096, '\x7f'));
    };
    QTest::mouseClick(controle<QPushButton>("botAtualizar"), Qt::LeftButton);
    interacao.aoProcessar = nullptr;

    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens[0].icone, Icone::aviso);
    EXPECT_TRUE(interacao.mensagens[0].texto.startsWith(QStringLiteral("Ocorreu o erro ")));
    // A failed refill leaves the pane empty, and with no leaves neither run button is enabled.
    // Refresh stays on so the operator can retry.
    EXPECT_EQ(locais(), QStringList());
    EXPECT_FALSE(controle<QPushButton>("botAtualizar")->isEnabled());
    EXPECT_FALSE(controle<QPushButton>("botRestaurar")->isEnabled());
    EXPECT_TRUE(controle<QPushButton>("botRefresh")->isEnabled());

    // A click there does nothing: no run over an empty pane.
    const QString historico = app.historico().texto();
    QTest::mouseClick(controle<QPushButton>("botAtualizar"), Qt::LeftButton);
    EXPECT_EQ(app.historico().texto(), historico);
}

TEST(Abertura, RegionLeavesOutEveryYellowRun) {
    // Y = key colour: row 0 "YY..Y.", row 1 "......", row 2 ".YYY.."
    QImage img(6, 3, QImage::Format_RGB32);
    // The pixels that are not yellow get a dark blue fill, which must stay inside the region.
    img.fill(qRgb(20, 60, 110));
    for (QPoint p :
         {QPoint(0, 0), QPoint(1, 0), QPoint(4, 0), QPoint(1, 2), QPoint(2, 2), QPoint(3, 2)})
        img.setPixel(p, qRgb(255, 255, 0));
    // Green 254 instead of 255 is not the key colour, so only an exact match is cut out.
    img.setPixel(5, 1, qRgb(255, 254, 0));  // nearly yellow stays inside
    const QRegion r = fRegiaoDaFigura(img);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(r.contains(QPoint(x, y)), img.pixel(x, y) != qRgb(255, 255, 0))
                << x << "," << y;
    // The region must not reach past the image, which is 6 pixels wide (x from 0 to 5).
    EXPECT_FALSE(r.contains(QPoint(6, 0)));
    // A null image gives an empty region rather than failing.
    EXPECT_EQ(fRegiaoDaFigura(QImage()), QRegion());
}

TEST(Abertura, ShapedSplashWithItsTexts) {
    vvz::Abertura abertura;
    abertura.show();
    // The splash has a fixed size of 790 by 421, and its centre is (395, 210) after integer
    // halving.
    EXPECT_EQ(abertura.size(), QSize(790, 421));
    EXPECT_FALSE(abertura.mask().isEmpty());
    const QImage forma(QStringLiteral(":/abertura/forma.png"));
    // The mask is the region built from the shape resource, so the splash takes the outline of
    // that picture.
    EXPECT_EQ(abertura.mask(), fRegiaoDaFigura(forma));
    EXPECT_FALSE(abertura.mask().contains(QPoint(0, 0)));  // a yellow corner
    EXPECT_TRUE(abertura.mask().contains(QPoint(395, 210)));
    auto texto = [&](const char* nome) {
        return abertura.findChild<QLabel*>(QString::fromLatin1(nome))->text();
    };
    EXPECT_EQ(texto("Programa"), QStringLiteral("Vuveruzarav"));
    EXPECT_EQ(texto("Versao"), textoVersaoPrograma());
    EXPECT_EQ(texto("lblProcesso"), QStringLiteral("Carregando. Aguarde ..."));
    EXPECT_EQ(texto("lblFabricante"), QStringLiteral("VANTRIX Zerazediroz Rire."));
    // definirProcesso replaces the process label's text in place.
    abertura.definirProcesso(QStringLiteral("Carregando os backups..."));
    EXPECT_EQ(texto("lblProcesso"), QStringLiteral("Carregando os backups..."));
    capturar(abertura, "abertura");
}

// The downloads window, opened by the main window's "&Download" against a site that has a
// package of Magnus.
class JanelaDeDownloads : public Janela {
protected:
    // Publishes a 2 MiB package to a local site and points the program at it. This replaces the
    // unreachable address SetUp gave before calling preparar. It registers locations for programs
    // 0 and 3 with download choices 0 on and 3 off, and leaves kVelho in Versoes so each test can
    // tell whether a download replaced the file.
    void preparar() override {
        publicar(pastaSite.path(), QStringLiteral("MAG110124.EXE"), pacote, true);
        // chavesDoSite is virtual and called from SetUp, after construction is complete, so a
        // subclass's extra site arguments are used.
        site = std::make_unique<SiteLocal>(
            QStringList{QStringLiteral("--pasta"), pastaSite.path(), QStringLiteral("--versao"),
                        QStringLiteral("11.01.0124"), QStringLiteral("--versao-of"),
                        QStringLiteral("11.01.124")} +
            chavesDoSite());
        usarSite(dir.path(), site->endereco());
        criarBase(dir.path());
        lojasMagnus();
        registrarLocais(dir.path(), {{0, dir.filePath(QStringLiteral("Matriz"))},
                                     {3, dir.filePath(QStringLiteral("Oficina"))}});
        registrarEscolhas(dir.path(), {{0, true}, {3, false}});
        QDir(dir.path()).mkpath(QStringLiteral("Versoes"));
        escrever(dir.filePath(QStringLiteral("Versoes/MAG110124.EXE")), kVelho);
    }
    // An extra hook for subclasses: arguments appended to the site's command line.
    virtual QStringList chavesDoSite() const { return {}; }

    /// Clicks "&Download" on the main window and, once the downloads window is up, hands it to
    /// the operator's steps; true when the window came up.
    bool abrirDownloads(const std::function<void(Downloads&)>& passos) {
        // Without an enabled button, the click would open nothing and the scheduled steps would
        // find no window.
        if (!downloadLiberado()) return false;
        bool abriu = false;
        // The timer is queued before the click, because Downloads is modal: mouseClick returns
        // only after the window closes, and the timer fires inside the window's own loop. If the
        // active modal widget is not a Downloads window, abriu stays false.
        QTimer::singleShot(0, principal.get(), [&] {
            auto* janela = qobject_cast<Downloads*>(QApplication::activeModalWidget());
            if (!janela) return;
            abriu = true;
            passos(*janela);
        });
        QTest::mouseClick(controle<QPushButton>("botDownload"), Qt::LeftButton);
        return abriu;
    }
    /// The main window's "&Download" is on once its start-up has read the site's versions;
    /// on a busy machine that may come after the test starts.
    bool downloadLiberado() {
        // Waits at most 400 × 50 ms = 20 s, processing events, for start-up to finish reading the
        // site.
        for (int i = 0; i < 400 && !controle<QPushButton>("botDownload")->isEnabled(); ++i)
            QTest::qWait(50);
        return controle<QPushButton>("botDownload")->isEnabled();
    }
    static Qt::CheckState marca(QTreeView* arvore, int linha) {
        // The check state of a top-level row, read through CheckStateRole.
        return arvore->model()->index(linha, 0).data(Qt::CheckStateRole).value<Qt::CheckState>();
    }
    QStringList textosMostrados() const {
        // The texts of every message shown, used for comparisons and readable failure output.
        QStringList r;
        for (const auto& m : interacao.mensagens) r << m.texto;
        return r;
    }

    // Contents that differ from pacote, so reading the file after a test shows whether a download
    // overwrote it.
    const QByteArray kVelho = "pacote baixado antes";
    // 2 × 1024 × 1024 = 2,097,152 bytes of 'n'.
    const QByteArray pacote = QByteArray(2 * 1024 * 1024, 'n');
    // site is declared after pastaSite, so it is destroyed first and the folder it serves outlives
    // it.
    QTemporaryDir pastaSite;
    std::unique_ptr<SiteLocal> site;
};

TEST_F(JanelaDeDownloads, OpensTickedFromTheDatabaseAndADownloadShowsInTheVersionsPane) {
    // The button must be enabled before the message list is cleared and the window is opened.
    ASSERT_TRUE(downloadLiberado());
    interacao.mensagens.clear();
    const bool abriu = abrirDownloads([this](Downloads& janela) {
        EXPECT_EQ(janela.objectName(), QStringLiteral("Downloads"));
        EXPECT_EQ(janela.windowTitle(), QStringLiteral("Download da última versão"));
        EXPECT_EQ(janela.size(), QSize(tw(4110), tw(2820)));
        EXPECT_FALSE(janela.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(janela.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(janela.windowIcon().isNull());
        auto* arvore = janela.findChild<QTreeView*>(QStringLiteral("tvDownloads"));
        auto* grupo = janela.findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
        auto* progresso = janela.findChild<QWidget*>(QStringLiteral("DownloadsWEB1"));
        auto* botao = janela.findChild<QPushButton*>(QStringLiteral("botDownload"));
        ASSERT_TRUE(arvore && grupo && progresso && botao);
        EXPECT_EQ(botao->text(), QStringLiteral("&Download"));
        // The programs with locations, ticked as the last run left them.
        ASSERT_EQ(arvore->model()->rowCount(), 2);
        // The tree lists only the programs that have registered locations, 0 and 3, in that order.
        EXPECT_EQ(arvore->model()->index(0, 0).data().toString(), QStringLiteral("Magnus"));
        EXPECT_EQ(arvore->model()->index(1, 0).data().toString(), QStringLiteral("Talvo OF"));
        // The ticks come from registrarEscolhas: 0 on and 3 off.
        EXPECT_EQ(marca(arvore, 0), Qt::Checked);
        EXPECT_EQ(marca(arvore, 1), Qt::Unchecked);
        EXPECT_EQ(arvore->model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().toImage(),
                  imagemDaLista(1).toImage());
        // The layout: the group box centred, the button as far from the right edge as the
        // group box from the left one, centred in the band below the download control.
        EXPECT_EQ(grupo->x(), (janela.width() - grupo->width()) / 2);
        // The download control lines up with the group box's left edge.
        EXPECT_EQ(progresso->x(), grupo->x());
        EXPECT_EQ(botao->x() + botao->width(), janela.width() - grupo->x());
        // faixa is the band below the download control. The button's gap above it must equal half
        // of what the button leaves of the band, within one pixel for integer halving.
        const int faixa = janela.height() - (progresso->y() + progresso->height());
        EXPECT_LE(std::abs((botao->y() - (progresso->y() + progresso->height())) -
                           (faixa - botao->height()) / 2),
                  1);
        capturar(janela, "downloads");
        // The button follows the ticks.
        arvore->model()->setData(arvore->model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
        // setData drives the same tick change as a click; with nothing ticked, the button goes
        // off.
        EXPECT_FALSE(botao->isEnabled());
        arvore->model()->setData(arvore->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        EXPECT_TRUE(botao->isEnabled());
        // This starts the download inside the modal window and returns after the success message
        // has been answered.
        QTest::mouseClick(botao, Qt::LeftButton);
        EXPECT_FALSE(janela.isVisible());  // closed after the success message
    });
    ASSERT_TRUE(abriu);
    EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral("Arquivos baixados com sucesso.")});
    // The old file was replaced by the whole 2 MiB package.
    EXPECT_EQ(ler(dir.filePath(QStringLiteral("Versoes/MAG110124.EXE"))), pacote);
    // The versions pane shows the package that came.
    const QString chave = app.estado().PastaVersoes + QStringLiteral("MAG110124.EXE");
    // On failure, the tree's full listing is printed.
    ASSERT_NE(app.tvVersoes().no(chave), nullptr)
        << app.tvVersoes().listagem().join('\n').toStdString();
    EXPECT_TRUE(controle<QPushButton>("botDownload")->isEnabled());
    // A successful download leaves the saved choices as they were read.
    EXPECT_EQ(escolhasDownload(dir.path()), (std::map<int, bool>{{0, true}, {3, false}}));
}

TEST_F(JanelaDeDownloads, ASiteThatNoLongerAnswersIsSaidAndTheWindowCloses) {
    interacao.mensagens.clear();
    const bool abriu = abrirDownloads([this](Downloads& janela) {
        // The site stops after the window has opened, so the failure comes at the download itself.
        site->parar();
        QTest::mouseClick(janela.findChild<QPushButton*>(QStringLiteral("botDownload")),
                          Qt::LeftButton);
        EXPECT_FALSE(janela.isVisible());
    });
    ASSERT_TRUE(abriu);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens[0].texto,
              QStringLiteral("Não foi possível conectar-se ao site!"));
    EXPECT_EQ(interacao.mensagens[0].icone, Icone::aviso);
    // The failed download leaves the old package in place and the choices unchanged.
    EXPECT_EQ(ler(dir.filePath(QStringLiteral("Versoes/MAG110124.EXE"))), kVelho);
    EXPECT_EQ(escolhasDownload(dir.path()), (std::map<int, bool>{{0, true}, {3, false}}));
}

class JanelaDeDownloadLento : public JanelaDeDownloads {
protected:
    QStringList chavesDoSite() const override {
        // These two arguments are passed to the site along with the base ones.
        return {QStringLiteral("--lento"), QStringLiteral("200000")};
    }
};

TEST_F(JanelaDeDownloadLento, ClosingDuringARunCancelsItWithoutASuccessMessage) {
    interacao.mensagens.clear();
    const bool abriu = abrirDownloads([](Downloads& janela) {
        // The operator closes the window once the package has started to come.
        QObject::connect(&janela.execucao(), &ExecucaoDownloads::pacoteIniciado, &janela,
                         [&janela] {
                             // With janela as the timer's context, the close does not fire if the
                             // window is destroyed first. The 300 ms delay lets the package start
                             // arriving before the window is closed.
                             QTimer::singleShot(300, &janela, [&janela] {
                                 capturar(janela, "downloads-baixando");
                                 janela.close();
                             });
                         });
        QTest::mouseClick(janela.findChild<QPushButton*>(QStringLiteral("botDownload")),
                          Qt::LeftButton);
        EXPECT_FALSE(janela.isVisible());
        // Closing during a run marks the execution as closing, and the tree is enabled again.
        EXPECT_TRUE(janela.execucao().Fechando());
        EXPECT_TRUE(janela.findChild<QTreeView*>(QStringLiteral("tvDownloads"))->isEnabled());
    });
    ASSERT_TRUE(abriu);
    // A cancelled run shows no message, not even a success.
    EXPECT_TRUE(interacao.mensagens.empty()) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(ler(dir.filePath(QStringLiteral("Versoes/MAG110124.EXE"))), kVelho);
    // Versoes holds only the original file, so no partial download is left next to it.
    EXPECT_EQ(entradas(dir.filePath(QStringLiteral("Versoes"))),
              QStringList{QStringLiteral("MAG110124.EXE")});
    // The program is no longer busy once the cancelled run ends.
    EXPECT_FALSE(interacao.ocupado);
}

TEST(ListaDeImagens, ElevenImagesOfSixteenPixels) {
    // The numbering starts at 1 and ends at kTotal inclusive.
    for (int n = 1; n <= imagens::kTotal; ++n) {
        const QPixmap p = imagemDaLista(n);
        ASSERT_FALSE(p.isNull()) << n;
        EXPECT_EQ(p.size(), QSize(16, 16));
        // A zero pixel in the middle fails the check, which catches an image that is empty there.
        EXPECT_NE(p.toImage().pixel(8, 8), 0u) << "image " << n << " is blank in the middle";
    }
    // The indices on either side of the numbered images give null pixmaps.
    EXPECT_TRUE(imagemDaLista(0).isNull());
    EXPECT_TRUE(imagemDaLista(12).isNull());
    EXPECT_FALSE(iconePrograma().isNull());
}

int main(int argc, char** argv) {
    // Test discovery runs this binary at build time, outside ctest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication is constructed before gtest parses the arguments, and it exists before any test
    // creates a widget.
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
