// The location form "Computadores" on a real database, driven by object name as an operator
// would (offscreen): typing, the toolbar, the scroll bar, the folder icon and the keyboard.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "Capturas.h"
#include "SiteLocal.h"
#include "app/gui/Ficha_Locais.h"
#include "app/gui/InteracaoJanela.h"
#include "app/gui/Principal.h"
#include "base/Caminhos.h"
#include "registry/BancoUpdater.h"
#include "ui/gui/AplicarTema.h"
#include "ui/gui/BarraCadastro.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace vvz;
using namespace vvz::teste;

namespace {

class Ficha : public ::testing::Test, protected AplicacaoDeTeste {
protected:
    void SetUp() override {
        criarBase(dir.path());
        for (const char* nome : {"Matriz", "Filial"}) {
            QDir(dir.path()).mkpath(QString::fromLatin1(nome));
            QFile::copy(caminhoDeDados(QStringLiteral("pe/normal32.exe")),
                        dir.filePath(QString::fromLatin1(nome) + QStringLiteral("/TALVO.EXE")));
        }
        QDir(dir.path()).mkpath(QStringLiteral("Vazia"));
        ASSERT_FALSE(app.fixarPastas(dir.path()));
    }

    /// Opens the form as the main window does, without its modal loop.
    void abrir() {
        ui::pAplicarTema(amb, ui::globaisTema().TemaAtual, &principal);
        janela = std::make_unique<Ficha_Locais>(amb);
        ASSERT_TRUE(janela->carregar());
        janela->show();
        QApplication::setActiveWindow(janela.get());
    }

    template <typename T>
    T* controle(const char* nome) {
        auto* w = janela->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    QString mostrador() { return controle<QLabel>("Mostrador")->text(); }
    QLineEdit* local() { return controle<QLineEdit>("txtLocal"); }
    QToolButton* botao(int id) {
        return janela->findChild<QToolButton*>(QStringLiteral("botBarra_%1").arg(id));
    }
    void clicar(int id) { QTest::mouseClick(botao(id), Qt::LeftButton); }
    /// Replaces the folder text by typing, as the operator does.
    void digitar(const QString& texto) {
        local()->setFocus();
        local()->selectAll();
        QTest::keyClick(local(), Qt::Key_Delete);
        QTest::keyClicks(local(), texto);
    }
    QString pasta(const char* nome) { return dir.filePath(QString::fromLatin1(nome)); }
    QStringList textos() {
        QStringList r;
        for (const auto& m : interacao.mensagens) r << m.texto;
        interacao.mensagens.clear();
        return r;
    }

    // The database is found in the current directory, as the program finds it.
    PastaAtual atual{dir.path()};
    QWidget principal;
    std::unique_ptr<Ficha_Locais> janela;
};

class FichaComLocais : public Ficha {
protected:
    void SetUp() override {
        Ficha::SetUp();
        registrarLocais(dir.path(), {{0, pasta("Matriz") + separadorCaminho()},
                                     {0, pasta("Filial") + separadorCaminho()}});
    }
};

}  // namespace

TEST_F(Ficha, EmptyTableOpensInInsertModeAndSavesAValidFolderWithItsSeparator) {
    abrir();
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Computadores"));
    EXPECT_EQ(mostrador(), QStringLiteral(" Inclusão"));
    auto* programa = controle<QComboBox>("cbPrograma");
    EXPECT_EQ(programa->currentText(), QStringLiteral("Magnus"));
    EXPECT_EQ(programa->count(), 4);
    EXPECT_EQ(local()->text(), QString());
    EXPECT_FALSE(controle<QLineEdit>("txCodigo")->isVisible());
    EXPECT_EQ(controle<QTabWidget>("SSTab1")->tabText(0), QStringLiteral("Identificação"));
    EXPECT_FALSE(botao(ui::kComandoNovo)->isEnabled());
    EXPECT_FALSE(botao(ui::kComandoDeletar)->isEnabled());
    EXPECT_TRUE(botao(ui::kComandoGravar)->isEnabled());
    EXPECT_FALSE(controle<QScrollBar>("Barra")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), programa);

