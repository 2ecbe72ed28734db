#pragma once
// What every routine of the panes and runs works with: the operator, the clock, the settings
// and the shared state.

#include "Configuracao.h"
#include "Estado.h"
#include "Interacao.h"
#include "Relogio.h"

namespace vvz {

struct Ambiente {
    Ambiente(Interacao& i, Relogio& r) : interacao(i), relogio(r) {}
    Interacao& interacao;
    Relogio& relogio;
    Configuracao config;
    Estado estado;
};

}  // namespace vvz
