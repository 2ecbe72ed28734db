// The themes applied to real widgets and the standard treatment of a small window (offscreen).

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "ui/gui/AplicarTema.h"
#include "ui/gui/Padronizar.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

using namespace vvz;
using namespace vvz::teste;
using namespace vvz::ui;

namespace {

/// A window named with the prefix of the windows that restyle themselves.
class JanelaDll : public QWidget {
    Q_OBJECT
public:
    // Counts the calls to TrocarTema; the prefix test expects 1 for a window named
    // "Frm_Dll_Relatorio" and 0 for one named "frmRelatorio".
    int trocas = 0;
    // Q_INVOKABLE exposes the method to Qt's meta-object system, so it can be called by name on a
    // window whose class is not known at compile time; a plain QWidget lacks it and is expected to
    // be passed over.
    Q_INVOKABLE void TrocarTema() { ++trocas; }
};

// Reads the application palette's button colour, the background every control is expected to get
// under a theme that is not white; one check asserts it differs from white so the two expectations
// can never coincide.
QColor faceBotao() {
    return QApplication::palette().color(QPalette::Button);
}

// Renders the whole window into an image and reads one pixel, after mapping the point from w's
// coordinates to the window's; e.g. (30, 20) in the frame placed at (170, 40) is pixel (200, 60)
// of the window.
QColor pixel(QWidget& janela, QWidget* w, QPoint ponto) {
    return janela.grab().toImage().pixelColor(w->mapTo(&janela, ponto));
}

/// A small window with one control of every kind the treatment knows.
struct JanelaPequena {
    // Declared first so it already exists when the member initialisers below pass &janela as
    // parent; as their Qt parent the window deletes those children when it is destroyed.
    QWidget janela;
    // The group's object name is set to "Selecao" in the constructor; the initialiser test expects
    // this group to be remembered as the selection frame.
    QGroupBox* grupo = new QGroupBox(QStringLiteral("Grupo"), &janela);
    QLabel* rotuloNoGrupo = new QLabel(QStringLiteral("a"), grupo);
    QLabel* rotulo = new QLabel(QStringLiteral("Rótulo"), &janela);
    QFrame* quadro = new QFrame(&janela);
    QCheckBox* caixa = new QCheckBox(QStringLiteral("Marcar"), &janela);
    QRadioButton* opcao = new QRadioButton(QStringLiteral("Opção"), &janela);
    QPushButton* botao = new QPushButton(QStringLiteral("&OK"), &janela);
    QTabWidget* abas = new QTabWidget(&janela);
    // Created without a parent; addTab in the constructor reparents it into the tab widget, which
    // then owns it.
    QWidget* pagina = new QWidget;
    QTreeView* arvore = new QTreeView(&janela);
    // A plain member rather than a child of the window; the tree view only points to it through
    // setModel.
    QStandardItemModel modelo;
    QLabel* figura = new QLabel(&janela);
    QLabel* icone = new QLabel(&janela);
    QLineEdit* campo = new QLineEdit(&janela);
    // The constructor gives this field the button face as its base colour; the editing test
    // expects it to keep that colour both after typing and after the reset, unlike campo.
    QLineEdit* campoFace = new QLineEdit(&janela);
    QComboBox* combo = new QComboBox(&janela);
    QSpinBox* numero = new QSpinBox(&janela);
    QProgressBar* barra = new QProgressBar(&janela);
    QTableView* grade = new QTableView(&janela);
    // Only moved, never resized here; the editing test expects it to end at 16x16 after its
    // Caption is set.
    Change* change = new Change(&janela);

