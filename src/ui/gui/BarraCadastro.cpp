/*
 * Builds command bars on Qt and the hidden store that holds their icons. ControleBarra is a
 * QWidgetAction whose widget depends on its type: a label, a line edit, or a BotaoControle that
 * copies the action's state. BarraComandos is a QToolBar that lists its controls and re-emits each
 * trigger as executado; a popup control owns an unparented bar whose entries go into a menu
 * instead. CommandBars stacks bars vertically, starting with "Menu Bar", and routes every
 * executado to Execute. The builders chain adicionarNaBarra or adicionarAoPopup with comum and
 * then store the kit options as dynamic properties; the boolean overloads only pack an
 * OpcoesControle.
 */
#include "BarraCadastro.h"

#include "AplicarTema.h"
#include "ui/Temas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace vvz::ui {

namespace {

/// The icons of the record toolbar's commands, by id.
constexpr std::array<std::pair<int, const char*>, 4> kIconesCadastro{{
    {kComandoNovo, ":/barra/01.svg"},
    {kComandoCancelar, ":/barra/02.svg"},
    {kComandoGravar, ":/barra/03.svg"},
    {kComandoDeletar, ":/barra/04.svg"},
}};

/// The icons of the format toolbar's commands, by id.
constexpr std::array<std::pair<int, const char*>, 9> kIconesFormatacao{{
    {kIdNegrito, ":/barra/193.svg"},
    {kIdItalico, ":/barra/194.svg"},
    {kIdSublinhado, ":/barra/195.svg"},
    {kIdAlinharEsquerda, ":/barra/196.svg"},
    {kIdCentralizar, ":/barra/197.svg"},
    {kIdAlinharDireita, ":/barra/198.svg"},
    {kIdCorFonte, ":/barra/201.svg"},
    {kIdTachado, ":/barra/202.svg"},
    {kIdImagem, ":/barra/203.svg"},
}};

/// The icons of the notification popups, by icon id.
constexpr std::array<std::pair<int, const char*>, 4> kIconesAvisos{{
    {kIconeFecharAviso, ":/avisos/600.svg"},
    {kIconeInformacaoAviso, ":/avisos/601.svg"},
    {kIconeAtencaoAviso, ":/avisos/602.svg"},
    {kIconeErroAviso, ":/avisos/603.svg"},
}};

// The record toolbar's settings.
const QString kNomeBarraPadrao = QStringLiteral("Standard");
// The side in pixels of the square icons, used by each BarraComandos and again by the record bar.
constexpr int kLadoIcone = 16;
// The tooltip settings that pCriarBarraCadastro hands to setDicas before it adds any bar.
constexpr DicasBarras kDicasCadastro{8, true, 2, 2, 500, true};

/// A control shown as a tool button. Made from the control's own caption, so the marked letter
/// stays a keyboard shortcut: a tool button made from an action shows the action's icon text,
/// from which the mark has been taken.
class BotaoControle : public QToolButton {
public:
    // The object name carries the control id, so id 3 gives "botBarra_3".
    BotaoControle(ControleBarra* controle, QWidget* pai) : QToolButton(pai), controle_(controle) {
        setObjectName(QStringLiteral("botBarra_%1").arg(controle->Id()));
        setAutoRaise(true);
        // The bars' buttons answer the mouse and their mnemonics, never taking the focus from
        // the field being edited.
        setFocusPolicy(Qt::NoFocus);
        // Only a QToolBar parent passes on its style and icon size. The connection keeps later
        // text/icon style changes of the bar, such as the one pCriarBarraCadastro makes, on
        // buttons that already exist.
        if (auto* barra = qobject_cast<QToolBar*>(pai)) {
            setToolButtonStyle(barra->toolButtonStyle());
            setIconSize(barra->iconSize());
            connect(barra, &QToolBar::toolButtonStyleChanged, this,
                    &QToolButton::setToolButtonStyle);
        }
        // Popup controls show the menu of their own bar. A split popup opens it only from its
        // arrow, because the main part triggers the action. A plain popup opens it on any press.
        if (controle->CommandBar()) {
            setMenu(controle->CommandBar()->menu());
            setPopupMode(controle->Tipo() == TipoControle::splitPopup ? QToolButton::MenuButtonPopup
                                                                      : QToolButton::InstantPopup);
        }
        // Syncs once so the button starts with the action's state, then again on every
        // QAction::changed.
        sincronizar();
        connect(controle, &QAction::changed, this, &BotaoControle::sincronizar);
        // A checkable control turns over when triggered; the button follows it.
        connect(this, &QToolButton::clicked, controle, &QAction::trigger);
    }

private:
    // Copies text, tooltip, icon, enabled, checkable and checked from the action. It also stores
    // the caption without its mnemonic marks under the tooltip title property, so "&Gravar" is
    // stored as "Gravar".
    void sincronizar() {
        setText(controle_->text());
        setToolTip(controle_->toolTip());
        setIcon(controle_->icon());
        setEnabled(controle_->isEnabled());
        setCheckable(controle_->isCheckable());
        setChecked(controle_->isChecked());
        setProperty(kPropriedadeTituloDica, QString(controle_->text()).remove(QLatin1Char('&')));
    }

