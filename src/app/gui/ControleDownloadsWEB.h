#pragma once
// The download control as the window shows it: the bar painted in CorBarra over BackColor, the
// centred progress text in lblPercentual, the system border or its own one-pixel frame, and
// the mouse passed on. The downloading itself is the core control it holds.

#include "net/DownloadsWEB.h"

#include <QColor>
#include <QFrame>
#include <QMap>
#include <QVariant>
#include <array>

class QLabel;

namespace vvz {

class ControleDownloadsWEB : public QFrame {
    Q_OBJECT
public:
    explicit ControleDownloadsWEB(Interacao& interacao, QWidget* pai = nullptr);

    DownloadsWEB& controle() { return *controle_; }
    const DownloadsWEB& controle() const { return *controle_; }

    // Colours as long integers: blue in the high byte, red in the low one; a value with the
    // high bit set names a system colour (&H8000000F is the button face).
    std::uint32_t BackColor() const { return backColor_; }
    void setBackColor(std::uint32_t v);
    std::uint32_t CorBarra() const { return corBarra_; }
    void setCorBarra(std::uint32_t v);
    std::uint32_t CorBorda() const { return corBorda_; }
    void setCorBorda(std::uint32_t v);
    /// 1: the system's single border; 0: the control's own one-pixel frame in CorBorda.
    short BorderStyle() const { return borderStyle_; }
    void setBorderStyle(short v);
    // Enabled and Font are the widget's own (setEnabled, setFont).
    void Refresh() { update(); }

    /// The core's settings and the widget's, by their stored names.
    QMap<QString, QVariant> propriedades() const;
    /// A missing Font keeps the containing window's font.
    void lerPropriedades(const QMap<QString, QVariant>& valores);

    /// The colour of a long colour value (system colours from the palette).
    QColor cor(std::uint32_t valor) const;

Q_SIGNALS:
    void Click();
    void DblClick();
    void MouseDown(short Button, short Shift, float X, float Y);
    void MouseMove(short Button, short Shift, float X, float Y);
    void MouseUp(short Button, short Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void pAtualizar();
    void pPosicionarRotulo();
    void pPosicionarBorda();

    DownloadsWEB* controle_;
    QLabel* lblPercentual_;
    std::array<QWidget*, 4> linhas_{};
    std::uint32_t backColor_ = 0x8000000F;
    std::uint32_t corBarra_ = 0x800000;
    std::uint32_t corBorda_ = 8421504;
    short borderStyle_ = 1;
    bool depoisDeDuplo_ = false;
};

}  // namespace vvz
