#pragma once
// Desktop notification popups: a control array of popups on the hidden container window, each
// 330 × 96 with a caption, a text, a link, an icon and a close button. A new notification
// stacks right above the last one showing; once none shows, popup 0 serves again and the
// others are unloaded.

#include <QHash>
#include <QIcon>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <vector>

class QLabel;

namespace vvz::ui {

class PopupControl;

/// One item of a popup, drawn at its rectangle.
class ItemPopup : public QWidget {
    Q_OBJECT
public:
    ItemPopup(PopupControl* popup, const QRect& retangulo, const QString& caption);

    int Id() const { return id_; }
    void setId(int id) { id_ = id; }
    QString Caption() const { return caption_; }
    /// Drawn as a link (underlined, the pointing hand).
    bool Hyperlink() const { return link_; }
    void setHyperlink(bool link);
    bool Bold() const { return negrito_; }
    void setBold(bool negrito);
    /// The icon id from the popups' store (0: none).
    int Icon() const { return icone_; }
    void setIcon(int icone);
    bool Button() const { return botao_; }
    void setButton(bool botao) { botao_ = botao; }
    void setTextColor(const QColor& cor);
    /// The text wraps within the item (the kit's setting 16).
    void setQuebraLinha(bool quebra);

Q_SIGNALS:
    void clicado();

protected:
    void mouseReleaseEvent(QMouseEvent* evento) override;

private:
    QLabel* rotulo_;
    QString caption_;
    int id_ = 0;
    int icone_ = 0;
    bool link_ = false;
    bool negrito_ = false;
    bool botao_ = false;
};

/// One popup of the array.
class PopupControl : public QWidget {
    Q_OBJECT
public:
    explicit PopupControl(int indice, QWidget* pai = nullptr);

    int Index() const { return indice_; }
    /// 2 while it shows, 0 once closed.
    int State() const { return estado_; }
    void RemoveAllItems();
    ItemPopup* AddItem(int esquerda, int topo, int direita, int base, const QString& caption);
    const std::vector<ItemPopup*>& Items() const { return itens_; }
    /// The item of that id, or nullptr.
    ItemPopup* FindItem(int id) const;

    /// The kit's numeric settings and options, kept as given.
    int Animation = 0, AnimateDelay = 0, ShowDelay = 0, Transparency = 255, AllowMove = 0;
    bool AnimacaoAoFechar = false;
    int VisualTheme = 0;
    QVariant Tag;

    /// The icon collection its items take their pictures from, by icon id (not owned).
    void setIcons(const QHash<int, QIcon>* icones) { icones_ = icones; }
    QIcon icone(int id) const { return icones_ ? icones_->value(id) : QIcon(); }

    /// Where the popup shows (its top left corner on the screen).
    QPoint Position() const { return posicao_; }
    void setPosition(const QPoint& p) { posicao_ = p; }
    void Show();
    void Close();

Q_SIGNALS:
    void ItemClick(ItemPopup* item);
    void StateChanged();

protected:
    void paintEvent(QPaintEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;

private:
    int indice_;
    int estado_ = 0;
    QPoint posicao_;
    std::vector<ItemPopup*> itens_;
    const QHash<int, QIcon>* icones_ = nullptr;
};

/// The state code of a popup that shows.
constexpr int kPopupMostrando = 2;
constexpr int kLarguraAviso = 330;
constexpr int kAlturaAviso = 96;

/// The popups loaded, element 0 first (made, with the container window, on first use).
std::vector<PopupControl*> fPopupsAviso();

/// Shows a notification: above the last popup showing, or in popup 0 when none shows.
PopupControl* pMostrarAviso(const QString& vCaption, const QString& vTexto, int vIcone,
                            const QString& vLink, const QVariant& vTag);
/// Fills one popup: its icons, the items given, style and size.
void pMontarAviso(PopupControl* vPopup, const QString& vCaption, const QString& vTexto, int vIcone,
                  const QString& vLink, const QVariant& vTag);
/// Gives the popup the icons of the popups' store.
void pAtribuirIconesAviso(PopupControl* vPopup);

}  // namespace vvz::ui