    // Saving without a change does nothing and says nothing.
    clicar(ui::kComandoGravar);
    EXPECT_EQ(textos(), QStringList());

    // An empty folder: one message, and the box left as it was.
    digitar(QStringLiteral("x"));
    digitar(QString());
    clicar(ui::kComandoGravar);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("O campo Local não pode estar vazio!")});
    EXPECT_EQ(local()->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), local());

    // A folder without the program's executable is refused.
    digitar(pasta("Vazia"));
    clicar(ui::kComandoGravar);
    EXPECT_EQ(textos(),
              QStringList{QStringLiteral("Não existe este programa no local informado!")});
    EXPECT_EQ(local()->text(), pasta("Vazia") + separadorCaminho());  // the separator stays

    // A valid folder typed without its separator is stored with one; the form stays in insert
    // mode, cleared, for the next location.
    digitar(pasta("Matriz"));
    clicar(ui::kComandoGravar);
    EXPECT_EQ(textos(), QStringList());
    EXPECT_TRUE(amb.estado.LocaisAlterados);
    EXPECT_EQ(mostrador(), QStringLiteral(" Inclusão"));
    EXPECT_EQ(local()->text(), QString());
    // The cleared fields do not leave the operator guessing: the status line says it was saved,
    // until the next input.
    auto* situacao = controle<QLabel>("lblSituacao");
    EXPECT_EQ(situacao->text(), QStringLiteral("Registro gravado."));
    EXPECT_TRUE(situacao->isVisible());
    capturar(*janela, "computadores-gravado");
    ASSERT_TRUE(janela->registro().ultimoGravado());
    EXPECT_EQ(janela->registro().ultimoGravado()->local, pasta("Matriz") + separadorCaminho());

    // The same folder for the same program again is refused.
    digitar(pasta("Matriz"));
    EXPECT_EQ(controle<QLabel>("lblSituacao")->text(), QString());
    clicar(ui::kComandoGravar);
    EXPECT_EQ(textos(),
              QStringList{QStringLiteral("Este local já foi informado para este programa!")});

    // Cancel goes back to browse mode on the saved row.
    clicar(ui::kComandoCancelar);
    EXPECT_EQ(mostrador(), QStringLiteral(" Registro 1/1"));
    EXPECT_EQ(local()->text(), pasta("Matriz") + separadorCaminho());
    EXPECT_TRUE(botao(ui::kComandoNovo)->isEnabled());
    EXPECT_TRUE(controle<QScrollBar>("Barra")->isEnabled());
}

TEST_F(FichaComLocais, TheScrollBarMovesBetweenRowsAndAsksAboutUnsavedInput) {
    abrir();
    auto* barra = controle<QScrollBar>("Barra");
    EXPECT_EQ(mostrador(), QStringLiteral(" Registro 1/2"));
    EXPECT_EQ(barra->minimum(), 0);
    EXPECT_EQ(barra->maximum(), 1);
    EXPECT_EQ(barra->pageStep(), 10);
    const QString primeiro = local()->text();

    // Answer No: the bar moves and the input is left behind.
    digitar(pasta("Vazia"));
    interacao.responder(Escolha::nao);
    barra->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(textos(),
              QStringList{QStringLiteral("O registro atual foi Alterado. Deseja gravá-lo ?")});
    EXPECT_EQ(mostrador(), QStringLiteral(" Registro 2/2"));
    EXPECT_EQ(barra->value(), 1);
    EXPECT_NE(local()->text(), pasta("Vazia"));

    // Answer Yes with input that is refused: the bar goes back and the input stays.
    digitar(pasta("Vazia"));
    interacao.responder(Escolha::sim);
    barra->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(textos(),
              (QStringList{QStringLiteral("O registro atual foi Alterado. Deseja gravá-lo ?"),
                           QStringLiteral("Não existe este programa no local informado!")}));
    EXPECT_EQ(mostrador(), QStringLiteral(" Registro 2/2"));
    EXPECT_EQ(barra->value(), 1);
    EXPECT_EQ(local()->text(), pasta("Vazia") + separadorCaminho());

    // Answer No this time: back on the first row as stored.
    interacao.responder(Escolha::nao);
    barra->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(barra->value(), 0);
    EXPECT_EQ(local()->text(), primeiro);
}