    explicit JanelaPequena(const QString& nome = QStringLiteral("frmPequena")) {
        janela.setObjectName(nome);
        // At 420x320 the probe at (415, 315) lies just inside the lower-right corner, where no
        // control is placed, so it sees the window's own background.
        janela.resize(420, 320);
        grupo->setObjectName(QStringLiteral("Selecao"));
        grupo->setGeometry(10, 10, 150, 70);
        rotuloNoGrupo->setGeometry(10, 25, 120, 30);
        rotulo->setGeometry(170, 10, 100, 20);
        quadro->setGeometry(170, 40, 60, 40);
        caixa->setGeometry(240, 40, 80, 20);
        opcao->setGeometry(240, 60, 80, 20);
        botao->setGeometry(330, 10, 80, 25);
        abas->addTab(pagina, QStringLiteral("Aba"));
        abas->setGeometry(10, 90, 150, 80);
        QStandardItem* raiz = new QStandardItem(QStringLiteral("Raiz"));
        raiz->appendRow(new QStandardItem(QStringLiteral("Filho")));
        modelo.appendRow(raiz);
        arvore->setModel(&modelo);
        arvore->setGeometry(170, 90, 140, 80);
        arvore->expandAll();
        // One 8x8 pixmap serves both labels: figura stretches it over 40x40 and is expected to
        // take the theme background, while icone shows it at 16x16 and must not fill its
        // background.
        QPixmap quadrado(8, 8);
        quadrado.fill(Qt::darkGreen);
        figura->setPixmap(quadrado);
        figura->setScaledContents(true);
        figura->setGeometry(320, 90, 40, 40);
        icone->setPixmap(quadrado);
        icone->setGeometry(370, 90, 16, 16);
        campo->setGeometry(10, 180, 100, 22);
        campoFace->setGeometry(120, 180, 100, 22);
        // The palette is copied, changed and set back, since a widget's palette is replaced as a
        // whole.
        QPalette p = campoFace->palette();
        p.setColor(QPalette::Base, faceBotao());
        campoFace->setPalette(p);
        combo->addItems({QStringLiteral("um"), QStringLiteral("dois")});
        combo->setGeometry(230, 180, 80, 22);
        numero->setGeometry(320, 180, 60, 22);
        barra->setGeometry(10, 210, 150, 20);
        grade->setGeometry(170, 210, 140, 80);
        change->move(320, 210);
    }
};

// Each test gets its own AmbienteDeTeste and a bare principal widget that is handed to
// pAplicarTema as the main window.
class Padronizar : public ::testing::Test {
protected:
    /// Applies the theme chosen from the files under a start folder of its own, as the main
    /// window does at start-up.
    void aplicar(std::initializer_list<const char*> arquivos, std::int32_t pedido = 0) {
        // One file with the text "recurso" is written for each name under Dlls; mkpath also
        // succeeds when the folder already exists, so repeating it on each pass is harmless.
        for (const char* a : arquivos) {
            QDir(t.dir.path()).mkpath(QStringLiteral("Dlls"));
            escrever(t.em(QStringLiteral("Dlls/") + QString::fromLatin1(a)), "recurso");
        }
        // Pointing the start folder at the temporary folder makes the files written above the only
        // ones that decide the theme.
        t.amb.estado.PastaInicial = t.dir.path();
        // The request goes through the global; after the call that global holds the theme actually
        // chosen, e.g. request 0 with no files becomes 2902 in the first test.
        globaisTema().TemaAtual = pedido;
        pAplicarTema(t.amb, globaisTema().TemaAtual, &principal);
    }

    AmbienteDeTeste t;
    QWidget principal;
};

// arquivos are the files placed under Dlls, pedido the theme asked for, tema the theme expected
// after choosing, branco whether backgrounds are expected white, aparencia the expected Appearance
// property.
struct CasoFundo {
    std::vector<const char*> arquivos;
    std::int32_t pedido;
    std::int32_t tema;
    bool branco;
    int aparencia;
};

}  // namespace

