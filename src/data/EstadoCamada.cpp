#include "EstadoCamada.h"

#include "Camada_BaseDados.h"

namespace vvz {

namespace {

EstadoCamada* topo = nullptr;

}  // namespace

EstadoCamada::EstadoCamada() : anterior_(topo), empilhado_(true) {
    topo = this;
}

EstadoCamada::EstadoCamada(DoProcesso) {}

EstadoCamada::~EstadoCamada() {
    // Closed while this owner is still the current one: whatever the closing logs goes to this
    // owner's log, and the instance is already out of reach of fCamadaCompartilhada.
    compartilhada.reset();
    if (!empilhado_) return;
    // Unlinked wherever it stands: an owner ended out of turn must not leave a dangling one.
    EstadoCamada** elo = &topo;
    while (*elo && *elo != this) elo = &(*elo)->anterior_;
    if (*elo) *elo = anterior_;
}

EstadoCamada& EstadoCamada::atual() {
    if (topo) return *topo;
    static EstadoCamada doProcesso{DoProcesso{}};
    return doProcesso;
}

}  // namespace vvz
