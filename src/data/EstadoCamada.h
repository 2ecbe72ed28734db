#pragma once
// The owner of the data layer's shared state: the application's shared instance of the layer
// and the error module's state.

#include "TratamentoErro.h"

#include <memory>

namespace vvz {

class Camada_BaseDados;

/// The program's session holds one for its run, the data tool one for its call, a test its own.
/// Building one makes it the current owner, with no shared instance and the error module's
/// defaults; ending it releases its shared instance, closing that database, and gives back the
/// owner that was current before, so one made inside another leaves the outer one as it was.
/// Owners are built and ended on the thread that runs the windows.
class EstadoCamada {
public:
    EstadoCamada();
    ~EstadoCamada();
    EstadoCamada(const EstadoCamada&) = delete;
    EstadoCamada& operator=(const EstadoCamada&) = delete;

    /// The owner built last of those alive. With none alive, the process's own, made on first
    /// use and kept to its end, so that what runs without an owner (the fuzz targets) still has
    /// one; it is never made current.
    static EstadoCamada& atual();

    /// What fCamadaCompartilhada gives.
    std::unique_ptr<Camada_BaseDados> compartilhada;
    /// What mod_TratamentoErro gives.
    ModuloTratamentoErro tratamentoErro;

private:
    struct DoProcesso {};
    explicit EstadoCamada(DoProcesso);

    EstadoCamada* anterior_ = nullptr;
    bool empilhado_ = false;
};

}  // namespace vvz
