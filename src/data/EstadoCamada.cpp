#include "EstadoCamada.h"

#include "Camada_BaseDados.h"

namespace vvz {

EstadoCamada::EstadoCamada() = default;

EstadoCamada::~EstadoCamada() {
    // Closed while this owner is still the current one: whatever the closing logs goes to this
    // owner's log, and the instance is already out of reach of fCamadaCompartilhada.
    compartilhada.reset();
}

}  // namespace vvz
