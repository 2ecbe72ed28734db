#pragma once
// The four managed programs, identified everywhere by their number 0..3.

#include <QString>
#include <array>

namespace vvz {

struct Programa {
    int numero;
    QString nome;             ///< display name in the trees
    QString codigo;           ///< package code
    QString executavel;       ///< upper-case executable name
    QString executavelCopia;  ///< the name under which the executable is copied
    bool familiaPrincipal;    ///< shares the Magnus/TRM/BLC version line
    QString cookie;           ///< version cookie key; "" for none
    bool temPreparo;          ///< the configuration program PREPARO.EXE lives beside it
};

inline constexpr int kNumeroProgramas = 4;

const std::array<Programa, kNumeroProgramas>& programas();
/// The program of that number, or nullptr for any other number.
const Programa* programa(int numero);

}  // namespace vvz
