/*
 * Shows stacked notification popups. A list of guarded pointers holds the loaded PopupControl
 * windows, and element 0 is recreated whenever it is missing. pMostrarAviso takes the slot after
 * the last popup still showing, refills it through pMontarAviso and places it above that one. A
 * hidden popup returns to state 0, which frees its slot. When none is showing, every element but 0
 * is dropped. Each popup's ItemPopup children turn left clicks into ItemClick, and a click on the
 * close or link item hides the popup.
 */
#include "Avisos.h"

#include "BarraCadastro.h"
#include "ui/MenuFormulario.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace vvz::ui {

namespace {

// The kit's settings that a notification gets before it is filled.
constexpr int kAnimacao = 1;
constexpr int kAtrasoAnimacao = 256;
constexpr int kAtrasoExibicao = 0;
constexpr int kTransparencia = 255;
constexpr int kPermitirMover = 1;
constexpr int kEstiloAviso = 6;
/// The side of an icon item whose rectangle gives only its corner.
constexpr int kLadoIconeAviso = 32;

// A function-local static, so it exists on first use; each QPointer turns null when its popup is
// deleted, which popupsCarregados and pMostrarAviso test before use.
std::vector<QPointer<PopupControl>>& arranjo() {
    static std::vector<QPointer<PopupControl>> popups;
    return popups;
}

/// Loads element vIndice of the array on the container window. A click on an item with id 1
/// (close) or 2 (link) closes its popup.
PopupControl* carregarPopup(int vIndice) {
    auto* p = new PopupControl(vIndice, frm_Deposito_Menu());
    // The connection's context is p itself, so it ends with the popup; Close only hides, so the
    // popup stays loaded and its slot can be reused.
    QObject::connect(p, &PopupControl::ItemClick, p, [p](ItemPopup* item) {
        if (item->Id() == kItemFecharAviso || item->Id() == kItemLinkAviso) p->Close();
    });
    return p;
}

std::vector<QPointer<PopupControl>>& popupsCarregados() {
    auto& a = arranjo();
    // Element 0 exists from the start, as one placed on the window at design time.
    if (a.empty() || !a.front()) {
        // A null front means popup 0 was deleted; clearing drops the later entries from the list
        // (their widgets are not deleted here), so element i is again the popup of index i.
        a.clear();
        a.push_back(carregarPopup(0));
    }
    return a;
}

QRect areaDaTela() {
    const QScreen* tela = QGuiApplication::primaryScreen();
    return tela ? tela->availableGeometry() : QRect(0, 0, 800, 600);
}

/// Popup 0's place: the bottom right corner of the screen's free area.
QPoint posicaoInicial(const QRect& area) {
    // right() and bottom() are inclusive, hence the +1: for an area from 0,0 to 1919,1039 the top
    // left is (1920 - kLarguraAviso, 1040 - kAlturaAviso).
    return {area.right() + 1 - kLarguraAviso, area.bottom() + 1 - kAlturaAviso};
}

/// Right above the previous popup; when that would leave the screen, at the bottom of a new
/// column to its left (back at the right edge when no column is left).
QPoint posicaoAcima(const PopupControl* anterior, const QRect& area) {
    QPoint p(anterior->Position().x(), anterior->Position().y() - anterior->height());
    // Example: a previous popup at y 700 and 100 high gives y 600; above area.top(), the popup
    // instead starts a column one kLarguraAviso to the left, at the bottom.
    if (p.y() >= area.top()) return p;
    p = QPoint(anterior->Position().x() - kLarguraAviso, posicaoInicial(area).y());
    if (p.x() < area.left()) p.setX(posicaoInicial(area).x());
    return p;
}

}  // namespace

// ---- ItemPopup -------------------------------------------------------------------------------

ItemPopup::ItemPopup(PopupControl* popup, const QRect& retangulo, const QString& caption)
    : QWidget(popup), rotulo_(new QLabel(caption, this)), caption_(caption) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rotulo_);
    rotulo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps a caption from being read as markup; the label also lets mouse events
    // through, so the item itself gets the release and can emit clicado.
    rotulo_->setTextFormat(Qt::PlainText);
    rotulo_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(retangulo);
}