    // The action this button mirrors. The button reads it on each change and triggers it on click.
    ControleBarra* controle_;
};

/// The look of the bars for a visual theme of the kit: the 2013 look is flat and white, the
/// 2007/2010 looks light blue, the 2003 looks a blue gradient; kit theme 0 draws with the
/// palette.
QString folhaDoTema(int tema) {
    // fundo fills the bar, borda is its bottom line, realce is the hover fill, and bordaRealce is
    // both the hover border and the pressed/checked fill (placeholders %1 to %4 below).
    QString fundo, borda, realce, bordaRealce;
    switch (tema) {
        case 12:
            fundo = QStringLiteral("#ffffff");
            borda = QStringLiteral("#d4d4d4");
            realce = QStringLiteral("#d5e1f2");
            bordaRealce = QStringLiteral("#a3bde3");
            break;
        case 6:
            fundo = QStringLiteral(
                "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3effd, stop:1 #c7daf3)");
            borda = QStringLiteral("#9ebbe0");
            realce = QStringLiteral("#ffe8a6");
            bordaRealce = QStringLiteral("#e5c365");
            break;
        // An empty sheet sets no bar rules. aplicarFolha may still append the tooltip rule to it.
        case 0:
            return {};
        // Every theme number other than 12, 6 and 0 takes this gradient.
        default:
            fundo = QStringLiteral(
                "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, stop:1 #9ebef5)");
            borda = QStringLiteral("#6f9dd9");
            realce = QStringLiteral("#ffeec2");
            bordaRealce = QStringLiteral("#000080");
            break;
    }
    // Qt style sheets write a namespaced class with "--" in place of "::", so these selectors
    // match vvz::ui::BarraComandos and the tool buttons inside it.
    return QStringLiteral(
               "vvz--ui--BarraComandos { background: %1; border: none; border-bottom: 1px solid "
               "%2; spacing: 2px; padding: 1px; }\n"
               "vvz--ui--BarraComandos QToolButton { border: 1px solid transparent; padding: "
               "1px 3px; }\n"
               "vvz--ui--BarraComandos QToolButton:hover { background: %3; border-color: %4; }\n"
               "vvz--ui--BarraComandos QToolButton:pressed, vvz--ui--BarraComandos "
               "QToolButton:checked { background: %4; }\n")
        .arg(fundo, borda, realce, bordaRealce);
}

// Returns nullptr when the popup is null or has no bar of its own, which is the case for any
// control that is not a popup. Unlike adicionarNaBarra, it gives the new control no icon.
ControleBarra* adicionarAoPopup(ControleBarra* vPopup, TipoControle tipo, int id,
                                const QString& caption, bool iniciaGrupo) {
    if (!vPopup || !vPopup->CommandBar()) return nullptr;
    return vPopup->CommandBar()->adicionar(tipo, id, caption, iniciaGrupo);
}

// Passes null through so builders can chain it. A null tooltip, as the {} the builders give,
// leaves the tooltip as it was, while an empty but non-null string clears it.
ControleBarra* comum(ControleBarra* c, const QString& tooltip, bool habilitado) {
    if (!c) return nullptr;
    if (!tooltip.isNull()) c->setToolTip(tooltip);
    c->setEnabled(habilitado);
    return c;
}

}  // namespace

