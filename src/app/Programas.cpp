/*
 * Holds the fixed table of the four programs, built once on first use, and looks a program up by
 * its number.
 */
#include "Programas.h"

namespace vvz {

const std::array<Programa, kNumeroProgramas>& programas() {
    static const std::array<Programa, kNumeroProgramas> tabela{{
        {0, QStringLiteral("Magnus"), QStringLiteral("MAG"), QStringLiteral("TALVO.EXE"),
         QStringLiteral("Talvo.exe"), true, QStringLiteral("VERSAOTALVOMAG"), true},
        {1, QStringLiteral("TRM"), QStringLiteral("TRM"), QStringLiteral("TRM.EXE"),
         QStringLiteral("Trm.exe"), true, QStringLiteral("VERSAOTALVOTRM"), false},
        {2, QStringLiteral("BLC"), QStringLiteral("BLC"), QStringLiteral("BLC.EXE"),
         QStringLiteral("Blc.exe"), true, QStringLiteral("VERSAOTALVOBLC"), false},
        {3, QStringLiteral("Talvo OF"), QStringLiteral("OF"), QStringLiteral("TALVOOF.EXE"),
         QStringLiteral("TalvoOF.exe"), false, QString(), true},
    }};
    return tabela;
}

// Each row sits at the index equal to its numero, so the number is used directly as the index. Any
// number outside 0..3 gives nullptr.
const Programa* programa(int numero) {
    if (numero < 0 || numero >= kNumeroProgramas) return nullptr;
    return &programas()[static_cast<std::size_t>(numero)];
}

}  // namespace vvz