void ItemPopup::setHyperlink(bool link) {
    link_ = link;
    QFont f = rotulo_->font();
    f.setUnderline(link);
    rotulo_->setFont(f);
    setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ItemPopup::setBold(bool negrito) {
    negrito_ = negrito;
    QFont f = rotulo_->font();
    f.setBold(negrito);
    rotulo_->setFont(f);
}

void ItemPopup::setIcon(int icone) {
    icone_ = icone;
    auto* popup = static_cast<PopupControl*>(parentWidget());
    const QIcon i = popup->icone(icone);
    if (i.isNull()) return;
    // An icon id the store lacks leaves the item as it was. A zero-size item, such as
    // pMontarAviso's icon item from (12,20) to (12,27), which is 0 wide, becomes 32 square before
    // the pixmap is taken at that size.
    if (width() == 0 || height() == 0) resize(kLadoIconeAviso, kLadoIconeAviso);
    rotulo_->setPixmap(i.pixmap(size()));
}

void ItemPopup::setTextColor(const QColor& cor) {
    QPalette p = rotulo_->palette();
    p.setColor(QPalette::WindowText, cor);
    rotulo_->setPalette(p);
}

void ItemPopup::setQuebraLinha(bool quebra) {
    rotulo_->setWordWrap(quebra);
}

void ItemPopup::mouseReleaseEvent(QMouseEvent* evento) {
    // Only a left-button release that is still inside the item counts, so dragging off the item
    // cancels the click.
    if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint()))
        Q_EMIT clicado();
    QWidget::mouseReleaseEvent(evento);
}

// ---- PopupControl ----------------------------------------------------------------------------

PopupControl::PopupControl(int indice, QWidget* pai)
    : QWidget(pai, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus),
      indice_(indice) {
    setObjectName(QStringLiteral("PopupControl"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kLarguraAviso, kAlturaAviso);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, QColor(0x1f, 0x2d, 0x3d));
    setPalette(p);
    setAutoFillBackground(true);
}

void PopupControl::RemoveAllItems() {
    // Deleted later, so an item whose signal is being delivered stays valid until control returns
    // to the event loop.
    for (ItemPopup* i : itens_) i->deleteLater();
    itens_.clear();
}

ItemPopup* PopupControl::AddItem(int esquerda, int topo, int direita, int base,
                                 const QString& caption) {
    // The rectangle is given by its edges: AddItem(55, 16, 200, 40) makes an item at (55,16) that
    // is 145 by 24.
    auto* item =
        new ItemPopup(this, QRect(esquerda, topo, direita - esquerda, base - topo), caption);
    item->setObjectName(QStringLiteral("ItemPopup_%1").arg(itens_.size()));
    connect(item, &ItemPopup::clicado, this, [this, item] { Q_EMIT ItemClick(item); });
    itens_.push_back(item);
    if (isVisible()) item->show();
    return item;
}

ItemPopup* PopupControl::FindItem(int id) const {
    for (ItemPopup* i : itens_)
        if (i->Id() == id) return i;
    return nullptr;
}

void PopupControl::Show() {
    move(posicao_);
    show();
    estado_ = kPopupMostrando;
    Q_EMIT StateChanged();
}

void PopupControl::Close() {
    hide();
}

void PopupControl::hideEvent(QHideEvent* evento) {
    QWidget::hideEvent(evento);
    // Any hide, by Close or otherwise, returns the state to 0 once, which lets pMostrarAviso reuse
    // this slot; hiding an idle popup emits nothing.
    if (estado_ == 0) return;
    estado_ = 0;
    Q_EMIT StateChanged();
}

void PopupControl::paintEvent(QPaintEvent* evento) {
    QWidget::paintEvent(evento);
    QPainter pintor(this);
    pintor.setPen(QColor(0xa6, 0xa6, 0xa6));
    pintor.drawRect(rect().adjusted(0, 0, -1, -1));
    pintor.fillRect(QRect(1, 1, width() - 2, 3), QColor(0x2b, 0x79, 0xd0));
}

// ---- The notifications -----------------------------------------------------------------------

std::vector<PopupControl*> fPopupsAviso() {
    std::vector<PopupControl*> r;
    for (const QPointer<PopupControl>& p : popupsCarregados())
        if (p) r.push_back(p);
    return r;
}