// ---- ControleBarra ---------------------------------------------------------------------------

ControleBarra::ControleBarra(TipoControle tipo, int id, const QString& caption, QObject* pai)
    : QWidgetAction(pai), id_(id), tipo_(tipo) {
    // Only marcavel and opcao controls are checkable, so only they turn over when triggered.
    setText(caption);
    setObjectName(QStringLiteral("Controle_%1").arg(id));
    setCheckable(tipo == TipoControle::marcavel || tipo == TipoControle::opcao);
    // A popup gets a bar with no parent that is never shown; setting its menu_ makes adicionar
    // send its entries into that menu.
    if (tipo == TipoControle::popup || tipo == TipoControle::splitPopup) {
        barraPopup_ = new BarraComandos(caption);
        barraPopup_->setParent(nullptr);
        barraPopup_->menu_ = new QMenu();
        // Neither the menu nor the bar has a parent, so these connections delete both when the
        // action goes away.
        connect(this, &QObject::destroyed, barraPopup_->menu_, &QObject::deleteLater);
        connect(this, &QObject::destroyed, barraPopup_.data(), &QObject::deleteLater);
        setMenu(barraPopup_->menu_);
    }
}

// Qt calls this for each container the action is added to. Returning nullptr inside a menu lets
// QMenu draw its own entry for the action.
QWidget* ControleBarra::createWidget(QWidget* pai) {
    // In a popup's menu, buttons and items are the menu's own entries.
    const bool noMenu = qobject_cast<QMenu*>(pai) != nullptr;
    switch (tipo_) {
        // Labels are made even inside a menu, keeping the object name of the action.
        case TipoControle::rotulo: {
            auto* rotulo = new QLabel(text(), pai);
            rotulo->setObjectName(objectName());
            rotulo->setContentsMargins(4, 0, 4, 0);
            return rotulo;
        }
        // The edit starts from descricao_. The "Largura" and "Limite" properties apply only when
        // positive; unset properties read as 0, so nothing is limited.
        case TipoControle::edit: {
            auto* edit = new QLineEdit(descricao_, pai);
            edit->setObjectName(objectName());
            edit->setToolTip(toolTip());
            if (const int largura = property("Largura").toInt(); largura > 0)
                edit->setFixedWidth(largura);
            if (const int limite = property("Limite").toInt(); limite > 0)
                edit->setMaxLength(limite);
            // Typed text goes back to descricao_, so a widget made later for the same action
            // starts with it. Enter triggers the action, which reaches executado.
            connect(edit, &QLineEdit::textEdited, this,
                    [this](const QString& t) { descricao_ = t; });
            connect(edit, &QLineEdit::returnPressed, this, &QAction::trigger);
            return edit;
        }
        // Buttons, checkables and popups become tool buttons on a bar.
        default:
            if (noMenu) return nullptr;
            return new BotaoControle(this, pai);
    }
}

// ---- BarraComandos ---------------------------------------------------------------------------

BarraComandos::BarraComandos(const QString& nome, QWidget* pai) : QToolBar(nome, pai) {
    // Bars cannot be moved or floated and draw 16×16 icons.
    setObjectName(nome);
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(kLadoIcone, kLadoIcone));
}

ControleBarra* BarraComandos::adicionar(TipoControle tipo, int id, const QString& caption,
                                        bool beginGroup) {
    // The new control is a QObject child of this bar, so the bar deletes it.
    return adicionar(new ControleBarra(tipo, id, caption, this), beginGroup);
}