TEST_F(Padronizar, BackgroundsFollowTheThemeAndLabelsShowWhatLiesBehindThem) {
    // Traced through the cases: no files with request 0 yields 2902 on the button face with
    // Appearance 4; office2013.dll present yields 2899 on white with 12; Office2007.dll with
    // request 2890 keeps 2890 with 6.
    const CasoFundo casos[] = {
        {{}, 0, 2902, false, 4},
        {{"office2013.dll"}, 0, 2899, true, 12},
        {{"Office2007.dll"}, 2890, 2890, false, 6},
    };
    for (const CasoFundo& c : casos) {
        SCOPED_TRACE(c.tema);
        // A new folder for each case, so the files written for one case cannot influence the next;
        // the folder is removed at the end of the pass.
        QTemporaryDir pasta;
        t.amb.estado.PastaInicial = pasta.path();
        for (const char* a : c.arquivos) {
            QDir(pasta.path()).mkpath(QStringLiteral("Dlls"));
            escrever(pasta.filePath(QStringLiteral("Dlls/") + QString::fromLatin1(a)), "x");
        }
        EstadoTema estado;  // each case starts as the program does
        globaisTema().TemaAtual = c.pedido;
        pAplicarTema(t.amb, globaisTema().TemaAtual, &principal);
        ASSERT_EQ(globaisTema().TemaAtual, c.tema);

        JanelaPequena j;
        // All four flags false ask for the full treatment; the later tests show the first flag
        // keeping the window background and the second leaving grids alone.
        pPadronizarFormulario(&j.janela, false, false, false, false);
        j.janela.show();
        const QColor fundo = c.branco ? QColor(Qt::white) : faceBotao();
        EXPECT_NE(QColor(Qt::white), faceBotao());
        // The window and these containers, the picture label included, must take the theme
        // background as their own colour.
        for (QWidget* w : std::initializer_list<QWidget*>{&j.janela, j.grupo, j.quadro, j.caixa,
                                                          j.opcao, j.pagina, j.figura})
            EXPECT_EQ(fCorFundoControle(w), fundo) << w->metaObject()->className();
        // Labels must not fill their background, so they show whatever lies behind them, as the
        // pixel probe on rotuloNoGrupo confirms.
        for (QLabel* l : {j.rotulo, j.rotuloNoGrupo, j.icone})
            EXPECT_FALSE(l->autoFillBackground());
        // What the eye sees: the window, the label in the group box, the frame, the tab page and
        // the check box beyond its caption, in the theme's colour.
        const std::pair<QWidget*, QPoint> pontos[] = {
            {&j.janela, QPoint(415, 315)}, {j.rotuloNoGrupo, QPoint(110, 15)},
            {j.quadro, QPoint(30, 20)},    {j.pagina, QPoint(j.pagina->width() - 5, 10)},
            {j.caixa, QPoint(76, 10)},
        };
        // The caixa probe at x=76 of its 80 pixels lies past the "Marcar" caption, so it checks
        // the check box's own background rather than its text.
        for (const auto& [w, ponto] : pontos)
            EXPECT_EQ(pixel(j.janela, w, ponto), fundo) << w->metaObject()->className();
        EXPECT_EQ(j.botao->property("Appearance").toInt(), c.aparencia);
        EXPECT_EQ(j.grupo->property("Appearance").toInt(), c.aparencia);
        // Tab look and colour come from the chosen theme's row, not from the case table.
        EXPECT_EQ(j.abas->property("AparenciaAba").toInt(), fLinhaTema(c.tema).aparenciaAba);
        EXPECT_EQ(j.abas->property("CorAba").toInt(), fLinhaTema(c.tema).corAba);
        // The progress bar's highlight is one fixed colour whatever the theme.
        EXPECT_EQ(j.barra->palette().color(QPalette::Highlight), QColor(101, 147, 207));
        // The alternate row colour is taken from the theme row and converted with fCorQt, and
        // alternation is switched on for the grid.
        EXPECT_EQ(j.grade->palette().color(QPalette::AlternateBase),
                  fCorQt(fLinhaTema(c.tema).corLinhaAlternada));
        EXPECT_TRUE(j.grade->alternatingRowColors());
        // The theme's style sheet is the program's.
        EXPECT_TRUE(qApp->styleSheet().endsWith(fFolhaEstiloQt(fLinhaTema(c.tema).folhaEstilo)));
    }
}

// Every theme naming a style sheet must map to a built-in sheet that styles QPushButton and
// differs from all others, eight in total; an unknown name gives an empty sheet and an empty name
// the sheet that styles QGroupBox.
TEST_F(Padronizar, EveryThemeWithAStyleSheetHasItsOwnBuiltIn) {
    QStringList vistas;
    for (std::int32_t n : fNumerosTemas()) {
        const QString folha = fLinhaTema(n).folhaEstilo;
        if (folha.isEmpty()) continue;
        const QString qss = fFolhaEstiloQt(folha);
        EXPECT_TRUE(qss.contains(QStringLiteral("QPushButton"))) << folha.toStdString();
        EXPECT_FALSE(vistas.contains(qss)) << folha.toStdString();
        vistas << qss;
    }
    EXPECT_EQ(vistas.size(), 8);
    EXPECT_TRUE(fFolhaEstiloQt(QStringLiteral("Inexistente.ini")).isEmpty());
    EXPECT_TRUE(fFolhaEstiloQt(QString()).contains(QStringLiteral("QGroupBox")));
}

