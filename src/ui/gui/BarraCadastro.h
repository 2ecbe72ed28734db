#pragma once
// The record toolbar of the suite's record forms and the command-bar pieces it is made of: a
// window's command-bar component, its bars and their controls, the shared icon store and the
// builders that add controls. The form acts on the id of the control the operator executed.

#include "ui/ComandosCadastro.h"
#include "ui/MenuFormulario.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QToolBar>
#include <QWidget>
#include <QWidgetAction>
#include <vector>

class QMenu;
class QVBoxLayout;

namespace vvz::ui {

/// The kinds of control a bar holds, numbered as the suite's kit numbers them.
enum class TipoControle : int {
    botao = 1,
    popup = 2,
    splitPopup = 4,
    combo = 5,
    edit = 6,
    personalizado = 7,  ///< a control that draws itself (colour selector, markup label)
    rotulo = 8,
    marcavel = 9,
    opcao = 11,
};

class BarraComandos;

/// One control of a bar. On a toolbar, buttons, check items and popups are tool buttons that
/// keep the caption's mnemonic (Alt + the marked letter executes them); in a popup's bar they
/// are menu items.
class ControleBarra : public QWidgetAction {
    Q_OBJECT
public:
    ControleBarra(TipoControle tipo, int id, const QString& caption, QObject* pai);

    int Id() const { return id_; }
    TipoControle Tipo() const { return tipo_; }
    /// The first control of a group: the bar draws a separator before it.
    bool BeginGroup() const { return beginGroup_; }
    /// The second text of a popup's button; the text of an edit box.
    QString DescriptionText() const { return descricao_; }
    void setDescriptionText(const QString& texto) { descricao_ = texto; }
    /// The bar of a popup control (nullptr for the other kinds).
    BarraComandos* CommandBar() const { return barraPopup_; }

protected:
    QWidget* createWidget(QWidget* pai) override;

private:
    friend class BarraComandos;
    int id_;
    TipoControle tipo_;
    bool beginGroup_ = false;
    QString descricao_;
    QPointer<BarraComandos> barraPopup_;
};

/// A bar of controls: a toolbar of the component, or the bar of a popup control (then shown as
/// the popup's menu).
class BarraComandos : public QToolBar {
    Q_OBJECT
public:
    explicit BarraComandos(const QString& nome, QWidget* pai = nullptr);

    /// Adds a control at the end; begins group draws a separator before it.
    ControleBarra* adicionar(TipoControle tipo, int id, const QString& caption, bool beginGroup);
    /// Adds a control of a kind of its own (made with this bar as its parent) at the end.
    ControleBarra* adicionar(ControleBarra* controle, bool beginGroup);
    const std::vector<ControleBarra*>& Controls() const { return controles_; }
    /// The first control of this id, or nullptr.
    ControleBarra* FindControl(int id) const;
    /// The menu that shows this bar when it is a popup's bar.
    QMenu* menu() const { return menu_; }

Q_SIGNALS:
    /// A control of this bar or of one of its popups was executed.
    void executado(ControleBarra* controle);

private:
    friend class ControleBarra;
    std::vector<ControleBarra*> controles_;
    QMenu* menu_ = nullptr;
};

/// How the component shows its tooltips.
struct DicasBarras {
    int estilo = 0;
    bool tituloEDescricao = false;
    int icone = 0;
    int margem = 0;
    int larguraMaxima = 0;
    bool opcaoExtra = false;
};

/// A window's command-bar component: its active menu bar (the first bar, hidden on record
/// forms) and its toolbars, stacked at the top of the window.
class CommandBars : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int VisualTheme READ VisualTheme WRITE setVisualTheme)
public:
    explicit CommandBars(QWidget* pai = nullptr);

    /// The bars, 1-based as the kit counts them: 1 is the active menu bar.
    int Count() const { return static_cast<int>(barras_.size()); }
    BarraComandos* Item(int indice) const;
    BarraComandos* ActiveMenuBar() const { return barras_.front(); }
    /// Adds a toolbar at the top.
    BarraComandos* Add(const QString& nome);
    /// The first control of this id in any bar, or nullptr.
    ControleBarra* FindControl(int id) const;

    int VisualTheme() const { return temaVisual_; }
    void setVisualTheme(int tema);
    /// The icon collection the controls take their pictures from, by control id. Not owned: the
    /// shared store is given to every component.
    void setIcons(const QHash<int, QIcon>* icones);
    const QHash<int, QIcon>* Icons() const { return icones_; }
    void setDicas(const DicasBarras& dicas);
    const DicasBarras& Dicas() const { return dicas_; }
    /// The kit option that the record toolbar switches off (customising the bars).
    bool personalizavel = true;

    /// The icon of an id from the collection given; null when there is none.
    QIcon icone(int id) const;

Q_SIGNALS:
    /// The component's execute event: the control the operator (or the form's code) executed.
    void Execute(ControleBarra* controle);

private:
    void aplicarFolha();

    QVBoxLayout* layout_;
    std::vector<BarraComandos*> barras_;
    int temaVisual_ = 0;
    const QHash<int, QIcon>* icones_ = nullptr;
    DicasBarras dicas_;
};

/// An image manager: one icon per control id.
class ImageManager : public QObject {
    Q_OBJECT
public:
    explicit ImageManager(QObject* pai = nullptr) : QObject(pai) {}
    const QHash<int, QIcon>& Icons() const { return icones_; }
    void adicionar(int id, const QIcon& icone) { icones_.insert(id, icone); }

private:
    QHash<int, QIcon> icones_;
};

/// The hidden container window of the shared icon stores, made on first use and never shown;
/// its image managers are children named "ImageManager" and "ImageManagerPopup".
QWidget* frm_Deposito_Menu();
/// The store of the record toolbars' icons, by command id.
ImageManager* fImageManager();