void pAtribuirIconesAviso(PopupControl* vPopup) {
    if (!vPopup) return;
    const auto* store =
        frm_Deposito_Menu()->findChild<ImageManager*>(QStringLiteral("ImageManagerPopup"));
    // The store is looked up by object name under frm_Deposito_Menu() on each call; when it is
    // missing, null is passed.
    vPopup->setIcons(store ? &store->Icons() : nullptr);
}

void pMontarAviso(PopupControl* vPopup, const QString& vCaption, const QString& vTexto, int vIcone,
                  const QString& vLink, const QVariant& vTag) {
    if (!vPopup) return;
    pAtribuirIconesAviso(vPopup);
    // Caption, text and link are each optional; only the link gets an id, kItemLinkAviso, and only
    // then is vTag stored on the popup.
    if (!vCaption.isEmpty()) {
        ItemPopup* i = vPopup->AddItem(55, 16, 200, 40, vCaption);
        i->setBold(true);
        i->setHyperlink(false);
    }
    if (!vTexto.isEmpty()) {
        ItemPopup* i = vPopup->AddItem(55, 36, 310, 63, vTexto);
        i->setHyperlink(false);
        i->setQuebraLinha(true);
    }
    if (!vLink.isEmpty()) {
        ItemPopup* i = vPopup->AddItem(55, 70, 310, 95, vLink);
        i->setHyperlink(true);
        i->setTextColor(QColor(0, 0, 255));
        i->setId(kItemLinkAviso);
        vPopup->Tag = vTag;
    }
    vPopup->AddItem(12, 20, 12, 27, {})->setIcon(vIcone);
    ItemPopup* fechar = vPopup->AddItem(310, 11, 326, 27, {});
    fechar->setIcon(kIconeFecharAviso);
    fechar->setButton(true);
    fechar->setId(kItemFecharAviso);
    fechar->setCursor(Qt::PointingHandCursor);
    vPopup->VisualTheme = kEstiloAviso;
    vPopup->setFixedSize(kLarguraAviso, kAlturaAviso);
}

PopupControl* pMostrarAviso(const QString& vCaption, const QString& vTexto, int vIcone,
                            const QString& vLink, const QVariant& vTag) {
    auto& popups = popupsCarregados();
    int mostrando = -1;
    // Searches from the end for the last popup still showing; the new one goes in the slot right
    // after it, so closed slots below it are not reused while a later one shows.
    for (int i = static_cast<int>(popups.size()) - 1; i >= 0; --i) {
        const PopupControl* p = popups[static_cast<std::size_t>(i)];
        if (p && p->State() == kPopupMostrando) {
            mostrando = i;
            break;
        }
    }
    if (mostrando < 0) {
        // Later: a popup may be unloaded from inside its own click.
        for (std::size_t i = 1; i < popups.size(); ++i)
            if (popups[i]) popups[i]->deleteLater();
        // Only element 0 stays, so the next notification goes back to the bottom right corner.
        popups.resize(1);
    } else if (mostrando + 1 >= static_cast<int>(popups.size())) {
        popups.push_back(carregarPopup(mostrando + 1));
    }
    QPointer<PopupControl>& escolhido = popups[static_cast<std::size_t>(mostrando + 1)];
    if (!escolhido) escolhido = carregarPopup(mostrando + 1);
    PopupControl* p = escolhido;

    p->RemoveAllItems();
    p->Animation = kAnimacao;
    p->AnimateDelay = kAtrasoAnimacao;
    p->ShowDelay = kAtrasoExibicao;
    p->Transparency = kTransparencia;
    p->AllowMove = kPermitirMover;
    p->AnimacaoAoFechar = true;
    pMontarAviso(p, vCaption, vTexto, vIcone, vLink, vTag);

    const QRect area = areaDaTela();
    // Index 0 always goes to the corner; any later popup goes above element mostrando, the one
    // still showing.
    p->setPosition(p->Index() == 0
                       ? posicaoInicial(area)
                       : posicaoAcima(popups[static_cast<std::size_t>(mostrando)], area));
    p->Show();
    return p;
}

}  // namespace vvz::ui