TEST_F(Padronizar, TreesAreFlatWithLinesFromTheRoot) {
    aplicar({});
    JanelaPequena j;
    pPadronizarFormulario(&j.janela, false, false, false, false);
    // A second call must leave the tree exactly as the first one did, so the checks below also
    // cover repeated treatment.
    pPadronizarFormulario(&j.janela, false, false, false, false);  // a second time changes nothing
    j.janela.show();
    EXPECT_EQ(j.arvore->frameShape(), QFrame::Box);
    EXPECT_EQ(j.arvore->frameShadow(), QFrame::Plain);
    EXPECT_EQ(j.arvore->indentation(), kRecuoArvore);
    EXPECT_TRUE(j.arvore->rootIsDecorated());
    // The line to the child is drawn in the child's row, left of its text.
    const QImage imagem = j.arvore->viewport()->grab().toImage();
    // The child is row 0 under the root item at row 0; its visual rect marks the band where the
    // connecting line must appear.
    const QRect filho = j.arvore->visualRect(j.modelo.index(0, 0, j.modelo.index(0, 0)));
    const QColor fundoArvore = j.arvore->palette().color(QPalette::Base);
    int tracos = 0;
    // Counts pixels left of the child's text that differ from the tree's base colour; more than 4
    // means a branch line was painted in that indentation.
    for (int y = filho.top(); y <= filho.bottom(); ++y)
        for (int x = 0; x < filho.left(); ++x) tracos += imagem.pixelColor(x, y) != fundoArvore;
    EXPECT_GT(tracos, 4);
}

TEST_F(Padronizar, FavouritesAndTheOptionKeepTheWindowBackgroundButTreatTheControls) {
    // With Office2013.dll present the theme is one whose backgrounds are white, so the group
    // turning white proves that the controls were treated.
    aplicar({"Office2013.dll"});
    for (const bool favoritos : {true, false}) {
        SCOPED_TRACE(favoritos);
        // Both paths keep the red window: the name frm_Favoritos with the first flag false, and
        // any other name with the first flag true.
        JanelaPequena j(favoritos ? QStringLiteral("frm_Favoritos") : QStringLiteral("frmOutra"));
        QPalette p = j.janela.palette();
        p.setColor(QPalette::Window, Qt::red);
        j.janela.setPalette(p);
        pPadronizarFormulario(&j.janela, !favoritos, false, false, false);
        EXPECT_EQ(fCorFundoControle(&j.janela), QColor(Qt::red));
        EXPECT_EQ(fCorFundoControle(j.grupo), QColor(Qt::white));
        EXPECT_FALSE(j.rotulo->autoFillBackground());
        EXPECT_EQ(j.arvore->indentation(), kRecuoArvore);
        // A secondary window with a title bar is handed over for the themed frame all the same.
        EXPECT_TRUE(j.janela.property("MolduraTema").toBool());
    }
    // The name is taken as written.
    JanelaPequena outra(QStringLiteral("FRM_FAVORITOS"));
    // Upper case, the name does not match frm_Favoritos, so the window itself is treated and turns
    // white.
    pPadronizarFormulario(&outra.janela, false, false, false, false);
    EXPECT_EQ(fCorFundoControle(&outra.janela), QColor(Qt::white));
}

TEST_F(Padronizar, GridsAreLeftAloneOnRequest) {
    aplicar({});
    JanelaPequena j;
    const QColor antes = j.grade->palette().color(QPalette::AlternateBase);
    // Second flag true: alternation stays off and the alternate colour is untouched, while the
    // group still gets the face colour of the default theme.
    pPadronizarFormulario(&j.janela, false, true, false, false);
    EXPECT_FALSE(j.grade->alternatingRowColors());
    EXPECT_EQ(j.grade->palette().color(QPalette::AlternateBase), antes);
    EXPECT_EQ(fCorFundoControle(j.grupo), faceBotao());
}

TEST_F(Padronizar, ThemedFrameOnlyForSecondaryWindowsWithATitleBar) {
    aplicar({});
    // principal, handed to pAplicarTema as the main window in aplicar, is expected to stay
    // unmarked.
    pAplicarMolduraJanela(&principal, false);
    EXPECT_FALSE(principal.property("MolduraTema").isValid());

    QDialog dialogo;
    // With the second argument true the dialog is not marked; only the call with false sets
    // MolduraTema.
    pAplicarMolduraJanela(&dialogo, true);
    EXPECT_FALSE(dialogo.property("MolduraTema").isValid());
    pAplicarMolduraJanela(&dialogo, false);
    EXPECT_TRUE(dialogo.property("MolduraTema").toBool());

    // Frameless windows and windows with a customised frame but no title hint get no themed frame.
    QWidget semBorda(nullptr, Qt::Window | Qt::FramelessWindowHint);
    pAplicarMolduraJanela(&semBorda, false);
    EXPECT_FALSE(semBorda.property("MolduraTema").isValid());
    QWidget semTitulo(nullptr, Qt::Window | Qt::CustomizeWindowHint);
    pAplicarMolduraJanela(&semTitulo, false);
    EXPECT_FALSE(semTitulo.property("MolduraTema").isValid());
}