ControleBarra* BarraComandos::adicionar(ControleBarra* c, bool beginGroup) {
    // A separator comes only when a group starts after an earlier control. Adding A (group), B, C
    // (group) gives A B | C, with no leading separator.
    c->beginGroup_ = beginGroup;
    // A popup's bar puts controls and separators into its menu; any other bar puts them on itself.
    QWidget* destino = menu_ ? static_cast<QWidget*>(menu_) : static_cast<QWidget*>(this);
    if (beginGroup && !controles_.empty()) {
        if (menu_)
            menu_->addSeparator();
        else
            addSeparator();
    }
    destino->addAction(c);
    controles_.push_back(c);
    // Each trigger is re-emitted with its control. A nested popup's executado is forwarded too, so
    // a click deep inside menus reaches the top bar and then CommandBars::Execute.
    connect(c, &QAction::triggered, this, [this, c] { Q_EMIT executado(c); });
    if (BarraComandos* popup = c->CommandBar())
        connect(popup, &BarraComandos::executado, this, &BarraComandos::executado);
    return c;
}

// Linear search of this bar's own controls, first match first. Controls inside its popups are not
// searched.
ControleBarra* BarraComandos::FindControl(int id) const {
    for (ControleBarra* c : controles_)
        if (c->Id() == id) return c;
    return nullptr;
}

// ---- CommandBars -----------------------------------------------------------------------------

