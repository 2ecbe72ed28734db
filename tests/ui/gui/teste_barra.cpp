// The record toolbar on a real window (offscreen): its buttons, icons, tooltips, theme, the
// keyboard mnemonics and the dispatch by id; the other control builders.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "ui/gui/AplicarTema.h"
#include "ui/gui/BarraCadastro.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <tuple>
#include <utility>

using namespace vvz;
using namespace vvz::teste;
using namespace vvz::ui;

namespace {

struct Botao {
    int id;
    const char* caption;
    const char* dica;
    Qt::Key tecla;
};
// Ids 1 to 4 in this order. Later tests reach the same buttons through kComandoNovo,
// kComandoGravar and the kComandoNovo to kComandoDeletar range, so they rely on those constants
// equal to these ids; Gravar must come back as 3.
const Botao kBotoes[] = {
    {1, "&Novo", "Cria Novo Registro", Qt::Key_N},
    {2, "&Cancelar", "Cancela Operação Corrente", Qt::Key_C},
    {3, "&Gravar", "Grava Edição/Inserção de Registro", Qt::Key_G},
    {4, "&Deletar", "Deleta Registro Corrente", Qt::Key_D},
};

/// A record window as the record forms build theirs.
struct JanelaDeCadastro {
    // Declared first so it exists before the two initialisers below take its address. As their Qt
    // parent it deletes the bar set and the line edit when the struct is destroyed.
    QWidget janela;
    CommandBars* barras = new CommandBars(&janela);
    QLineEdit* campo = new QLineEdit(&janela);

    // Builds the toolbar as the forms do. The standard bar becomes Item 2, after the hidden menu
    // bar, with text beside icons because of true. The four buttons follow in table order, so
    // Controls() keeps that order.
    JanelaDeCadastro() {
        pCriarBarraCadastro(barras, true);
        for (const Botao& b : kBotoes)
            pAdicionarBotao(barras->Item(2), b.id, QString::fromUtf8(b.caption),
                            QString::fromUtf8(b.dica));
        // Sizing the bars before the window is shown gives each button real geometry, which the
        // mouse clicks and the tooltip position later rely on.
        barras->adjustSize();
        // The edit sits below the bar, at y 60, so it never covers a button. It is the widget that
        // holds focus when the Alt mnemonics are typed.
        campo->move(10, 60);
        janela.resize(400, 120);
    }
    // Finds the button the toolbar made for a control by its object name, botBarra_ followed by
    // the id; returns nullptr when no such button exists.
    QToolButton* botao(int id) {
        return janela.findChild<QToolButton*>(QStringLiteral("botBarra_%1").arg(id));
    }
};

/// The theme a main window gets at start-up in a start folder with or without the white
/// theme's resource.
void aplicarTemaNaPasta(AmbienteDeTeste& a, QWidget& principal, bool comRecurso) {
    // The theme routine looks for the resource under this start folder. Pointing it at the
    // temporary directory makes the file's presence the only deciding factor.
    a.amb.estado.PastaInicial = a.dir.path();
    if (comRecurso) {
        // Only the file's existence matters, so any content will do. The other branch removes it,
        // which undoes an earlier call made on the same environment.
        QDir(a.dir.path()).mkpath(QStringLiteral("Dlls"));
        escrever(a.dir.filePath(QStringLiteral("Dlls/office2013.dll")), "recurso");
    } else {
        QFile::remove(a.dir.filePath(QStringLiteral("Dlls/office2013.dll")));
    }
    globaisTema() = {};  // each start-up chooses the theme afresh
    // Applied to a separate main window. Record windows built afterwards read the chosen theme
    // when they are constructed.
    pAplicarTema(a.amb, globaisTema().TemaAtual, &principal);
}

}  // namespace