TEST_F(Padronizar, WindowsWithTheDllPrefixRestyleThemselves) {
    aplicar({});
    JanelaDll dll;
    // The object name starts with the prefix, so the treatment is expected to call TrocarTema
    // exactly once.
    dll.setObjectName(QStringLiteral("Frm_Dll_Relatorio"));
    pPadronizarFormulario(&dll, false, false, false, false);
    EXPECT_EQ(dll.trocas, 1);
    JanelaDll outra;
    outra.setObjectName(QStringLiteral("frmRelatorio"));
    pPadronizarFormulario(&outra, false, false, false, false);
    EXPECT_EQ(outra.trocas, 0);
    // Without the operation the window is passed over.
    QWidget semOperacao;
    semOperacao.setObjectName(QStringLiteral("FRM_DLL_X"));
    pPadronizarFormulario(&semOperacao, false, false, false, false);
    // Without TrocarTema the window keeps the button face colour that its palette gives it.
    EXPECT_EQ(fCorFundoControle(&semOperacao), faceBotao());
}

TEST_F(Padronizar, InitialiserRemembersTheWindowAndTheSelectionFrameWithoutHighlighting) {
    aplicar({"Office2013.dll"});
    JanelaPequena j;
    // The window given to the constructor and to Inicializar is the same; without the second
    // argument no control is wrapped, so controles() stays empty.
    Objetos_Inicializar ini(&j.janela);
    ini.Inicializar(&j.janela);
    EXPECT_EQ(ini.janela(), &j.janela);
    EXPECT_EQ(ini.selecao(), j.grupo);
    EXPECT_TRUE(ini.controles().empty());
    EXPECT_EQ(fCorFundoControle(&j.janela), QColor(Qt::white));
    // Typing changes nothing here because no control was wrapped for edit tracking.
    const QColor antes = fCorFundoControle(j.campo);
    QTest::keyClicks(j.campo, QStringLiteral("abc"));
    EXPECT_EQ(fCorFundoControle(j.campo), antes);

    // Given a container, the window it lies in is treated.
    JanelaPequena k;
    Objetos_Inicializar deGrupo;
    // Given a group box, Inicializar walks up to the window that holds it and treats that window.
    deGrupo.Inicializar(k.grupo);
    EXPECT_EQ(deGrupo.janela(), &k.janela);
    EXPECT_EQ(fCorFundoControle(&k.janela), QColor(Qt::white));
}

TEST_F(Padronizar, EditedFieldsTurnLightYellowAndTheChangeControlResetsThem) {
    aplicar({});
    JanelaPequena j;
    j.janela.show();
    Objetos_Inicializar ini(&j.janela);
    // The second argument true wraps every control found by fControles except labels; the count
    // below is derived from the same list.
    ini.Inicializar(&j.janela, true);
    std::size_t semRotulos = 0;
    for (QWidget* c : fControles(&j.janela)) semRotulos += !qobject_cast<QLabel*>(c);
    EXPECT_EQ(ini.controles().size(), semRotulos);  // every control but the labels is wrapped

    // Light yellow (255, 255, 192) marks a control the user changed.
    const QColor amarelo(255, 255, 192);
    QTest::keyClicks(j.campo, QStringLiteral("abc"));
    QTest::keyClicks(j.campoFace, QStringLiteral("abc"));
    j.combo->setCurrentIndex(1);
    j.numero->setValue(5);
    // The click at x=8, mid-height, hits the indicator at the check box's left edge, so it
    // toggles.
    QTest::mouseClick(j.caixa, Qt::LeftButton, {}, QPoint(8, j.caixa->height() / 2));
    EXPECT_EQ(fCorFundoControle(j.campo), amarelo);
    // A field whose base is the button face keeps it even when edited.
    EXPECT_EQ(fCorFundoControle(j.campoFace), faceBotao());
    EXPECT_EQ(fCorFundoControle(j.combo), amarelo);
    EXPECT_EQ(fCorFundoControle(j.numero), amarelo);
    EXPECT_TRUE(j.caixa->isChecked());
    EXPECT_EQ(fCorFundoControle(j.caixa), amarelo);

    // Setting the same caption twice still emits twice, so each call counts as a reset request
    // rather than as a change of value.
    QSignalSpy avisos(j.change, &Change::eventoChange);
    j.change->setCaption(QStringLiteral("limpar"));
    j.change->setCaption(QStringLiteral("limpar"));
    EXPECT_EQ(avisos.count(), 2);
    EXPECT_EQ(j.change->Caption(), QStringLiteral("limpar"));
    EXPECT_EQ(j.change->property("Caption").toString(), QStringLiteral("limpar"));
    // After the reset the edited fields return to white, while the face-coloured field and the
    // check box return to the button face.
    EXPECT_EQ(fCorFundoControle(j.campo), QColor(Qt::white));
    EXPECT_EQ(fCorFundoControle(j.combo), QColor(Qt::white));
    EXPECT_EQ(fCorFundoControle(j.numero), QColor(Qt::white));
    EXPECT_EQ(fCorFundoControle(j.campoFace), faceBotao());
    EXPECT_EQ(fCorFundoControle(j.caixa), faceBotao());
    EXPECT_EQ(j.change->size(), QSize(16, 16));
}