CommandBars::CommandBars(QWidget* pai) : QWidget(pai) {
    // Bars stack with no margins or spacing. The menu bar made here is always Item(1).
    setObjectName(QStringLiteral("CommandBars"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    auto* menu = new BarraComandos(QStringLiteral("Menu Bar"), this);
    layout_->addWidget(menu);
    barras_.push_back(menu);
    connect(menu, &BarraComandos::executado, this, &CommandBars::Execute);
}

// Indexes are 1-based: Item(1) is the menu bar, and 0 or anything above Count() gives nullptr.
BarraComandos* CommandBars::Item(int indice) const {
    if (indice < 1 || indice > Count()) return nullptr;
    return barras_[static_cast<std::size_t>(indice - 1)];
}

// New bars go below the existing ones, and their commands reach Execute.
BarraComandos* CommandBars::Add(const QString& nome) {
    auto* barra = new BarraComandos(nome, this);
    layout_->addWidget(barra);
    barras_.push_back(barra);
    connect(barra, &BarraComandos::executado, this, &CommandBars::Execute);
    return barra;
}

// Searches bars in order and returns the first match. Controls inside popups are not reached.
ControleBarra* CommandBars::FindControl(int id) const {
    for (BarraComandos* b : barras_)
        if (ControleBarra* c = b->FindControl(id)) return c;
    return nullptr;
}

// Rebuilds the whole sheet, so the current tooltip rule is kept.
void CommandBars::setVisualTheme(int tema) {
    temaVisual_ = tema;
    aplicarFolha();
}

// Keeps the pointer and does not own it. Controls already on the bars get their icons now; an id
// missing from the hash gets an empty QIcon.
void CommandBars::setIcons(const QHash<int, QIcon>* icones) {
    icones_ = icones;
    for (BarraComandos* b : barras_)
        for (ControleBarra* c : b->Controls()) c->setIcon(icone(c->Id()));
}

QIcon CommandBars::icone(int id) const {
    return icones_ ? icones_->value(id) : QIcon();
}

// A width of 0 or less stores an invalid QVariant, which clears the width property.
void CommandBars::setDicas(const DicasBarras& dicas) {
    dicas_ = dicas;
    setProperty(kPropriedadeLarguraDica,
                dicas.larguraMaxima > 0 ? QVariant(dicas.larguraMaxima) : QVariant());
    setProperty(kPropriedadeTituloEDescricao, dicas.tituloEDescricao);
    aplicarFolha();
}

// For margin 2 and width 500 the tooltip gets padding 2px and max-width 494px, taking the margin
// plus one pixel off each side.
void CommandBars::aplicarFolha() {
    QString folha = folhaDoTema(temaVisual_);
    // The tooltips of the controls take the component's margins and width (Qt hands a
    // tooltip the style sheet of the widget it belongs to).
    if (dicas_.larguraMaxima > 0)
        folha += QStringLiteral("QToolTip { padding: %1px; max-width: %2px; }\n")
                     .arg(dicas_.margem)
                     .arg(dicas_.larguraMaxima - 2 * (dicas_.margem + 1));
    setStyleSheet(folha);
}

// ---- The shared icon store -------------------------------------------------------------------

QWidget* frm_Deposito_Menu() {
    // Made once and kept in a QPointer, so it is made again only if it has been deleted. It has no
    // parent and is never put on screen.
    static QPointer<QWidget> deposito;
    if (deposito) return deposito;
    deposito = new QWidget;
    deposito->setObjectName(QStringLiteral("frm_Deposito_Menu"));
    deposito->setAttribute(Qt::WA_DontShowOnScreen);
    // Each manager is found by its object name: "ImageManager" holds the record and format icons,
    // and "ImageManagerPopup" holds the notification icons.
    auto* icones = new ImageManager(deposito);
    icones->setObjectName(QStringLiteral("ImageManager"));
    for (const auto& [id, recurso] : kIconesCadastro)
        icones->adicionar(id, QIcon(QString::fromLatin1(recurso)));
    for (const auto& [id, recurso] : kIconesFormatacao)
        icones->adicionar(id, QIcon(QString::fromLatin1(recurso)));
    auto* popup = new ImageManager(deposito);
    popup->setObjectName(QStringLiteral("ImageManagerPopup"));
    for (const auto& [id, recurso] : kIconesAvisos)
        popup->adicionar(id, QIcon(QString::fromLatin1(recurso)));
    return deposito;
}

ImageManager* fImageManager() {
    // findChild matches the exact name, so this never returns the popup manager.
    return frm_Deposito_Menu()->findChild<ImageManager*>(QStringLiteral("ImageManager"));
}

// ---- The record toolbar ----------------------------------------------------------------------

void pCriarBarraCadastro(CommandBars* vBarras, bool vMostrarTexto) {
    // Order matters. Tips, theme and icons go in before the standard bar is added, so controls
    // added later pick up icons through adicionarNaBarra. The menu bar stays but is hidden.
    if (!vBarras) return;
    vBarras->setDicas(kDicasCadastro);
    pCopiarTemaBarra(vBarras);
    pAtribuirIcones(vBarras);
    vBarras->ActiveMenuBar()->setVisible(false);
    vBarras->personalizavel = false;
    BarraComandos* barra = vBarras->Add(kNomeBarraPadrao);
    // The style set here reaches buttons through BotaoControle's connection to
    // toolButtonStyleChanged.
    barra->setToolButtonStyle(vMostrarTexto ? Qt::ToolButtonTextBesideIcon
                                            : Qt::ToolButtonIconOnly);
    barra->setIconSize(QSize(kLadoIcone, kLadoIcone));
    barra->setAllowedAreas(Qt::TopToolBarArea);
    barra->setMovable(false);
}

void pCopiarTemaBarra(CommandBars* vBarras) {
    if (!vBarras) return;
    // Without the window, the bars keep their current theme.
    if (QWidget* principal = fJanelaDasBarras())
        vBarras->setVisualTheme(principal->property(kPropriedadeTemaVisual).toInt());
    const GlobaisTema& g = globaisTema();
    // When the system font is used, only its family and size are taken, and italics are forced
    // off.
    if (g.UsarFonteSistema) {
        pFontePadrao();
        QFont fonte = vBarras->font();
        fonte.setFamily(g.FonteSistema);
        fonte.setPointSize(g.TamanhoFonteSistema);
        fonte.setItalic(false);
        vBarras->setFont(fonte);
    }
}

void pAtribuirIcones(CommandBars* vBarras) {
    // Controls added later get their icons from this same hash in adicionarNaBarra.
    if (vBarras) vBarras->setIcons(&fImageManager()->Icons());
}

// ---- Builders --------------------------------------------------------------------------------

namespace {

ControleBarra* adicionarNaBarra(BarraComandos* vBarra, TipoControle tipo, int id,
                                const QString& caption, bool iniciaGrupo) {
    // Null bars give nullptr, which comum and the builders pass through.
    if (!vBarra) return nullptr;
    ControleBarra* c = vBarra->adicionar(tipo, id, caption, iniciaGrupo);
    // The component's icons reach a control added after they were given.
    if (auto* barras = qobject_cast<CommandBars*>(vBarra->parentWidget()))
        c->setIcon(barras->icone(id));
    return c;
}

}  // namespace

ControleBarra* pAdicionarBotao(BarraComandos* vBarra, int vId, const QString& vCaption,
                               const QString& vTooltip, const OpcoesControle& vOpcoes) {
    return comum(adicionarNaBarra(vBarra, TipoControle::botao, vId, vCaption, vOpcoes.iniciaGrupo),
                 vTooltip, vOpcoes.habilitado);
}

// Labels keep their tooltip; the option is stored as the "OpcaoKit" property.
ControleBarra* pAdicionarRotulo(BarraComandos* vBarra, int vId, const QString& vCaption,
                                const OpcoesControle& vOpcoes) {
    ControleBarra* c =
        comum(adicionarNaBarra(vBarra, TipoControle::rotulo, vId, vCaption, vOpcoes.iniciaGrupo),
              {}, vOpcoes.habilitado);
    if (c) c->setProperty("OpcaoKit", vOpcoes.opcao);
    return c;
}

// The check state is set after the control is added and enabled.
ControleBarra* pAdicionarMarcavel(BarraComandos* vBarra, int vId, const QString& vCaption,
                                  const QString& vTooltip, const OpcoesControle& vOpcoes) {
    ControleBarra* c =
        comum(adicionarNaBarra(vBarra, TipoControle::marcavel, vId, vCaption, vOpcoes.iniciaGrupo),
              vTooltip, vOpcoes.habilitado);
    if (!c) return nullptr;
    c->setChecked(vOpcoes.marcado);
    c->setProperty("OpcaoKit", vOpcoes.opcao);
    return c;
}

ControleBarra* pAdicionarPopup(BarraComandos* vBarra, int vId, const QString& vCaption,
                               const QString& vTooltip, const OpcoesControle& vOpcoes) {
    ControleBarra* c =
        comum(adicionarNaBarra(vBarra, TipoControle::popup, vId, vCaption, vOpcoes.iniciaGrupo),
              vTooltip, vOpcoes.habilitado);
    if (c) c->setProperty("OpcaoKit", vOpcoes.opcao);
    return c;
}

ControleBarra* pAdicionarSplitPopup(BarraComandos* vBarra, int vId, const QString& vCaption,
                                    const QString& vTooltip, const OpcoesControle& vOpcoes) {
    ControleBarra* c = comum(
        adicionarNaBarra(vBarra, TipoControle::splitPopup, vId, vCaption, vOpcoes.iniciaGrupo),
        vTooltip, vOpcoes.habilitado);
    if (c) c->setProperty("OpcaoKit", vOpcoes.opcao);
    return c;
}

// Always id kIdLegenda with "Legenda" as both caption and tooltip, and always starting a group;
// the two options go into "OpcaoKit" and "OpcaoKit2".
ControleBarra* pAdicionarPopupLegenda(BarraComandos* vBarra, const OpcoesControle& vOpcoes) {
    const QString legenda = QStringLiteral("Legenda");
    ControleBarra* c =
        comum(adicionarNaBarra(vBarra, TipoControle::popup, kIdLegenda, legenda, true), legenda,
              vOpcoes.habilitado);
    if (!c) return nullptr;
    c->setProperty("OpcaoKit", vOpcoes.opcao);
    c->setProperty("OpcaoKit2", vOpcoes.opcao2);
    return c;
}

// The nested popup's executado is forwarded by adicionar, so its commands reach the outer bar.
ControleBarra* pAdicionarPopupNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                      const QString& vTooltip, const OpcoesControle& vOpcoes) {
    return comum(adicionarAoPopup(vPopup, TipoControle::popup, vId, vCaption, vOpcoes.iniciaGrupo),
                 vTooltip, vOpcoes.habilitado);
}

// The description is given after the tooltip and enabled state.
ControleBarra* pAdicionarBotaoNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                      const QString& vTooltip, const OpcoesControle& vOpcoes,
                                      const QString& vDescricao) {
    ControleBarra* c =
        comum(adicionarAoPopup(vPopup, TipoControle::botao, vId, vCaption, vOpcoes.iniciaGrupo),
              vTooltip, vOpcoes.habilitado);
    if (c) c->setDescriptionText(vDescricao);
    return c;
}

