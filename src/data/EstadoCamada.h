#pragma once
// The owner of the data layer's shared state: the application's shared instance of the layer
// and the error module's state.

#include "TratamentoErro.h"
#include "base/DonoAtual.h"

#include <memory>

namespace vvz {

class Camada_BaseDados;

/// DonoAtual says who holds one and how they nest. Ending one releases its shared instance,
/// closing that database, before it gives back the owner that was current before.
class EstadoCamada : public DonoAtual<EstadoCamada> {
public:
    EstadoCamada();
    ~EstadoCamada();

    /// What fCamadaCompartilhada gives.
    std::unique_ptr<Camada_BaseDados> compartilhada;
    /// What mod_TratamentoErro gives.
    ModuloTratamentoErro tratamentoErro;
};

}  // namespace vvz