// ---- The record toolbar ----------------------------------------------------------------------

/// Prepares the component (tooltips, the main window's theme, the shared icons, the menu bar
/// hidden) and adds the empty "Standard" toolbar; vMostrarTexto shows the captions beside the
/// icons.
void pCriarBarraCadastro(CommandBars* vBarras, bool vMostrarTexto);
/// Gives the component the visual theme of the main window's command bars, and the suite font
/// when it is in use.
void pCopiarTemaBarra(CommandBars* vBarras);
/// Gives the component the shared icon store itself, not a copy.
void pAtribuirIcones(CommandBars* vBarras);

// ---- Builders ---------------------------------------------------------------------------------

/// The flags of a control the builders add, by the names of their parameters; designated
/// initializers name what a call changes (`{.iniciaGrupo = true}`). A builder reads only the
/// flags its kind of control has.
struct OpcoesControle {
    bool habilitado = true;
    /// A separator before the control.
    bool iniciaGrupo = false;
    /// Check items and option items: checked.
    bool marcado = false;
    /// The kit's options, kept as properties "OpcaoKit" (labels, check items, popups) and
    /// "OpcaoKit2" (the legend popup's second).
    bool opcao = false, opcao2 = false;
};

ControleBarra* pAdicionarBotao(BarraComandos* vBarra, int vId, const QString& vCaption,
                               const QString& vTooltip, const OpcoesControle& vOpcoes = {});
ControleBarra* pAdicionarRotulo(BarraComandos* vBarra, int vId, const QString& vCaption,
                                const OpcoesControle& vOpcoes = {});
ControleBarra* pAdicionarMarcavel(BarraComandos* vBarra, int vId, const QString& vCaption,
                                  const QString& vTooltip, const OpcoesControle& vOpcoes = {});
ControleBarra* pAdicionarPopup(BarraComandos* vBarra, int vId, const QString& vCaption,
                               const QString& vTooltip, const OpcoesControle& vOpcoes = {});
ControleBarra* pAdicionarSplitPopup(BarraComandos* vBarra, int vId, const QString& vCaption,
                                    const QString& vTooltip, const OpcoesControle& vOpcoes = {});
/// The legend popup (id 250, "Legenda"); it always begins a group.
ControleBarra* pAdicionarPopupLegenda(BarraComandos* vBarra, const OpcoesControle& vOpcoes = {});

// The same into the bar of a popup control.
ControleBarra* pAdicionarPopupNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                      const QString& vTooltip, const OpcoesControle& vOpcoes = {});
ControleBarra* pAdicionarBotaoNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                      const QString& vTooltip, const OpcoesControle& vOpcoes = {},
                                      const QString& vDescricao = {});
ControleBarra* pAdicionarMarcavelNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                         const OpcoesControle& vOpcoes = {});
ControleBarra* pAdicionarOpcaoNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                      const OpcoesControle& vOpcoes = {});
ControleBarra* pAdicionarEditNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                     const QString& vTexto, int vLargura, int vLimite,
                                     const OpcoesControle& vOpcoes = {});
ControleBarra* pAdicionarRotuloNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                       const OpcoesControle& vOpcoes = {});

// The builders with the flags in the order the suite's callers pass them.
ControleBarra* pAdicionarBotao(BarraComandos* vBarra, int vId, const QString& vCaption,
                               const QString& vTooltip, bool vHabilitado, bool vIniciaGrupo);
ControleBarra* pAdicionarRotulo(BarraComandos* vBarra, int vId, const QString& vCaption,
                                bool vHabilitado, bool vIniciaGrupo, bool vOpcao);
ControleBarra* pAdicionarMarcavel(BarraComandos* vBarra, int vId, const QString& vCaption,
                                  const QString& vTooltip, bool vMarcado, bool vHabilitado,
                                  bool vIniciaGrupo, bool vOpcao);
ControleBarra* pAdicionarPopup(BarraComandos* vBarra, int vId, const QString& vCaption,
                               const QString& vTooltip, bool vHabilitado, bool vIniciaGrupo,
                               bool vOpcao);
ControleBarra* pAdicionarSplitPopup(BarraComandos* vBarra, int vId, const QString& vCaption,
                                    const QString& vTooltip, bool vHabilitado, bool vIniciaGrupo,
                                    bool vOpcao);
ControleBarra* pAdicionarPopupLegenda(BarraComandos* vBarra, bool vHabilitado, bool vOpcao1,
                                      bool vOpcao2);
ControleBarra* pAdicionarPopupNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                      const QString& vTooltip, bool vHabilitado, bool vIniciaGrupo);
ControleBarra* pAdicionarBotaoNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                      const QString& vTooltip, bool vHabilitado, bool vIniciaGrupo,
                                      const QString& vDescricao);
ControleBarra* pAdicionarMarcavelNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                         bool vMarcado, bool vIniciaGrupo, bool vOpcao);
ControleBarra* pAdicionarOpcaoNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                      bool vMarcado, bool vIniciaGrupo, bool vOpcao);
ControleBarra* pAdicionarEditNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                     const QString& vTexto, int vLargura, int vLimite,
                                     bool vHabilitado, bool vIniciaGrupo);
ControleBarra* pAdicionarRotuloNoPopup(ControleBarra* vPopup, int vId, const QString& vCaption,
                                       bool vIniciaGrupo);

/// The id of the first control from position vInicio (1-based) on that is visible, enabled and
/// not a label; 0 when there is none.
int fPrimeiroControleUsavel(const BarraComandos* vBarra, int vInicio);
/// Checks the control of that id and unchecks every other checkable control of the bar.
void pMarcarSomente(BarraComandos* vBarra, int vId);

}  // namespace vvz::ui
