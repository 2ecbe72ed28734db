#pragma once
// The standard treatment every window gets when it loads: the current theme's backgrounds,
// transparent labels, themed buttons, group boxes and tabs, flat trees, and (on request) fields
// that turn light yellow when the operator edits them.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace vvz::ui {

/// Treats the window (or, without a window, the given widget's children) by the rules of each
/// kind of control.
void pPadronizarFormulario(QWidget* vLista, bool vNaoTrocarFundoForm, bool vNaoAlterarGrids,
                           bool vSemJanela, bool vNaoMudarFontSize);

/// One per window, held for the window's lifetime.
class Objetos_Inicializar : public QObject {
    Q_OBJECT
public:
    explicit Objetos_Inicializar(QObject* pai = nullptr);
    ~Objetos_Inicializar() override;
    void Inicializar(QWidget* vListaDeControls, bool vMostrarEditaveis = false,
                     bool vSemJanela = false, bool vNaoAlterarGrids = false,
                     bool vNaoTrocarFundoForm = false, bool vNaoMudarFontSize = false);
};

}  // namespace vvz::ui
