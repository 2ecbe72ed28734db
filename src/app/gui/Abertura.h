#pragma once
// The splash window frm_Abertura: shaped by its two-colour picture, draggable, showing the
// program, its version and the step of start-up under way.

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vvz {

/// The picture's rectangle minus every pixel of the key colour yellow (255, 255, 0): each
/// maximal run of key pixels from x1 up to (not including) x2 on row y is taken out as the
/// rectangle x1,y to x2,y+1.
QRegion fRegiaoDaFigura(const QImage& figura);

class Abertura : public QWidget {
    Q_OBJECT
public:
    explicit Abertura(QWidget* parent = nullptr);

    /// Shows the text of the step under way and repaints at once (the thread stays busy); a
    /// wait of the step before is over.
    void definirProcesso(const QString& texto);

    /// A wait for an answer from oQue (the site), told when it starts and at each whole second:
    /// shows what is awaited and for how long, and from kSegundosAtePular on offers "Pular".
    /// False once the operator chose to skip it.
    bool mostrarEspera(const QString& oQue, int segundos);
    /// How long a silent site is waited for before it may be skipped.
    static constexpr int kSegundosAtePular = 3;

protected:
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;

private:
    QLabel* fundo_;
    QLabel* Programa_;
    QLabel* Versao_;
    QLabel* lblProcesso_;
    QLabel* lblFabricante_;
    QLabel* lblEspera_;
    QPushButton* botPular_;
    bool pulado_ = false;
    QPoint arrasto_;
    bool arrastando_ = false;
};

}  // namespace vvz
