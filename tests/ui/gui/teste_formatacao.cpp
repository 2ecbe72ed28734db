// The format toolbar, the legend popup and the notification popups on real windows
// (offscreen), driven by object name; the routines that switch a toolbar's items and the font
// repair.

#include "ui/MenuFormulario.h"
#include "ui/gui/Avisos.h"
#include "ui/gui/BarraFormatacao.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace vvz::ui;

namespace {

// Built as a form builds its format bar: pCriarBarraFormatacao fills the set, with the toolbar as
// Item 2 after the hidden menu bar.
struct JanelaDeFormatacao {
    QWidget janela;
    CommandBars* barras = new CommandBars(&janela);

    JanelaDeFormatacao() {
        pCriarBarraFormatacao(barras);
        barras->adjustSize();
        janela.resize(700, 120);
    }
    BarraComandos* barra() const { return barras->Item(2); }
    // The combo boxes are named Controle_ followed by their control id; returns nullptr when there
    // is none.
    QComboBox* combo(int id) {
        return janela.findChild<QComboBox*>(QStringLiteral("Controle_%1").arg(id));
    }
};

// Removes and returns the control of the oldest recorded Execute, or nullptr when none was
// emitted, so each call consumes exactly one event.
ControleBarra* executadoPor(QSignalSpy& spy) {
    if (spy.isEmpty()) return nullptr;
    return qvariant_cast<ControleBarra*>(spy.takeFirst().at(0));
}

/// Every popup closed and the extra ones unloaded, as a fresh start.
void fecharAvisos() {
    for (PopupControl* p : fPopupsAviso()) p->Close();
    // Popups closed beyond the reused one are deleted later. Delivering the posted DeferredDelete
    // events destroys them now, so the next test starts without leftovers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

TEST(BarraFormatacao, ControlsInBuildOrderWithTheirIdsCaptionsAndGroups) {
    JanelaDeFormatacao j;
    j.janela.show();
    ASSERT_EQ(j.barras->Count(), 2);
    EXPECT_FALSE(j.barras->ActiveMenuBar()->isVisible());
    BarraComandos* barra = j.barra();
    EXPECT_EQ(barra->windowTitle(), QStringLiteral("Standard"));
    EXPECT_EQ(barra->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(barra->iconSize(), QSize(16, 16));

    // The window is built from the toolbar's table (its texts are checked against the
    // rules in teste_menu_formulario): every control, in that order, with its texts and groups.
    QStringList vistos, tabela;
    // Each control is flattened to id|text|tooltip|group. The two-string arg fills %2 and %3 in
    // one call, so a % inside a caption is not reinterpreted.
    for (const ControleBarra* c : barra->Controls())
        vistos << QStringLiteral("%1|%2|%3|%4")
                      .arg(c->Id())
                      .arg(c->text(), c->toolTip())
                      .arg(c->BeginGroup() ? 1 : 0);
    // The table is flattened the same way, so one list comparison checks count, order, texts and
    // groups together.
    for (const ControleFormatacao& c : kControlesFormatacao)
        tabela << QStringLiteral("%1|%2|%3|%4")
                      .arg(c.id)
                      .arg(QString::fromUtf8(c.caption), QString::fromUtf8(c.dica))
                      .arg(c.iniciaGrupo ? 1 : 0);
    EXPECT_EQ(vistos, tabela);
    // Separators before the four groups, drawn where the controls are.
    int separadores = 0;
    // Separators are actions of the toolbar itself, not controls, so they are counted from
    // actions().
    for (QAction* a : barra->actions()) separadores += a->isSeparator() ? 1 : 0;
    EXPECT_EQ(separadores, 4);

    // The two boxes with their width, first text, code and gallery.
    const struct {
        int id, largura;
        const char *texto, *codigo;
        int larguraLista, linhas;
    } caixas[] = {{199, 130, "MS Sans Serif", "FF", 240, 25}, {200, 50, "10", "FS", 42, 16}};
    for (const auto& c : caixas) {
        QComboBox* caixa = j.combo(c.id);
        ASSERT_NE(caixa, nullptr) << c.id;
        EXPECT_EQ(caixa->width(), c.largura);
        EXPECT_EQ(caixa->currentText(), QLatin1String(c.texto));
        EXPECT_EQ(caixa->maxVisibleItems(), c.linhas);
        auto* lista = caixa->findChild<QListView*>(QStringLiteral("Combo Popup"));
        ASSERT_NE(lista, nullptr);
        EXPECT_EQ(lista->minimumWidth(), c.larguraLista);
        auto* controle = qobject_cast<ComboGaleria*>(barra->FindControl(c.id));
        ASSERT_NE(controle, nullptr);
        EXPECT_EQ(controle->Parameter(), QLatin1String(c.codigo));
        EXPECT_EQ(controle->Text(), QLatin1String(c.texto));
    }
    QComboBox* fonte = j.combo(199);
    // Index 5 is a heading, Todas as fontes, after five fixed entries. The installed families
    // follow, one row each, which gives the count of 6 plus families.
    EXPECT_EQ(fonte->itemText(5), QStringLiteral("Todas as fontes"));
    EXPECT_EQ(fonte->count(), 6 + static_cast<int>(QFontDatabase::families().size()));
    // The size list reaches 72 at index 15.
    EXPECT_EQ(j.combo(200)->itemText(15), QStringLiteral("72"));

    // The colour popup holds the colour selector, also 201, on its "Color Popup" bar.
    ControleBarra* cor = barra->FindControl(201);
    // The popup and the selector inside it share id 201, so a colour pick reports 201.
    ASSERT_NE(cor->CommandBar(), nullptr);
    EXPECT_EQ(cor->Tipo(), TipoControle::popup);
    EXPECT_EQ(cor->CommandBar()->objectName(), QStringLiteral("Color Popup"));
    ASSERT_EQ(cor->CommandBar()->Controls().size(), 1u);
    EXPECT_NE(qobject_cast<SeletorCor*>(cor->CommandBar()->Controls()[0]), nullptr);
    EXPECT_EQ(cor->CommandBar()->Controls()[0]->Id(), 201);
    // Each button shows its picture from the shared store.
    for (int id : {193, 194, 195, 202, 196, 197, 198, 201, 203}) {
        auto* b = j.janela.findChild<QToolButton*>(QStringLiteral("botBarra_%1").arg(id));
        ASSERT_NE(b, nullptr) << id;
        EXPECT_FALSE(b->icon().isNull()) << id;
    }
}

TEST(BarraFormatacao, GalleriesActOnTheFontsNameAndTheColourSelectorOnItsColour) {
    JanelaDeFormatacao j;
    j.janela.show();
    QSignalSpy execucoes(j.barras, &CommandBars::Execute);
    QComboBox* fonte = j.combo(199);
    // An installed font whose id (3) is also Tahoma's: its own name is what the form gets.
    const QStringList instaladas = QFontDatabase::families();
    ASSERT_GE(instaladas.size(), 3);
    const int indice = 6 + 2;
    ASSERT_EQ(fonte->itemData(indice).toInt(), 3);
    ASSERT_EQ(fonte->itemData(2).toInt(), 3);
    // Emitting activated directly stands in for a user's pick, without opening the list.
    Q_EMIT fonte->activated(indice);
    auto* escolhido = qobject_cast<ComboGaleria*>(executadoPor(execucoes));
    ASSERT_NE(escolhido, nullptr);
    EXPECT_EQ(escolhido->Id(), 199);
    EXPECT_EQ(escolhido->Text(), instaladas.at(2));
    EXPECT_EQ(fonte->currentText(), instaladas.at(2));

    // The heading is not a choice.
    Q_EMIT fonte->activated(5);
    EXPECT_TRUE(execucoes.isEmpty());
    EXPECT_EQ(fonte->currentText(), instaladas.at(2));

    QComboBox* tamanho = j.combo(200);
    Q_EMIT tamanho->activated(tamanho->findText(QStringLiteral("36")));
    escolhido = qobject_cast<ComboGaleria*>(executadoPor(execucoes));
    ASSERT_NE(escolhido, nullptr);
    EXPECT_EQ(escolhido->Text(), QStringLiteral("36"));

    // The colour popup: a click on a colour executes the selector with it.
    ControleBarra* cor = j.barra()->FindControl(201);
    QMenu* menu = cor->CommandBar()->menu();
    // The menu must be exposed before its colour buttons can be clicked. They are named cor_
    // followed by the colour in hex.
    menu->popup(j.janela.mapToGlobal(QPoint(10, 30)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    auto* vermelho = menu->findChild<QToolButton*>(QStringLiteral("cor_FF0000"));
    ASSERT_NE(vermelho, nullptr);
    QTest::mouseClick(vermelho, Qt::LeftButton);
    auto* seletor = qobject_cast<SeletorCor*>(executadoPor(execucoes));
    ASSERT_NE(seletor, nullptr);
    EXPECT_EQ(seletor->Id(), 201);
    EXPECT_EQ(seletor->Color(), fRGB(255, 0, 0));
    // A pick closes the popup.
    EXPECT_FALSE(menu->isVisible());
}

TEST(BarraFormatacao, LegendEntriesAreDrawnWithOpaqueColours) {
    QWidget janela;
    auto* barras = new CommandBars(&janela);
    // The legend popup is attached to a record bar; it needs no format bar.
    pCriarBarraCadastro(barras, true);
    BarraComandos* barra = barras->Item(2);
    ControleBarra* legenda = pCriarMenuLegenda(barra, true);
    ASSERT_NE(legenda, nullptr);
    EXPECT_EQ(legenda->Id(), 250);
    EXPECT_EQ(legenda->text(), QStringLiteral("Legenda"));
    EXPECT_EQ(legenda->toolTip(), QStringLiteral("Legenda"));
    EXPECT_TRUE(legenda->BeginGroup());

    // The colour argument is a decimal number with red in its low byte: 255 becomes FF0000, and
    // 32768 (0x8000) becomes 008000.
    pAdicionarLegenda(barra, QStringLiteral("Vencido <hoje>"), QStringLiteral("255"), true, false,
                      false, false);
    // The flags of this call give the underline and the Yellow background. The call also places
    // the two separator entries before its own entry, so the bar ends with four entries.
    pAdicionarLegenda(barra, QStringLiteral("Cancelado"), QStringLiteral("32768"), false, false,
                      true, true, QStringLiteral("Yellow"));
    const auto& entradas = legenda->CommandBar()->Controls();
    ASSERT_EQ(entradas.size(), 4u);
    EXPECT_EQ(entradas[0]->text(), fMarcacaoLegenda(QStringLiteral("Vencido <hoje>"),
                                                    QStringLiteral("FF0000"), {.negrito = true}));
    EXPECT_EQ(entradas[1]->text(), kSeparadorLegenda1);
    EXPECT_EQ(entradas[2]->text(), kSeparadorLegenda2);
    EXPECT_EQ(entradas[3]->text(),
              fMarcacaoLegenda(QStringLiteral("Cancelado"), QStringLiteral("008000"),
                               {.sublinhado = true, .fundo = QStringLiteral("Yellow")}));

    janela.show();
    QMenu* menu = legenda->CommandBar()->menu();
    menu->popup(janela.mapToGlobal(QPoint(10, 30)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // Only the direct children named RotuloMarcacao are the drawn entries, one for each entry,
    // separators included.
    const QList<QWidget*> desenhados =
        menu->findChildren<QWidget*>(QStringLiteral("RotuloMarcacao"), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(desenhados.size(), 4);
    // The text stays text, in its colour; the separator is its own grey, not transparent.
    auto* texto = qobject_cast<QLabel*>(desenhados[0]);
    ASSERT_NE(texto, nullptr);
    // The entry text is HTML-escaped, so the angle brackets in the caption stay text instead of
    // becoming tags.
    EXPECT_TRUE(texto->text().contains(QStringLiteral("Vencido &lt;hoje&gt;")));
    EXPECT_TRUE(texto->text().contains(QStringLiteral("color:#ff0000")));
    // Read as Qt's #AARRGGBB, the leading 00 would make this colour fully transparent; the
    // conversion still yields opaque red.
    EXPECT_EQ(fCorQtMarcacao(QStringLiteral("#00FF0000")), QColor(255, 0, 0));
    // A separator is drawn 1 pixel high in C5C5C5 grey, and its middle pixel must show that grey
    // and nothing behind it.
    const QImage separador = desenhados[1]->grab().toImage();
    ASSERT_EQ(separador.height(), 1);
    EXPECT_EQ(QColor(separador.pixel(separador.width() / 2, 0)), QColor(0xC5, 0xC5, 0xC5));
    const QImage amarelo = desenhados[3]->grab().toImage();
    // The background colour fills the entry, checked one pixel in from its corner.
    EXPECT_EQ(QColor(amarelo.pixel(1, 1)), QColor(Qt::yellow));
    menu->close();
}

TEST(BarraFormatacao, FreeingAndContextSwitchTheToolbarsItemsById) {
    QWidget janela;
    auto* barras = new CommandBars(&janela);
    pCriarBarraCadastro(barras, true);
    BarraComandos* barra = barras->Item(2);
    const int ids[] = {5, 73, 74, 87, 237, 503, 250, 99, 71, 900};
    // Every item starts checked and enabled except 87, which starts disabled.
    for (int id : ids)
        pAdicionarMarcavel(barra, id, QString::number(id), {},
                           {.habilitado = id != 87, .marcado = true});

    pLiberarMenu(barra, false);
    QStringList habilitados;
    for (const ControleBarra* c : barra->Controls())
        if (c->isEnabled()) habilitados << QString::number(c->Id());
    // The first and the last are left, as 503; 87, 237 and 238 are made available.
    EXPECT_EQ(habilitados.join(QLatin1Char(',')), QStringLiteral("5,87,237,503,900"));
    // Freeing unchecks 5 but leaves 73 checked, so the check state changes only for some items.
    EXPECT_FALSE(barra->FindControl(5)->isChecked());
    EXPECT_TRUE(barra->FindControl(73)->isChecked());

    const auto visiveis = [&] {
        QStringList r;
        for (const ControleBarra* c : barra->Controls())
            if (c->isVisible()) r << QString::number(c->Id());
        return r.join(QLatin1Char(','));
    };
    // Context 95 hides 5, 237 and 99. Context 71 shows all ten, and 73 hides the same three as 95.
    pAjustarMenuContexto(barra, 95);
    EXPECT_EQ(visiveis(), QStringLiteral("73,74,87,503,250,71,900"));
    pAjustarMenuContexto(barra, 71);
    EXPECT_EQ(visiveis(), QStringLiteral("5,73,74,87,237,503,250,99,71,900"));
    pAjustarMenuContexto(barra, 73);
    EXPECT_EQ(visiveis(), QStringLiteral("73,74,87,503,250,71,900"));
    pAjustarMenuContexto(barra, 12);  // a context that changes nothing
    // The visibility left by context 73 is kept, not reset.
    EXPECT_EQ(visiveis(), QStringLiteral("73,74,87,503,250,71,900"));
}

TEST(BarraFormatacao, FontRepairOfWidgetsAndObjects) {
    // A label carrying the old family both as its font and in a FontName dynamic property.
    QLabel antigo;
    antigo.setFont(QFont(QStringLiteral("MS Sans Serif")));
    antigo.setProperty("FontName", QStringLiteral("MS Sans Serif"));
    // The repair rewrites both the widget font and the FontName property to the replacement
    // family.
    pCorrigirFonte(&antigo);
    EXPECT_EQ(antigo.font().family(), QStringLiteral("Microsoft Sans Serif"));
    EXPECT_EQ(antigo.property("FontName").toString(), QStringLiteral("Microsoft Sans Serif"));

    QLabel outro;
    outro.setFont(QFont(QStringLiteral("Tahoma")));
    // Any other family is left alone, and no FontName property is created.
    pCorrigirFonte(&outro);
    EXPECT_EQ(outro.font().family(), QStringLiteral("Tahoma"));
    EXPECT_FALSE(outro.property("FontName").isValid());

    QObject semFonte;
    // A plain QObject with no font and a null pointer are both accepted, and neither gains
    // properties.
    pCorrigirFonte(&semFonte);
    pCorrigirFonte(nullptr);
    EXPECT_TRUE(semFonte.dynamicPropertyNames().isEmpty());
}

TEST(Avisos, ThreeNotificationsStackUpwardAndTheBottomSlotServesAgain) {
    fecharAvisos();
    // The popups stack from the bottom-right corner of the available area.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    std::vector<PopupControl*> mostrados;
    // The last argument becomes the popup's Tag, and its order of showing becomes its Index.
    for (int i = 1; i <= 3; ++i)
        mostrados.push_back(pMostrarAviso(QStringLiteral("Título %1").arg(i),
                                          QStringLiteral("Texto %1").arg(i), 601,
                                          QStringLiteral("Abrir"), i));
    ASSERT_EQ(fPopupsAviso().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        PopupControl* p = mostrados[static_cast<std::size_t>(i)];
        EXPECT_EQ(p, fPopupsAviso()[static_cast<std::size_t>(i)]);
        EXPECT_EQ(p->objectName(), QStringLiteral("PopupControl"));
        EXPECT_EQ(p->Index(), i);
        EXPECT_EQ(p->State(), 2);
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->size(), QSize(330, 96));
        EXPECT_EQ(p->Tag, QVariant(i + 1));
        // Slot i sits 96 pixels above slot i-1. For example, with an area 768 high from y 0,
        // bottom is 767, so slot 0 starts at y 672 and slot 2 at y 480.
        EXPECT_EQ(p->Position(), QPoint(area.right() + 1 - 330, area.bottom() + 1 - 96 * (i + 1)));
    }

    // The items at their places.
    PopupControl* p = mostrados[0];
    // The expected items of the first popup, in order: title, text, link with id 2, icon, and
    // close button with id 1.
    const struct {
        int id;
        QRect lugar;
        const char* caption;
    } itens[] = {{0, QRect(55, 16, 145, 24), "Título 1"},
                 {0, QRect(55, 36, 255, 27), "Texto 1"},
                 {2, QRect(55, 70, 255, 25), "Abrir"},
                 {0, QRect(12, 20, 32, 32), ""},
                 {1, QRect(310, 11, 16, 16), ""}};
    ASSERT_EQ(p->Items().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(p->Items()[i]->Id(), itens[i].id) << i;
        EXPECT_EQ(p->Items()[i]->geometry(), itens[i].lugar) << i;
        EXPECT_EQ(p->Items()[i]->Caption(), QString::fromUtf8(itens[i].caption)) << i;
    }
    EXPECT_TRUE(p->Items()[0]->Bold());
    EXPECT_TRUE(p->Items()[2]->Hyperlink());
    // The icon item shows the id passed to pMostrarAviso; the close button shows its own 600.
    EXPECT_EQ(p->Items()[3]->Icon(), 601);
    EXPECT_EQ(p->Items()[4]->Icon(), 600);
    EXPECT_TRUE(p->Items()[4]->Button());

    // The close button and the link close their popup; the caption does not.
    QTest::mouseClick(mostrados[2]->FindItem(1), Qt::LeftButton);
    QTest::mouseClick(mostrados[1]->FindItem(2), Qt::LeftButton);
    QTest::mouseClick(mostrados[0]->Items()[0], Qt::LeftButton);
    // State 0 means closed and hidden, 2 means still showing; the click on popup 0's title changed
    // nothing.
    EXPECT_EQ(mostrados[2]->State(), 0);
    EXPECT_FALSE(mostrados[2]->isVisible());
    EXPECT_EQ(mostrados[1]->State(), 0);
    EXPECT_EQ(mostrados[0]->State(), 2);

    // Popup 0 still shows: the next one goes right above it, in slot 1.
    PopupControl* quarto = pMostrarAviso(QStringLiteral("Quarto"), {}, 601, {}, {});
    // Slot 0 is taken while slots 1 and 2 are free, so the lowest free slot is used.
    EXPECT_EQ(quarto->Index(), 1);
    EXPECT_EQ(quarto->Position().y(), area.bottom() + 1 - 2 * 96);
    // With no text and no link, only three items are made.
    EXPECT_EQ(quarto->Items().size(), 3u);  // caption, icon, close

    QTest::mouseClick(quarto->FindItem(1), Qt::LeftButton);
    QTest::mouseClick(mostrados[0]->FindItem(2), Qt::LeftButton);
    // With every popup closed, showing again reuses the first popup object at slot 0.
    PopupControl* de_novo =
        pMostrarAviso(QStringLiteral("De novo"), QStringLiteral("t"), 601, {}, {});
    // Delivering the deferred deletes destroys the other closed popups, leaving a single one in
    // the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(de_novo, mostrados[0]);
    EXPECT_EQ(de_novo->Index(), 0);
    EXPECT_EQ(fPopupsAviso().size(), 1u);
    EXPECT_EQ(de_novo->Position(), QPoint(area.right() + 1 - 330, area.bottom() + 1 - 96));
    fecharAvisos();
}

TEST(Avisos, StackedPopupsNeverLeaveTheScreen) {
    fecharAvisos();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Slots per column. For example, a height of 768 gives 8 slots; the test then shows 10 popups,
    // two more than a column holds.
    const int porColuna = area.height() / 96;
    std::vector<PopupControl*> mostrados;
    for (int i = 0; i < porColuna + 2; ++i)
        mostrados.push_back(pMostrarAviso(QString::number(i), {}, 601, {}, {}));
    for (PopupControl* p : mostrados)
        EXPECT_TRUE(area.contains(QRect(p->Position(), p->size()))) << p->Index();
    // The one after the top of the column starts a new column at the bottom, to the left.
    const PopupControl* topo = mostrados[static_cast<std::size_t>(porColuna - 1)];
    const PopupControl* novo = mostrados[static_cast<std::size_t>(porColuna)];
    // Popup porColuna is the first of the new column: 330 pixels left of the previous column, back
    // at the bottom slot. The last popup takes the second slot of that column.
    EXPECT_EQ(novo->Position(), QPoint(topo->Position().x() - 330, area.bottom() + 1 - 96));
    EXPECT_EQ(mostrados.back()->Position().y(), area.bottom() + 1 - 2 * 96);
    fecharAvisos();
}

int main(int argc, char** argv) {
    // A platform already chosen through the environment wins; the variable has to be set before
    // the QApplication below reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