// This path skips comum, so tooltip and enabled state stay as the new control made them.
ControleBarra* pAdicionarMarcavelNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                         const OpcoesControle& vOpcoes) {
    ControleBarra* c =
        adicionarAoPopup(vPopup, TipoControle::marcavel, vId, vCaption, vOpcoes.iniciaGrupo);
    if (!c) return nullptr;
    c->setChecked(vOpcoes.marcado);
    c->setProperty("OpcaoKit", vOpcoes.opcao);
    return c;
}

ControleBarra* pAdicionarOpcaoNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                      const OpcoesControle& vOpcoes) {
    ControleBarra* c =
        adicionarAoPopup(vPopup, TipoControle::opcao, vId, vCaption, vOpcoes.iniciaGrupo);
    if (!c) return nullptr;
    c->setChecked(vOpcoes.marcado);
    c->setProperty("OpcaoKit", vOpcoes.opcao);
    return c;
}

// Width and limit are only stored here and read by createWidget when an edit is made; 0 leaves the
// edit unlimited.
ControleBarra* pAdicionarEditNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                     const QString& vTexto, int vLargura, int vLimite,
                                     const OpcoesControle& vOpcoes) {
    ControleBarra* c =
        comum(adicionarAoPopup(vPopup, TipoControle::edit, vId, vCaption, vOpcoes.iniciaGrupo), {},
              vOpcoes.habilitado);
    if (!c) return nullptr;
    c->setDescriptionText(vTexto);
    c->setProperty("Largura", vLargura);
    c->setProperty("Limite", vLimite);
    return c;
}