TEST_F(Padronizar, TheControlsOfAWindowAreThoseThePlacedNotTheInnerParts) {
    JanelaPequena j;
    // The scroll area's content widget is reparented into its viewport by setWidget, yet its line
    // edit must still be listed.
    auto* rolagem = new QScrollArea(&j.janela);
    auto* conteudo = new QWidget;
    auto* noConteudo = new QLineEdit(conteudo);
    rolagem->setWidget(conteudo);
    const std::vector<QWidget*> controles = fControles(&j.janela);
    EXPECT_NE(std::find(controles.begin(), controles.end(), noConteudo), controles.end());
    // Scroll bars, widgets named with the qt_ prefix and the inner parts of spin boxes and trees
    // are Qt internals and must not appear.
    for (QWidget* w : controles) EXPECT_FALSE(qobject_cast<QScrollBar*>(w));
    auto tem = [&](QWidget* w) {
        return std::find(controles.begin(), controles.end(), w) != controles.end();
    };
    for (QWidget* w : std::initializer_list<QWidget*>{j.grupo, j.rotuloNoGrupo, j.abas, j.pagina,
                                                      j.arvore, j.numero, j.combo, j.change})
        EXPECT_TRUE(tem(w)) << w->metaObject()->className();
    for (QWidget* w : controles) {
        EXPECT_FALSE(w->objectName().startsWith(QStringLiteral("qt_")))
            << w->objectName().toStdString();
        EXPECT_NE(w->parentWidget(), j.numero);
        EXPECT_NE(w->parentWidget(), j.arvore);
    }
    // In the window's order: a container before what it holds.
    EXPECT_LT(std::find(controles.begin(), controles.end(), j.grupo),
              std::find(controles.begin(), controles.end(), j.rotuloNoGrupo));
}

TEST_F(Padronizar, LongTooltipsWrapAtTheMaximumWidth) {
    aplicar({});
    QWidget janela;
    janela.resize(300, 200);
    auto* botao = new QPushButton(QStringLiteral("Dica"), &janela);
    botao->setToolTip(
        QStringLiteral("Uma dica bem comprida, que passa com folga da largura "
                       "máxima de uma dica e precisa quebrar em várias linhas."));
    janela.show();
    // A tooltip help event sent directly shows the tip at once, with no hover delay.
    QHelpEvent pedido(QEvent::ToolTip, QPoint(5, 5), botao->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(botao, &pedido);
    QWidget* dica = nullptr;
    // The tip label is an internal top-level widget found by its class name; the last visible one
    // is kept.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) dica = w;
    ASSERT_NE(dica, nullptr);
    EXPECT_LE(dica->width(), kLarguraMaximaDica);
    // A height above two text lines proves the tip was wrapped rather than cut at the maximum
    // width.
    EXPECT_GT(dica->height(), 2 * dica->fontMetrics().height());
    // Hiding the tip stops it from leaking into the tests that follow.
    QToolTip::hideText();
}

int main(int argc, char** argv) {
    // The platform is read when QApplication is constructed, so it must be set before; a value
    // given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "teste_padronizar.moc"