TEST_F(FichaComLocais, TheScrollBarTakesTheFocusWithTabAndPagesWithTheKeys) {
    abrir();
    auto* barra = controle<QScrollBar>("Barra");
    controle<PicPasta>("PicPasta")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), barra);
    QTest::keyClick(barra, Qt::Key_Right);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mostrador() == QStringLiteral(" Registro 2/2"); }))
        << mostrador().toStdString();
    QTest::keyClick(barra, Qt::Key_Left);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mostrador() == QStringLiteral(" Registro 1/2"); }))
        << mostrador().toStdString();
    QTest::keyClick(barra, Qt::Key_End);
    EXPECT_EQ(mostrador(), QStringLiteral(" Registro 2/2"));
    QTest::keyClick(barra, Qt::Key_PageUp);
    EXPECT_EQ(mostrador(), QStringLiteral(" Registro 1/2"));
    QTest::keyClick(barra, Qt::Key_PageDown);
    EXPECT_EQ(mostrador(), QStringLiteral(" Registro 2/2"));
    QTest::keyClick(barra, Qt::Key_Home);
    EXPECT_EQ(mostrador(), QStringLiteral(" Registro 1/2"));
}

TEST_F(Ficha, AThousandRowsFitThePositionPanel) {
    std::vector<std::pair<int, QString>> locais;
    for (int i = 0; i < 1000; ++i)
        locais.emplace_back(0, pasta("Matriz") + QStringLiteral("%1").arg(i) + separadorCaminho());
    registrarLocais(dir.path(), locais);
    abrir();
    auto* barra = controle<QScrollBar>("Barra");
    barra->setValue(999);
    EXPECT_EQ(mostrador(), QStringLiteral(" Registro 1000/1000"));
    auto* painel = controle<QLabel>("Mostrador");
    // Every text the panel may show, up to the bar's five-digit limit, is shown whole.
    for (const QString& texto :
         {mostrador(), QStringLiteral(" Registro 99999/99999"), QStringLiteral(" Inclusão")})
        EXPECT_LE(painel->fontMetrics().horizontalAdvance(texto), painel->contentsRect().width())
            << texto.toStdString();
    // The bar keeps the rest of the row.
    EXPECT_EQ(barra->x(), painel->x() + painel->width() + tw(15));
    EXPECT_GT(barra->width(), painel->width());
    capturar(*janela, "computadores-1000");
}

TEST_F(FichaComLocais, DeleteAsksFirstAndTheLastRowLeavesInsertMode) {
    abrir();
    interacao.responder(Escolha::nao);
    clicar(ui::kComandoDeletar);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Deseja deletar o registro selecionado ?")});
    EXPECT_EQ(mostrador(), QStringLiteral(" Registro 1/2"));
    EXPECT_FALSE(amb.estado.LocaisAlterados);

    interacao.responder(Escolha::sim);
    clicar(ui::kComandoDeletar);
    EXPECT_EQ(mostrador(), QStringLiteral(" Registro 1/1"));
    EXPECT_EQ(controle<QLabel>("lblSituacao")->text(), QStringLiteral("Registro deletado."));
    EXPECT_EQ(controle<QScrollBar>("Barra")->maximum(), 0);
    EXPECT_TRUE(amb.estado.LocaisAlterados);
    interacao.responder(Escolha::sim);
    clicar(ui::kComandoDeletar);
    EXPECT_EQ(mostrador(), QStringLiteral(" Inclusão"));
    EXPECT_FALSE(botao(ui::kComandoDeletar)->isEnabled());
}

