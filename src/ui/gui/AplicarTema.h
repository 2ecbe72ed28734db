#pragma once
// Applying a theme to the widgets: the theme's style sheet and palette become the whole
// program's, so that every window opened later follows them; tooltips get the suite's margins
// and width. The colours the suite keeps as numbers become Qt colours here.

#include "base/Ambiente.h"
#include "ui/Temas.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

namespace vvz::ui {

/// The suite's colour as Qt draws it; a system colour is read from the program's palette.
QColor fCorQt(Cor cor);

/// The built-in style sheet of a theme's style sheet name ("Office2013White.ini"); for "" (the
/// themes without a resource file) the plain sheet they share; "" for an unknown name.
QString fFolhaEstiloQt(const QString& folhaEstilo);

/// Chooses the theme (see fEscolherTema) and applies it: the style sheet and palette of the
/// theme to the whole program, the tooltips' margins and width. vBarras is the window that
/// carries the command bars, the main window: the themed frames of other windows belong to it.
void pAplicarTema(Ambiente& amb, std::int32_t& vTema, QWidget* vBarras);

/// A plain tooltip's text as it shows over that widget: broken into lines within the width its
/// tooltips may take, so that nothing of it is cut.
QString fTextoDaDica(const QWidget* w, const QString& dica);

/// The window given to the last pAplicarTema; nullptr before it.
QWidget* fJanelaDasBarras();

// What a tooltip may take, in pixels.
constexpr int kLarguraMaximaDica = 180;
constexpr int kMargemDica = 2;

/// The kit theme of a window's command bars, kept on the window pAplicarTema is given so that
/// other windows' bars can copy it.
inline constexpr const char* kPropriedadeTemaVisual = "VisualTheme";
/// A widget (or an ancestor) with this property gives its own tooltips this maximum width.
inline constexpr const char* kPropriedadeLarguraDica = "LarguraMaximaDica";
/// On an ancestor: tooltips show the control's title above its description.
inline constexpr const char* kPropriedadeTituloEDescricao = "DicaTituloEDescricao";
/// The title a control's tooltip shows above its description.
inline constexpr const char* kPropriedadeTituloDica = "TituloDica";

}  // namespace vvz::ui
