/*
 * Draws and lays out the download control around the core DownloadsWEB it owns. Each `alterado`
 * from the core runs pAtualizar, which copies the progress text into the centred label and
 * repaints. paintEvent fills BackColor, then a CorBarra bar as wide as the core's fraction, and
 * lets the QFrame draw its border last. The border is either the frame's sunken panel (style 1) or
 * four one-pixel child lines in CorBorda, placed again on every resize. Mouse events become button
 * and shift bit masks passed on as signals, and Click is derived from the release.
 */
#include "ControleDownloadsWEB.h"

#include "ui/gui/AplicarTema.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <cmath>

namespace vvz {

namespace {

// The frame lines and the label's lift are given in twips; 15 twips make a pixel at 96 dpi.
constexpr int kLinhaPx = 1;
constexpr int kRecuoRotuloPx = 2;  // 30 twips

const QString kBackColor = QStringLiteral("BackColor");
const QString kCorBarra = QStringLiteral("CorBarra");
const QString kCorBorda = QStringLiteral("CorBorda");
const QString kEnabled = QStringLiteral("Enabled");
const QString kFont = QStringLiteral("Font");
const QString kBorderStyle = QStringLiteral("BorderStyle");

// Button mask: left 1, right 2, middle 4; left and middle held together give 5. Press and release
// pass the one button, move passes all held ones.
short botaoVb(Qt::MouseButtons botoes) {
    short b = 0;
    if (botoes & Qt::LeftButton) b |= 1;
    if (botoes & Qt::RightButton) b |= 2;
    if (botoes & Qt::MiddleButton) b |= 4;
    return b;
}

// Shift 1, Control 2, Alt 4; Control with Shift gives 3.
short teclasVb(Qt::KeyboardModifiers teclas) {
    short s = 0;
    if (teclas & Qt::ShiftModifier) s |= 1;
    if (teclas & Qt::ControlModifier) s |= 2;
    if (teclas & Qt::AltModifier) s |= 4;
    return s;
}

}  // namespace

ControleDownloadsWEB::ControleDownloadsWEB(Interacao& interacao, QWidget* pai)
    : QFrame(pai), controle_(new DownloadsWEB(interacao, this)) {
    lblPercentual_ = new QLabel(this);
    lblPercentual_->setObjectName(QStringLiteral("lblPercentual"));
    lblPercentual_->setAlignment(Qt::AlignCenter);
    lblPercentual_->setAttribute(Qt::WA_TranslucentBackground);
    lblPercentual_->setAutoFillBackground(false);
    // The clicks on the text are the control's.
    lblPercentual_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The four lines of the control's own frame: hidden under style 1, and passing clicks through
    // to the control.
    for (int i = 0; i < 4; ++i) {
        auto* linha = new QWidget(this);
        linha->setObjectName(QStringLiteral("Line%1").arg(i + 1));
        linha->setAutoFillBackground(true);
        linha->setAttribute(Qt::WA_TransparentForMouseEvents);
        linhas_[static_cast<std::size_t>(i)] = linha;
    }
    // Sets the frame and places the label and lines before the first show.
    setBorderStyle(1);
    connect(controle_, &DownloadsWEB::alterado, this, &ControleDownloadsWEB::pAtualizar);
    // The label shows the core's text from the start, before any `alterado`.
    pAtualizar();
}

QColor ControleDownloadsWEB::cor(std::uint32_t valor) const {
    // The colours are kept as the suite keeps them: one reading of them for every window.
    return ui::fCorQt(static_cast<ui::Cor>(valor));
}

void ControleDownloadsWEB::setBackColor(std::uint32_t v) {
    backColor_ = v;
    update();
}

void ControleDownloadsWEB::setCorBarra(std::uint32_t v) {
    corBarra_ = v;
    update();
}

void ControleDownloadsWEB::setCorBorda(std::uint32_t v) {
    corBorda_ = v;
    pPosicionarBorda();
}

void ControleDownloadsWEB::setBorderStyle(short v) {
    borderStyle_ = v;
    if (v == 1) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    pPosicionarRotulo();
    pPosicionarBorda();
    update();
}

QMap<QString, QVariant> ControleDownloadsWEB::propriedades() const {
    QMap<QString, QVariant> p = controle_->propriedades();
    p.insert(kBackColor, static_cast<qlonglong>(backColor_));
    p.insert(kCorBarra, static_cast<qlonglong>(corBarra_));
    p.insert(kCorBorda, static_cast<qlonglong>(corBorda_));
    p.insert(kEnabled, isEnabled());
    p.insert(kFont, font());
    p.insert(kBorderStyle, static_cast<int>(borderStyle_));
    return p;
}

void ControleDownloadsWEB::lerPropriedades(const QMap<QString, QVariant>& valores) {
    controle_->lerPropriedades(valores);
    // Colours are stored as qlonglong; a missing key gives the default. The cast back to 32 bits
    // keeps the high bit of a system colour such as 0x8000000F.
    const auto cor = [&](const QString& nome, std::uint32_t padrao) {
        return static_cast<std::uint32_t>(
            valores.value(nome, static_cast<qlonglong>(padrao)).toLongLong());
    };
    backColor_ = cor(kBackColor, 0x8000000F);
    corBarra_ = cor(kCorBarra, 0x800000);
    corBorda_ = cor(kCorBorda, 8421504);
    setEnabled(valores.value(kEnabled, true).toBool());
    // Without a stored font the control takes the containing window's.
    setFont(valores.contains(kFont) ? valores.value(kFont).value<QFont>() : QFont());
    // Comes last so the frame, label and lines are placed and coloured with the values just read.
    setBorderStyle(static_cast<short>(valores.value(kBorderStyle, 1).toInt()));
}

void ControleDownloadsWEB::pAtualizar() {
    lblPercentual_->setText(controle_->textoProgresso());
    update();
}

void ControleDownloadsWEB::pPosicionarRotulo() {
    const int altura = lblPercentual_->sizeHint().height();
    // Centred vertically: a height of 25 and a label of 13 give 6, lifted to 4 under the system
    // border.
    int topo = (height() - altura) / 2;
    if (borderStyle_ == 1) topo -= kRecuoRotuloPx;
    lblPercentual_->setGeometry(0, topo, width(), altura);
}

void ControleDownloadsWEB::pPosicionarBorda() {
    // The lines' colour is set again on every call, so setCorBorda shows at once.
    const bool propria = borderStyle_ != 1;
    const int w = width();
    const int h = height();
    // Left, top, right, bottom.
    const QRect lugares[4] = {QRect(0, 0, kLinhaPx, h), QRect(0, 0, w, kLinhaPx),
                              QRect(w - kLinhaPx, 0, kLinhaPx, h),
                              QRect(0, h - kLinhaPx, w, kLinhaPx)};
    for (std::size_t i = 0; i < linhas_.size(); ++i) {
        QWidget* linha = linhas_[i];
        QPalette p = linha->palette();
        p.setColor(QPalette::Window, cor(corBorda_));
        linha->setPalette(p);
        linha->setGeometry(lugares[i]);
        linha->setVisible(propria);
    }
}

void ControleDownloadsWEB::paintEvent(QPaintEvent* e) {
    {
        QPainter pintor(this);
        pintor.fillRect(rect(), cor(backColor_));
        const float fracao = controle_->Fracao();
        // A zero fraction, or a hidden bar, leaves only the background.
        if (fracao > 0 && controle_->MostrarBarraProgresso()) {
            const double largura = static_cast<double>(width()) * static_cast<double>(fracao);
            // A width of 200 at fraction 0.35 fills 70 pixels; a fraction above 1 is cut to the
            // full width.
            pintor.fillRect(QRectF(0, 0, std::min(largura, static_cast<double>(width())), height()),
                            cor(corBarra_));
        }
    }
    QFrame::paintEvent(e);
}

void ControleDownloadsWEB::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    // The label's centre and the lines' edges follow the new size.
    pPosicionarRotulo();
    pPosicionarBorda();
}

