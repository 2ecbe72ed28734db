#pragma once
// The theme menu and the stored user theme applied to the windows (with app/TemaUsuario.h,
// above the theme's own windows code).

#include "app/TemaUsuario.h"
#include "base/Ambiente.h"
#include "ui/gui/BarraCadastro.h"

class QWidget;

namespace vvz::ui {

/// Adds to the popup's bar one button per theme offered (fTemasDoMenu), the theme number as
/// its id and the theme's name as its caption.
void pMontarMenuTemas(ControleBarra* vPopup, Ambiente& amb);

/// Loads the current user's stored theme and applies it to the program (pAplicarTema with the
/// main window vBarras); a missing resource file is reported.
void pCarregarTemaUsuario(Ambiente& amb, QWidget* vBarras);

}  // namespace vvz::ui