TEST(BarraCadastro, StandardToolbarWithTheFourRecordButtons) {
    JanelaDeCadastro j;
    j.janela.show();
    // Two bars: the menu bar, which must stay hidden on a record window, and the Standard toolbar.
    ASSERT_EQ(j.barras->Count(), 2);
    EXPECT_FALSE(j.barras->ActiveMenuBar()->isVisible());
    BarraComandos* barra = j.barras->Item(2);
    EXPECT_EQ(barra->windowTitle(), QStringLiteral("Standard"));
    EXPECT_TRUE(barra->isVisible());
    EXPECT_EQ(barra->iconSize(), QSize(16, 16));
    EXPECT_EQ(barra->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_FALSE(barra->isMovable());
    // Exactly the four buttons, with no separators or extra controls. BeginGroup is false on each
    // because the builder was called without group flags.
    ASSERT_EQ(barra->Controls().size(), 4u);
    for (const Botao& b : kBotoes) {
        ControleBarra* c = barra->FindControl(b.id);
        ASSERT_NE(c, nullptr) << b.id;
        EXPECT_EQ(c->Tipo(), TipoControle::botao);
        EXPECT_FALSE(c->BeginGroup());
        QToolButton* botao = j.botao(b.id);
        ASSERT_NE(botao, nullptr) << b.id;
        EXPECT_EQ(botao->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(botao->toolTip(), QString::fromUtf8(b.dica));
        EXPECT_TRUE(botao->isEnabled());
        // The picture of the shared store for that id.
        EXPECT_FALSE(botao->icon().isNull()) << b.id;
        // Icons are compared as rendered 16x16 images, so equality of the pictures is what counts,
        // not identity of the QIcon objects.
        EXPECT_EQ(botao->icon().pixmap(16, 16).toImage(),
                  fImageManager()->Icons().value(b.id).pixmap(16, 16).toImage());
    }
    // Lookups past the last id or the last bar index give nullptr instead of failing.
    EXPECT_EQ(barra->FindControl(5), nullptr);
    EXPECT_EQ(j.barras->Item(3), nullptr);
}

TEST(BarraCadastro, ClicksAndMnemonicsReachTheExecuteEventWithTheId) {
    JanelaDeCadastro j;
    j.janela.show();
    // Alt shortcuts are only delivered to the active window; without this the mnemonic loop below
    // would time out.
    QApplication::setActiveWindow(&j.janela);
    j.campo->setFocus();
    // Each Execute emission is recorded with the control as its first argument.
    QSignalSpy execucoes(j.barras, &CommandBars::Execute);
    // Drains the spy: returns the ids in emission order, then clears it, so each section below
    // sees only the events it caused.
    auto ids = [&] {
        std::vector<int> r;
        for (const QList<QVariant>& e : execucoes)
            r.push_back(qvariant_cast<ControleBarra*>(e.at(0))->Id());
        execucoes.clear();
        return r;
    };

    for (const Botao& b : kBotoes) QTest::mouseClick(j.botao(b.id), Qt::LeftButton);
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4}));

    // Alt + the marked letter, typed where the focus is, as the operator does; the button
    // shows itself pressed for a moment before it clicks.
    for (const Botao& b : kBotoes) {
        // Counting before the key press lets the wait detect this press's event even though its
        // click arrives later.
        const auto antes = execucoes.size();
        QTest::keyClick(j.campo, b.tecla, Qt::AltModifier);
        // qWaitFor keeps the event loop running until the delayed click arrives or its timeout
        // passes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return execucoes.size() > antes; })) << b.caption;
    }
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4}));

    // A withdrawn command answers neither.
    j.barras->FindControl(kComandoNovo)->setEnabled(false);
    // Disabling the control reaches its button. From then on neither the mnemonic nor the click
    // below emits Execute.
    EXPECT_FALSE(j.botao(kComandoNovo)->isEnabled());
    QTest::keyClick(j.campo, Qt::Key_N, Qt::AltModifier);
    QTest::mouseClick(j.botao(kComandoNovo), Qt::LeftButton);
    // The wait lets any delayed click surface, so an empty result really means no event and not
    // one still pending.
    QTest::qWait(300);
    EXPECT_EQ(ids(), std::vector<int>{});

    // The form may run a command from code by its id.
    j.barras->FindControl(kComandoGravar)->trigger();
    // Triggering the control itself emits Execute with its id, without any button or key involved.
    EXPECT_EQ(ids(), std::vector<int>{3});
}

