/*
 * Waits on the given clock in slices of at most 0.02 seconds, handling the window's messages
 * before each slice, and handles them once even for a wait of zero seconds.
 */
#include "Espera.h"

#include <algorithm>

namespace vvz {

void pEsperar(Ambiente& amb, double segundos) {
    const double inicio = amb.relogio.segundos();
    do {
        amb.interacao.processarMensagens();
        const double falta = segundos - (amb.relogio.segundos() - inicio);
        if (falta <= 0) break;
        amb.relogio.pausar(std::min(falta, 0.02));
    } while (amb.relogio.segundos() - inicio < segundos);
}

}  // namespace vvz