TEST_F(FichaComLocais, EscClosesAfterTheQuestionAndARefusedSaveKeepsTheWindow) {
    abrir();
    // Unchanged: Esc closes at once.
    QTest::keyClick(local(), Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(textos(), QStringList());

    abrir();
    digitar(pasta("Vazia"));
    interacao.responder(Escolha::sim);
    QTest::keyClick(local(), Qt::Key_Escape);
    EXPECT_TRUE(janela->isVisible());  // the save was refused
    EXPECT_EQ(textos().size(), 2);
    interacao.responder(Escolha::nao);
    janela->close();
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(Ficha, KeyboardEnterAsTabMnemonicsAndTheFolderIcon) {
    abrir();
    auto* programa = controle<QComboBox>("cbPrograma");
    auto* icone = controle<PicPasta>("PicPasta");
    EXPECT_EQ(icone->toolTip(), QStringLiteral("Local de gravação do arquivo"));
    programa->setFocus();
    QTest::keyClick(programa, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), local());
    QTest::keyClick(local(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), icone);
    // The focused icon wears a frame in the grey of disabled text.
    EXPECT_EQ(icone->corMoldura(),
              QApplication::palette().color(QPalette::Disabled, QPalette::Text));

    // Enter and Space open the picker on the icon; the choice gets its separator.
    interacao.responderPasta(pasta("Matriz"));
    QTest::keyClick(icone, Qt::Key_Return);
    EXPECT_EQ(local()->text(), pasta("Matriz") + separadorCaminho());
    EXPECT_EQ(QApplication::focusWidget(), icone);  // consumed: no Tab
    interacao.responderPasta(pasta("NaoExiste"));
    QTest::keyClick(icone, Qt::Key_Space);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Caminho incorreto!")});
    EXPECT_EQ(local()->text(), QString());
    // Cancelled: nothing changes.
    QTest::keyClick(icone, Qt::Key_Space);
    EXPECT_EQ(local()->text(), QString());
    interacao.responderPasta(pasta("Matriz"));
    QTest::mouseClick(icone, Qt::LeftButton);
    EXPECT_EQ(local()->text(), pasta("Matriz") + separadorCaminho());
    local()->setFocus();
    EXPECT_NE(icone->corMoldura(),
              QApplication::palette().color(QPalette::Disabled, QPalette::Text));

    // Alt+G saves, Alt+C cancels back to browse mode, Alt+N and Alt+D reach their commands.
    QTest::keyClick(local(), Qt::Key_G, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return janela->registro().ultimoGravado().has_value(); }));
    QTest::keyClick(local(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mostrador() == QStringLiteral(" Registro 1/1"); }));
    QTest::keyClick(local(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mostrador() == QStringLiteral(" Inclusão"); }));
    QTest::keyClick(local(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mostrador() == QStringLiteral(" Registro 1/1"); }));
    interacao.responder(Escolha::sim);
    QTest::keyClick(local(), Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mostrador() == QStringLiteral(" Inclusão"); }));
}

TEST_F(Ficha, ADatabaseThatCannotBeOpenedIsToldAndTheFormIsNotShown) {
    escrever(dir.filePath(nomeArquivoBanco()), QByteArray(4096, '\x7f'));
    Ficha_Locais ficha(amb);
    EXPECT_FALSE(ficha.carregar());
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_TRUE(interacao.mensagens[0].texto.startsWith(QStringLiteral("Ocorreu o erro ")));
    EXPECT_EQ(interacao.mensagens[0].icone, Icone::aviso);
    EXPECT_FALSE(ficha.isVisible());
}

TEST(FichaJanela, TheOperatorsBoxesBelongToTheFormWhileItIsOpen) {
    QWidget principal;
    InteracaoJanela interacao(&principal);
    RelogioTeste relogio;
    Ambiente amb(interacao, relogio);
    {
        Ficha_Locais ficha(amb, &principal);
        EXPECT_EQ(interacao.janela(), &ficha);
    }
    EXPECT_EQ(interacao.janela(), &principal);
}