TEST(BarraCadastro, EveryToolbarSharesTheSameIconStore) {
    JanelaDeCadastro a, b;
    ASSERT_NE(a.barras->Icons(), nullptr);
    EXPECT_EQ(a.barras->Icons(), b.barras->Icons());
    EXPECT_EQ(a.barras->Icons(), &fImageManager()->Icons());
    // The store is a child of the hidden menu form, next to an ImageManagerPopup child, so its
    // lifetime follows that form and not any record window.
    EXPECT_EQ(fImageManager()->parent(), frm_Deposito_Menu());
    EXPECT_NE(frm_Deposito_Menu()->findChild<ImageManager*>(QStringLiteral("ImageManagerPopup")),
              nullptr);
    EXPECT_FALSE(frm_Deposito_Menu()->isVisible());
    // Equal cache keys show that both windows' buttons draw from the same icon data, not merely
    // equal pictures.
    for (int id = kComandoNovo; id <= kComandoDeletar; ++id)
        EXPECT_EQ(a.botao(id)->icon().cacheKey(), b.botao(id)->icon().cacheKey()) << id;
    // Four different pictures.
    for (int i = 1; i <= 4; ++i)
        for (int k = i + 1; k <= 4; ++k)
            EXPECT_NE(a.botao(i)->icon().pixmap(16, 16).toImage(),
                      a.botao(k)->icon().pixmap(16, 16).toImage());
}

TEST(BarraCadastro, AWindowOpenedAfterTheThemeChangedFollowsTheNewTheme) {
    AmbienteDeTeste a;
    QWidget principal;
    aplicarTemaNaPasta(a, principal, false);
    JanelaDeCadastro antes;
    EXPECT_EQ(antes.barras->VisualTheme(), 1);  // the fallback theme's kit theme

    // Adding the resource and applying the theme again switches it; only windows built after this
    // should follow.
    aplicarTemaNaPasta(a, principal, true);
    JanelaDeCadastro depois;
    EXPECT_EQ(depois.barras->VisualTheme(), 12);
    EXPECT_EQ(antes.barras->VisualTheme(), 1);  // copied at build time, not shared
    // The stylesheet is also fixed at build time, so the two windows look different.
    EXPECT_NE(depois.barras->styleSheet(), antes.barras->styleSheet());
}

