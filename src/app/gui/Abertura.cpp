/*
 * Builds the frameless splash window. Its shape comes from a mask computed from a picture:
 * fRegiaoDaFigura cuts every pixel of the key colour out of the window. Labels show the program,
 * its version, the current loading step and the maker. A wait line, together with a Pular button,
 * appears while a reply from the site is awaited. definirProcesso starts each step with the wait
 * line hidden and the skip flag reset. After Pular is clicked, mostrarEspera returns false until
 * the next step begins. A left-button drag moves the window.
 */
#include "Abertura.h"

#include "app/Aplicacao.h"
#include "base/Versoes.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <vector>

namespace vvz {

namespace {

// Pixels of exactly this colour lie outside the window's shape.
constexpr QRgb kCorChave = qRgb(255, 255, 0);
constexpr int kLargura = 790;  // 11850 twips
constexpr int kAltura = 421;   // 6315 twips

QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, qreal pontos,
               Qt::Alignment alinhamento) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPointSizeF(pontos);
    l->setFont(fonte);
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    l->setAlignment(alinhamento | Qt::AlignVCenter);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

}  // namespace

QRegion fRegiaoDaFigura(const QImage& figura) {
    // Conversion to RGB32 lets each scan line be read as QRgb values. Rebuilding each pixel with
    // qRgb drops the alpha byte before it is compared with the key colour.
    const QImage img = figura.convertToFormat(QImage::Format_RGB32);
    std::vector<QRect> chave;
    for (int y = 0; y < img.height(); ++y) {
        const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        // Each horizontal run of key-coloured pixels becomes one rectangle, one pixel high. For
        // example, key pixels at x = 3..6 on row y give QRect(3, y, 4, 1).
        for (int x = 0; x < img.width();) {
            if (qRgb(qRed(linha[x]), qGreen(linha[x]), qBlue(linha[x])) != kCorChave) {
                ++x;
                continue;
            }
            const int x1 = x;
            while (x < img.width() &&
                   qRgb(qRed(linha[x]), qGreen(linha[x]), qBlue(linha[x])) == kCorChave)
                ++x;
            chave.emplace_back(x1, y, x - x1, 1);
        }
    }
    QRegion fora;
    // The runs come row by row and left to right, which is the banded order setRects takes.
    if (!chave.empty()) fora.setRects(chave.data(), static_cast<int>(chave.size()));
    // A picture without the key colour gives the full rectangle, and the window keeps its
    // rectangular shape.
    return QRegion(0, 0, img.width(), img.height()).subtracted(fora);
}

Abertura::Abertura(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frm_Abertura"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::Tool);
    setFixedSize(kLargura, kAltura);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(paleta);

    // The designed background is the shape picture; once the window has its shape, the splash
    // picture proper (Picture1) takes its place.
    const QImage forma(QStringLiteral(":/abertura/forma.png"));
    fundo_ = new QLabel(this);
    fundo_->setObjectName(QStringLiteral("fundo"));
    fundo_->setGeometry(0, 0, kLargura, kAltura);
    fundo_->setPixmap(QPixmap::fromImage(forma));
    // The mask is taken from the shape picture before the displayed picture is swapped, and it
    // stays in force after the swap.
    setMask(fRegiaoDaFigura(forma));
    fundo_->setPixmap(QPixmap(QStringLiteral(":/abertura/abertura.png")));

    Programa_ = rotulo(this, "Programa", QStringLiteral("Vuveruzarav"), 14.25, Qt::AlignLeft);
    Programa_->setGeometry(28, 10, 360, 30);
    Versao_ = rotulo(this, "Versao", textoVersaoPrograma(), 14.25, Qt::AlignRight);
    // The label is right-aligned against the same 28-pixel margin: 790 − 28 − 360 = 402.
    Versao_->setGeometry(kLargura - 28 - 360, 44, 360, 30);  // below the tab's step
    lblProcesso_ =
        rotulo(this, "lblProcesso", QStringLiteral("Carregando. Aguarde ..."), 12, Qt::AlignLeft);
    lblProcesso_->setGeometry(28, kAltura - 38, 440, 26);
    lblFabricante_ = rotulo(this, "lblFabricante", QStringLiteral("VANTRIX Zerazediroz Rire."),
                            9.75, Qt::AlignRight);
    lblFabricante_->setGeometry(kLargura - 28 - 300, kAltura - 38, 300, 26);

    // The wait for the site, above the step's text: shown only while it lasts.
    lblEspera_ = rotulo(this, "lblEspera", QString(), 9.75, Qt::AlignLeft);
    lblEspera_->setGeometry(28, kAltura - 64, 440, 24);
    lblEspera_->hide();
    botPular_ = new QPushButton(QStringLiteral("&Pular"), this);
    botPular_->setObjectName(QStringLiteral("botPular"));
    botPular_->setToolTip(
        QStringLiteral("Continua sem as versões do site, como se ele não "
                       "pudesse ser alcançado"));
    botPular_->setCursor(Qt::PointingHandCursor);
    botPular_->adjustSize();
    // The button sits 8 pixels right of the wait line (28 + 440 + 8 = 476) and is centred within
    // that line's 24-pixel height.
    botPular_->move(28 + 440 + 8, kAltura - 64 + (24 - botPular_->height()) / 2);
    botPular_->hide();
    connect(botPular_, &QPushButton::clicked, this, [this] {
        pulado_ = true;
        // Disabling the button prevents a second click. definirProcesso enables it again for the
        // next step.
        botPular_->setEnabled(false);
    });

    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void Abertura::definirProcesso(const QString& texto) {
    lblProcesso_->setText(texto);
    // Each new step clears the previous step's wait line, button and skip flag.
    lblEspera_->hide();
    botPular_->hide();
    botPular_->setEnabled(true);
    pulado_ = false;
    // repaint paints at once, without waiting for the event loop to run.
    repaint();
}

bool Abertura::mostrarEspera(const QString& oQue, int segundos) {
    // After Pular, false tells the caller to stop waiting for the site.
    if (pulado_) return false;
    lblEspera_->setText(
        segundos > 0 ? QStringLiteral("Aguardando a resposta de %1 há %2 s").arg(oQue).arg(segundos)
                     : QStringLiteral("Aguardando a resposta de %1").arg(oQue));
    lblEspera_->show();
    // A site that answers at all does so in a moment: only a silent one is offered to skip.
    if (segundos >= kSegundosAtePular && !botPular_->isVisible()) botPular_->show();
    return true;
}

void Abertura::mousePressEvent(QMouseEvent* evento) {
    if (evento->button() != Qt::LeftButton) return QWidget::mousePressEvent(evento);
    // Moved as if its title bar were dragged; where the window system cannot do that, the
    // window follows the mouse itself.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    arrastando_ = true;
    // The offset between the grab point and the window's corner is kept, so the window does not
    // jump under the mouse.
    arrasto_ = evento->globalPosition().toPoint() - frameGeometry().topLeft();
}

void Abertura::mouseMoveEvent(QMouseEvent* evento) {
    if (arrastando_ && (evento->buttons() & Qt::LeftButton))
        move(evento->globalPosition().toPoint() - arrasto_);
}

void Abertura::mouseReleaseEvent(QMouseEvent* evento) {
    // Any button release ends the manual drag.
    arrastando_ = false;
    QWidget::mouseReleaseEvent(evento);
}

}  // namespace vvz