/// With and without the white theme's resource in the start folder.
class FichaComTema : public FichaComLocais, public ::testing::WithParamInterface<bool> {};

TEST_P(FichaComTema, LayoutFollowsTheTheme) {
    if (GetParam()) {
        QDir(dir.path()).mkpath(QStringLiteral("Dlls"));
        escrever(dir.filePath(QStringLiteral("Dlls/office2013.dll")), "recurso");
    }
    abrir();
    const bool branco = GetParam();
    EXPECT_EQ(ui::globaisTema().TemaAtual, branco ? 2899 : 2902);
    EXPECT_EQ(janela->findChild<ui::CommandBars*>(QStringLiteral("CommandBars"))->VisualTheme(),
              branco ? 12 : 1);
    const QColor fundo =
        branco ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button);
    EXPECT_EQ(janela->palette().color(janela->backgroundRole()), fundo);
    // The least size, and the panel and bar right under the tab.
    // The outer width, client area and frame: the frame is known only once the window shows,
    // after the form was sized on its client area.
    const int largura = janela->frameGeometry().width();
    EXPECT_EQ(janela->width(), tw(6900));
    EXPECT_GE(largura, tw(6900));
    auto* abas = controle<QTabWidget>("SSTab1");
    auto* painel = controle<QLabel>("Mostrador");
    auto* barra = controle<QScrollBar>("Barra");
    EXPECT_EQ(abas->width(), largura - tw(branco ? 30 : 150));
    EXPECT_EQ(painel->y(), abas->y() + abas->height());
    EXPECT_EQ(painel->x(), abas->x() + tw(15));
    EXPECT_EQ(barra->y(), painel->y());
    EXPECT_EQ(barra->x(), painel->x() + painel->width() + tw(15));
    EXPECT_EQ(barra->width(), abas->width() - painel->width() - tw(30));
    EXPECT_EQ(janela->height(), painel->y() + painel->height());
    capturar(*janela, branco ? "computadores-tema-2899" : "computadores-tema-2902");
}

INSTANTIATE_TEST_SUITE_P(Temas, FichaComTema, ::testing::Bool());

/// The main window's "&Computadores": the form modal, then the panes refilled.
TEST_F(FichaComLocais, TheMainWindowShowsTheFormsChangesInItsLocationsPane) {
    usarSite(dir.path(), QStringLiteral("http://127.0.0.1:9"));
    Principal janelaPrincipal(app);
    ASSERT_TRUE(janelaPrincipal.carregar());
    janelaPrincipal.show();
    auto* locais = janelaPrincipal.findChild<QTreeView*>(QStringLiteral("tvLocais"));
    auto folhas = [locais] {
        QAbstractItemModel* m = locais->model();
        int n = 0;
        for (int p = 0; p < m->rowCount(); ++p) n += m->rowCount(m->index(p, 0));
        return n;
    };
    ASSERT_EQ(folhas(), 2);

    bool viu = false;
    QTimer::singleShot(0, [&] {
        auto* ficha = qobject_cast<Ficha_Locais*>(QApplication::activeModalWidget());
        if (!ficha) return;
        viu = ficha->windowTitle() == QStringLiteral("Computadores") && ficha->isModal();
        // Centred on the main window.
        const QPoint desvio =
            ficha->frameGeometry().center() - janelaPrincipal.frameGeometry().center();
        EXPECT_LE(desvio.manhattanLength(), 4) << desvio.x() << "," << desvio.y();
        interacao.responder(Escolha::sim);
        QTest::mouseClick(ficha->findChild<QToolButton*>(QStringLiteral("botBarra_4")),
                          Qt::LeftButton);
        QTest::keyClick(ficha, Qt::Key_Escape);
    });
    QTest::mouseClick(janelaPrincipal.findChild<QPushButton*>(QStringLiteral("botLocais")),
                      Qt::LeftButton);
    EXPECT_TRUE(viu);
    EXPECT_TRUE(amb.estado.LocaisAlterados);
    EXPECT_EQ(folhas(), 1);
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
