#pragma once
// The standard treatment every window gets when it loads: the current theme's backgrounds,
// transparent labels, themed buttons, group boxes and tabs, flat trees, and (on request) fields
// that turn light yellow when the operator edits them.

#include "ui/Temas.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace vvz::ui {

/// What the standard treatment leaves alone, by the names of its parameters; designated
/// initializers name what a call changes (`{.naoAlterarGrids = true}`).
struct OpcoesPadronizacao {
    bool naoTrocarFundoForm = false;
    bool naoAlterarGrids = false;
    bool semJanela = false;
    bool naoMudarFontSize = false;
};

/// Treats the window (or, without a window, the given widget's children) by the rules of each
/// kind of control.
void pPadronizarFormulario(QWidget* vLista, const OpcoesPadronizacao& vOpcoes = {});
/// The same with the options in the order the suite's callers pass them.
void pPadronizarFormulario(QWidget* vLista, bool vNaoTrocarFundoForm, bool vNaoAlterarGrids,
                           bool vSemJanela, bool vNaoMudarFontSize);

/// Hands a secondary window to the main window's command bars for the themed frame, when it has
/// a frame and a title bar and vSemJanela is false. The window manager draws every frame on
/// this platform, so the hand-over is recorded (property "MolduraTema") and the frame stays the
/// system's.
void pAplicarMolduraJanela(QWidget* vJanela, bool vSemJanela);

/// The controls of a window or of a container, in the window's order: the widgets the program
/// placed, not the inner parts of Qt's composite widgets (a spin box's line edit, a view's
/// scroll bars).
std::vector<QWidget*> fControles(QWidget* vLista);

/// A control's background as the suite's rules read and write it: the field colour of edit
/// controls, the filled background of the others.
QColor fCorFundoControle(const QWidget* controle);
void pDefinirCorFundoControle(QWidget* controle, const QColor& cor);

/// The readable stand-in for the suite's indentation of one millimetre, which leaves no room
/// for a tree's expand box or its lines: the box of 9 pixels with a margin each side.
constexpr int kRecuoArvore = 13;

/// The small control a window assigns a text to when it wants every highlighted field reset.
class Change : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
public:
    explicit Change(QWidget* pai = nullptr);
    QString Caption() const { return caption_; }
    /// Raises eventoChange on every assignment, the same text included.
    void setCaption(const QString& texto);

Q_SIGNALS:
    /// The control's Change event.
    void eventoChange();

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QString caption_;
};

/// One per wrapped control: highlights the field when the operator edits it, and resets the
/// highlights of the whole window when the wrapped control is a Change.
class Objetos_Controle : public QObject {
    Q_OBJECT
public:
    explicit Objetos_Controle(QObject* pai = nullptr);
    void Inicializar(QWidget* controle);

    // At most one is set, the first kind the control matches.
    QPointer<QComboBox> cComboBox;
    QPointer<QWidget> cTextBox;  ///< a QLineEdit, QPlainTextEdit or QTextEdit
    QPointer<QDoubleSpinBox> cSidbEdit;
    QPointer<QDateTimeEdit> cSidtEdit;
    QPointer<QSpinBox> cSilgEdit;
    QPointer<QPushButton> cCommandButton;
    QPointer<QCheckBox> cCheckBox;
    QPointer<Change> cChange;
    QPointer<QTabWidget> cTabControl;
    QPointer<QProgressBar> cXProgressBar;

    void cChange_Change();

private:
    /// A field whose background is not the button face turns light yellow.
    void realcarCampo(QWidget* campo);

    QPointer<QWidget> janela_;
};

/// How Objetos_Inicializar prepares a window, by the names of its parameters; the standard
/// treatment's own options are those of pPadronizarFormulario
/// (`{.mostrarEditaveis = true, .padronizacao = {.semJanela = true}}`).
struct OpcoesInicializacao {
    /// Every control but the labels is wrapped, so that editing it highlights the field.
    bool mostrarEditaveis = false;
    OpcoesPadronizacao padronizacao{};
};

/// One per window, held for the window's lifetime.
class Objetos_Inicializar : public QObject {
    Q_OBJECT
public:
    explicit Objetos_Inicializar(QObject* pai = nullptr);
    ~Objetos_Inicializar() override;
    void Inicializar(QWidget* vListaDeControls, const OpcoesInicializacao& vOpcoes = {});
    /// The same with the options in the order the suite's callers pass them.
    void Inicializar(QWidget* vListaDeControls, bool vMostrarEditaveis, bool vSemJanela = false,
                     bool vNaoAlterarGrids = false, bool vNaoTrocarFundoForm = false,
                     bool vNaoMudarFontSize = false);

    QWidget* janela() const { return janela_; }
    /// The window's frame named "SELECAO" (any case), if any.
    QWidget* selecao() const { return selecao_; }
    const std::vector<std::unique_ptr<Objetos_Controle>>& controles() const { return controles_; }

private:
    QPointer<QWidget> janela_;
    QPointer<QWidget> selecao_;
    std::vector<std::unique_ptr<Objetos_Controle>> controles_;
};

}  // namespace vvz::ui