// Nothing beyond the add: no tooltip, enabled state or options.
ControleBarra* pAdicionarRotuloNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                       const OpcoesControle& vOpcoes) {
    return adicionarAoPopup(vPopup, TipoControle::rotulo, vId, vCaption, vOpcoes.iniciaGrupo);
}

// The boolean overloads pack their arguments into OpcoesControle; fields they do not name keep
// that type's defaults.
ControleBarra* pAdicionarBotao(BarraComandos* vBarra, int vId, const QString& vCaption,
                               const QString& vTooltip, bool vHabilitado, bool vIniciaGrupo) {
    return pAdicionarBotao(vBarra, vId, vCaption, vTooltip,
                           {.habilitado = vHabilitado, .iniciaGrupo = vIniciaGrupo});
}

ControleBarra* pAdicionarRotulo(BarraComandos* vBarra, int vId, const QString& vCaption,
                                bool vHabilitado, bool vIniciaGrupo, bool vOpcao) {
    return pAdicionarRotulo(
        vBarra, vId, vCaption,
        {.habilitado = vHabilitado, .iniciaGrupo = vIniciaGrupo, .opcao = vOpcao});
}

ControleBarra* pAdicionarMarcavel(BarraComandos* vBarra, int vId, const QString& vCaption,
                                  const QString& vTooltip, bool vMarcado, bool vHabilitado,
                                  bool vIniciaGrupo, bool vOpcao) {
    return pAdicionarMarcavel(vBarra, vId, vCaption, vTooltip,
                              {.habilitado = vHabilitado,
                               .iniciaGrupo = vIniciaGrupo,
                               .marcado = vMarcado,
                               .opcao = vOpcao});
}

ControleBarra* pAdicionarPopup(BarraComandos* vBarra, int vId, const QString& vCaption,
                               const QString& vTooltip, bool vHabilitado, bool vIniciaGrupo,
                               bool vOpcao) {
    const OpcoesControle o{.habilitado = vHabilitado, .iniciaGrupo = vIniciaGrupo, .opcao = vOpcao};
    return pAdicionarPopup(vBarra, vId, vCaption, vTooltip, o);
}