void ControleDownloadsWEB::changeEvent(QEvent* e) {
    QFrame::changeEvent(e);
    // The label's height follows the font, and with it its place.
    if (e->type() == QEvent::FontChange) pPosicionarRotulo();
}

void ControleDownloadsWEB::mousePressEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    Q_EMIT MouseDown(botaoVb(e->button()), teclasVb(e->modifiers()), static_cast<float>(p.x()),
                     static_cast<float>(p.y()));
}

void ControleDownloadsWEB::mouseMoveEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    Q_EMIT MouseMove(botaoVb(e->buttons()), teclasVb(e->modifiers()), static_cast<float>(p.x()),
                     static_cast<float>(p.y()));
}

void ControleDownloadsWEB::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    Q_EMIT MouseUp(botaoVb(e->button()), teclasVb(e->modifiers()), static_cast<float>(p.x()),
                   static_cast<float>(p.y()));
    // The release that ends a double click is not a click of its own.
    if (depoisDeDuplo_) {
        depoisDeDuplo_ = false;
        return;
    }
    // A release outside the control, after a drag away, is no click.
    if (rect().contains(p.toPoint())) Q_EMIT Click();
}

void ControleDownloadsWEB::mouseDoubleClickEvent(QMouseEvent*) {
    // Marks the coming release so that it emits no Click of its own.
    depoisDeDuplo_ = true;
    Q_EMIT DblClick();
}

}  // namespace vvz
