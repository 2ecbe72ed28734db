#pragma once
// The four managed programs, identified everywhere by their number 0..3. This table is the only
// source of their names, package codes, executable names and cookie names.

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace vvz {

inline constexpr int kProgramaMagnus = 0;
inline constexpr int kProgramaTRM = 1;
inline constexpr int kProgramaBLC = 2;
inline constexpr int kProgramaOF = 3;
inline constexpr int kNumeroProgramas = 4;

struct Programa {
    int numero = 0;
    QString nome{};                 ///< display name in the trees
    QString codigo{};               ///< package code
    QString executavel{};           ///< upper-case executable name
    QString executavelCopia{};      ///< the name under which the executable is copied
    bool familiaPrincipal = false;  ///< shares the Magnus/TRM/BLC version line
    QString cookie{};               ///< version cookie key; "" for none
    bool temPreparo = false;        ///< the configuration program PREPARO.EXE lives beside it
    QString nomeNaFicha{};          ///< its item in the location form's program list
};

const std::array<Programa, kNumeroProgramas>& programas();
/// The program of that number, or nullptr for any other number.
const Programa* programa(int numero);
/// The program whose executable has that name (case ignored), or nullptr.
const Programa* programaDoExecutavel(const QString& nome);
/// Whether any of the main line's programs (Magnus, TRM, BLC) is flagged.
bool algumDaLinhaPrincipal(const std::array<bool, kNumeroProgramas>& flags);

/// The configuration program that lives beside Magnus and Talvo OF.
QString arquivoPreparo();

/// The cookie of that executable ("TALVO.EXE", ...), case ignored; "" when it has none.
QByteArray fNomeCookie(const QString& executavel);

/// A package file of Versoes: the program and the version code its name carries.
struct Pacote {
    const Programa* programa;
    QString codigo;
};
/// The package a file name stands for: exactly the package code, a version code of the
/// program's line (six digits starting with 1 for the main line, seven starting with 11 for
/// Talvo OF) and ".EXE", case ignored; no value for any other name.
std::optional<Pacote> fPacoteDoArquivo(const QString& nome);
/// The package file name of a program's version code: code + version + ".EXE".
QString nomePacote(const Programa& programa, const QString& codigo);

}  // namespace vvz