ControleBarra* pAdicionarSplitPopup(BarraComandos* vBarra, int vId, const QString& vCaption,
                                    const QString& vTooltip, bool vHabilitado, bool vIniciaGrupo,
                                    bool vOpcao) {
    return pAdicionarSplitPopup(
        vBarra, vId, vCaption, vTooltip,
        {.habilitado = vHabilitado, .iniciaGrupo = vIniciaGrupo, .opcao = vOpcao});
}

// vOpcao1 becomes opcao and vOpcao2 becomes opcao2; the group flag is not passed because the
// legend always starts one.
ControleBarra* pAdicionarPopupLegenda(BarraComandos* vBarra, bool vHabilitado, bool vOpcao1,
                                      bool vOpcao2) {
    return pAdicionarPopupLegenda(vBarra,
                                  {.habilitado = vHabilitado, .opcao = vOpcao1, .opcao2 = vOpcao2});
}

ControleBarra* pAdicionarPopupNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                      const QString& vTooltip, bool vHabilitado,
                                      bool vIniciaGrupo) {
    return pAdicionarPopupNoPopup(vPopup, vId, vCaption, vTooltip,
                                  {.habilitado = vHabilitado, .iniciaGrupo = vIniciaGrupo});
}

ControleBarra* pAdicionarBotaoNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                      const QString& vTooltip, bool vHabilitado, bool vIniciaGrupo,
                                      const QString& vDescricao) {
    return pAdicionarBotaoNoPopup(vPopup, vId, vCaption, vTooltip,
                                  {.habilitado = vHabilitado, .iniciaGrupo = vIniciaGrupo},
                                  vDescricao);
}

// This overload takes no enabled flag, matching the main builder, which ignores it.
ControleBarra* pAdicionarMarcavelNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                         bool vMarcado, bool vIniciaGrupo, bool vOpcao) {
    return pAdicionarMarcavelNoPopup(
        vPopup, vId, vCaption, {.iniciaGrupo = vIniciaGrupo, .marcado = vMarcado, .opcao = vOpcao});
}

ControleBarra* pAdicionarOpcaoNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                      bool vMarcado, bool vIniciaGrupo, bool vOpcao) {
    return pAdicionarOpcaoNoPopup(
        vPopup, vId, vCaption, {.iniciaGrupo = vIniciaGrupo, .marcado = vMarcado, .opcao = vOpcao});
}

ControleBarra* pAdicionarEditNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                     const QString& vTexto, int vLargura, int vLimite,
                                     bool vHabilitado, bool vIniciaGrupo) {
    return pAdicionarEditNoPopup(vPopup, vId, vCaption, vTexto, vLargura, vLimite,
                                 {.habilitado = vHabilitado, .iniciaGrupo = vIniciaGrupo});
}

ControleBarra* pAdicionarRotuloNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                       bool vIniciaGrupo) {
    return pAdicionarRotuloNoPopup(vPopup, vId, vCaption, {.iniciaGrupo = vIniciaGrupo});
}

// vInicio is 1-based, and values below 1 start at the first control. With controls [label 5,
// disabled button 7, button 9] and start 1, the result is 9. A null bar or no match gives 0.
int fPrimeiroControleUsavel(const BarraComandos* vBarra, int vInicio) {
    if (!vBarra) return 0;
    const auto& controles = vBarra->Controls();
    for (std::size_t i = static_cast<std::size_t>(std::max(vInicio, 1) - 1); i < controles.size();
         ++i) {
        const ControleBarra* c = controles[i];
        if (c->isVisible() && c->isEnabled() && c->Tipo() != TipoControle::rotulo) return c->Id();
    }
    return 0;
}

// Every checkable control of the bar is set to whether its id equals vId. An id not on the bar
// leaves all of them unchecked, and duplicate ids are all checked.
void pMarcarSomente(BarraComandos* vBarra, int vId) {
    if (!vBarra) return;
    for (ControleBarra* c : vBarra->Controls())
        if (c->isCheckable()) c->setChecked(c->Id() == vId);
}

}  // namespace vvz::ui
