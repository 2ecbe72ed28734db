#pragma once
// What every fuzz target checks with: a broken promise stops the run where the fuzzer sees it.

namespace vvz::fuzz {

inline void verificar(bool condicao) {
    if (!condicao) __builtin_trap();
}

}  // namespace vvz::fuzz