TEST(BarraCadastro, TooltipsShowTitleAndDescriptionWithinTheComponentsWidth) {
    AmbienteDeTeste a;
    QWidget principal;
    aplicarTemaNaPasta(a, principal, false);
    JanelaDeCadastro j;
    j.janela.show();
    QToolButton* gravar = j.botao(kComandoGravar);
    // A ToolTip help event sent straight to the button asks for its tooltip without waiting for
    // the hover delay.
    QHelpEvent pedido(QEvent::ToolTip, QPoint(5, 5), gravar->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(gravar, &pedido);
    // The tooltip is rich text: the caption with its & removed, in bold, then a line break, then
    // the description.
    EXPECT_EQ(QToolTip::text(),
              QStringLiteral("<b>Gravar</b><br>Grava Edição/Inserção de Registro"));
    EXPECT_EQ(j.barras->Dicas().larguraMaxima, 500);
    EXPECT_EQ(j.barras->Dicas().margem, 2);
    // Hiding the tooltip keeps it from carrying over into the next test.
    QToolTip::hideText();
}

// The suite's positional builders put each flag where the named form does: every builder, every
// combination of the flags, the same control both ways.
TEST(BarraCadastro, PositionalBuildersPassEachFlagToItsPlace) {
    QWidget janela;
    // Two bars on the same set. One gets every control from positional calls, the other from the
    // named-options form, so their controls can be compared pairwise.
    auto* barras = new CommandBars(&janela);
    BarraComandos* porPosicao = barras->Add(QStringLiteral("Posicao"));
    BarraComandos* porNome = barras->Add(QStringLiteral("Nome"));
    const QString x = QStringLiteral("x");
    // Host popups for the in-popup builders, one per calling style.
    ControleBarra* popupPosicao = pAdicionarPopup(porPosicao, 1, x, x, true, false, false);
    ControleBarra* popupNome = pAdicionarPopup(porNome, 1, x, x);
    // The five observable flags of a control; comparing tuples reports all five at once.
    const auto estado = [](const ControleBarra* c) {
        return std::tuple{c->isEnabled(), c->BeginGroup(), c->isChecked(),
                          c->property("OpcaoKit").toBool(), c->property("OpcaoKit2").toBool()};
    };
    // All 16 combinations of four bits: bit 0 is enabled, bit 1 begins a group, bit 2 is checked
    // and bit 3 is the option. For example, bits 6 gives disabled, begins a group, checked, no
    // option.
    for (int bits = 0; bits < 16; ++bits) {
        const bool h = bits & 1, g = bits & 2, m = bits & 4, o = bits & 8;
        // opcao2 takes the checked bit. The legend popup's third positional flag, passed m,
        // therefore has the same bit on the named side.
        const OpcoesControle op{
            .habilitado = h, .iniciaGrupo = g, .marcado = m, .opcao = o, .opcao2 = m};
        // Each combination uses ids from id to id+10, and the next combination starts 20 higher,
        // so no two controls on one bar share an id. For example, bits 1 starts at 120.
        const int id = 100 + bits * 20;
        const std::pair<ControleBarra*, ControleBarra*> pares[] = {
            {pAdicionarBotao(porPosicao, id, x, x, h, g), pAdicionarBotao(porNome, id, x, x, op)},
            {pAdicionarRotulo(porPosicao, id + 1, x, h, g, o),
             pAdicionarRotulo(porNome, id + 1, x, op)},
            {pAdicionarMarcavel(porPosicao, id + 2, x, x, m, h, g, o),
             pAdicionarMarcavel(porNome, id + 2, x, x, op)},
            {pAdicionarPopup(porPosicao, id + 3, x, x, h, g, o),
             pAdicionarPopup(porNome, id + 3, x, x, op)},
            {pAdicionarSplitPopup(porPosicao, id + 4, x, x, h, g, o),
             pAdicionarSplitPopup(porNome, id + 4, x, x, op)},
            {pAdicionarPopupLegenda(porPosicao, h, o, m), pAdicionarPopupLegenda(porNome, op)},
            {pAdicionarPopupNoPopup(popupPosicao, id + 5, x, x, h, g),
             pAdicionarPopupNoPopup(popupNome, id + 5, x, x, op)},
            {pAdicionarBotaoNoPopup(popupPosicao, id + 6, x, x, h, g, x),
             pAdicionarBotaoNoPopup(popupNome, id + 6, x, x, op, x)},
            {pAdicionarMarcavelNoPopup(popupPosicao, id + 7, x, m, g, o),
             pAdicionarMarcavelNoPopup(popupNome, id + 7, x, op)},
            {pAdicionarOpcaoNoPopup(popupPosicao, id + 8, x, m, g, o),
             pAdicionarOpcaoNoPopup(popupNome, id + 8, x, op)},
            {pAdicionarEditNoPopup(popupPosicao, id + 9, x, x, 80, 10, h, g),
             pAdicionarEditNoPopup(popupNome, id + 9, x, x, 80, 10, op)},
            {pAdicionarRotuloNoPopup(popupPosicao, id + 10, x, g),
             pAdicionarRotuloNoPopup(popupNome, id + 10, x, op)},
        };
        for (const auto& [posicao, nome] : pares) {
            ASSERT_NE(posicao, nullptr);
            ASSERT_NE(nome, nullptr);
            // The message names the flag combination and the id, so a mismatch points to one
            // builder and one case.
            EXPECT_EQ(estado(posicao), estado(nome)) << "flags " << bits << ", id " << nome->Id();
        }
    }
}

TEST(BarraCadastro, OtherBuildersPopupsAndCheckItems) {
    QWidget janela;
    auto* barras = new CommandBars(&janela);
    // false gives an icon-only standard bar, unlike the record window.
    pCriarBarraCadastro(barras, false);
    BarraComandos* barra = barras->Item(2);
    EXPECT_EQ(barra->toolButtonStyle(), Qt::ToolButtonIconOnly);
    pAdicionarRotulo(barra, 10, QStringLiteral("Rótulo"), true, false, false);
    // This builder's positional order is checked, enabled, begins group, option. So 11 is checked,
    // enabled and starts a group, while 12 below is unchecked and disabled.
    pAdicionarMarcavel(barra, 11, QStringLiteral("&Marca"), QStringLiteral("m"), true, true, true,
                       false);
    pAdicionarMarcavel(barra, 12, QStringLiteral("Ou&tra"), QStringLiteral("o"), false, false,
                       false, false);
    // A split popup: its button gets a separate arrow, which is the MenuButtonPopup mode checked
    // below.
    ControleBarra* popup = pAdicionarSplitPopup(barra, 13, QStringLiteral("&Popup"),
                                                QStringLiteral("p"), true, false, false);
    // The legend begins a group even though no group flag is passed for it.
    ControleBarra* legenda = pAdicionarPopupLegenda(barra, true, false, false);
    janela.show();

    EXPECT_EQ(legenda->Id(), kIdLegenda);
    EXPECT_EQ(legenda->toolTip(), QStringLiteral("Legenda"));
    EXPECT_TRUE(legenda->BeginGroup());
    EXPECT_TRUE(barra->FindControl(11)->BeginGroup());
    EXPECT_NE(janela.findChild<QLabel*>(QStringLiteral("Controle_10")), nullptr);
    ASSERT_NE(popup->CommandBar(), nullptr);
    EXPECT_EQ(janela.findChild<QToolButton*>(QStringLiteral("botBarra_13"))->popupMode(),
              QToolButton::MenuButtonPopup);

    // The first usable control: not the label, not a disabled one.
    const std::pair<int, int> usaveis[] = {{1, 11}, {2, 11}, {3, 13}, {5, kIdLegenda}, {6, 0}};
    for (const auto& [inicio, id] : usaveis)
        EXPECT_EQ(fPrimeiroControleUsavel(barra, inicio), id) << inicio;

    // Checks only 12 and unchecks 11, even though 12 is disabled; the button of 11 follows its
    // control.
    pMarcarSomente(barra, 12);
    EXPECT_FALSE(barra->FindControl(11)->isChecked());
    EXPECT_TRUE(barra->FindControl(12)->isChecked());
    EXPECT_FALSE(janela.findChild<QToolButton*>(QStringLiteral("botBarra_11"))->isChecked());

    // Items of the popup's bar come back through the component's execute event.
    ControleBarra* item =
        pAdicionarBotaoNoPopup(popup, 20, QStringLiteral("&Item"), QStringLiteral("i"), true, false,
                               QStringLiteral("segundo"));
    pAdicionarOpcaoNoPopup(popup, 21, QStringLiteral("Opção"), true, true, false);
    pAdicionarEditNoPopup(popup, 22, QStringLiteral("Edit"), QStringLiteral("texto"), 80, 10, true,
                          false);
    pAdicionarRotuloNoPopup(popup, 23, QStringLiteral("Rótulo"), false);
    pAdicionarMarcavelNoPopup(popup, 24, QStringLiteral("Marca"), false, false, false);
    EXPECT_NE(
        pAdicionarPopupNoPopup(popup, 25, QStringLiteral("Sub"), QStringLiteral("s"), true, false)
            ->CommandBar(),
        nullptr);
    // The last argument of the item's builder, segundo, became its description text.
    EXPECT_EQ(item->DescriptionText(), QStringLiteral("segundo"));
    // Items 20 to 25 were added, whatever their kind, and each one is an action of the popup's
    // menu.
    EXPECT_EQ(popup->CommandBar()->Controls().size(), 6u);
    EXPECT_TRUE(popup->CommandBar()->menu()->actions().contains(item));
    QSignalSpy execucoes(barras, &CommandBars::Execute);
    // An item triggered inside the popup emits Execute on the bar set that owns the popup,
    // carrying the item's own id.
    item->trigger();
    ASSERT_EQ(execucoes.size(), 1);
    EXPECT_EQ(qvariant_cast<ControleBarra*>(execucoes[0].at(0))->Id(), 20);
    // Adding to a control without a bar gives nullptr instead of creating a bar.
    EXPECT_EQ(pAdicionarBotaoNoPopup(barra->FindControl(11), 30, QStringLiteral("x"), {}, true,
                                     false, {}),
              nullptr);  // a check item has no bar of its own
}

int main(int argc, char** argv) {
    // Offscreen is only a default; a platform already set in the environment is kept. It must be
    // set before QApplication is constructed, because construction reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
