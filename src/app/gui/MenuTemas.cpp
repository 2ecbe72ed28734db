/*
 * Fills the theme popup with the offered themes, and loads the stored user theme and applies it to
 * the given window through pAplicarTema.
 */
#include "MenuTemas.h"

#include "ui/gui/AplicarTema.h"

namespace vvz::ui {

void pMontarMenuTemas(ControleBarra* vPopup, Ambiente& amb) {
    if (!vPopup || !vPopup->CommandBar()) return;
    for (std::int32_t tema : fTemasDoMenu(amb))
        pAdicionarBotaoNoPopup(vPopup, tema, fNomeTema(tema), fNomeTema(tema));
}

void pCarregarTemaUsuario(Ambiente& amb, QWidget* vBarras) {
    pCarregarTemaUsuario(amb,
                         [&amb, vBarras](std::int32_t& tema) { pAplicarTema(amb, tema, vBarras); });
}

}  // namespace vvz::ui
