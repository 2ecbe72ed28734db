#pragma once
// Whether the first bytes of a file make a program this system can execute: an image of its own
// machine, a script naming its interpreter, or a format the system was given an interpreter for.
// The bytes come from files anyone may have put in Versoes: any input is survived.

#include <cstddef>
#include <optional>
#include <string>

namespace vvz::plataforma {

/// How many of a file's first bytes the system itself looks at to know how to execute it (on
/// Windows: the first page, where an image's headers lie).
#ifdef _WIN32
inline constexpr std::size_t kTamanhoCabecalho = 4096;
#else
inline constexpr std::size_t kTamanhoCabecalho = 256;
#endif

/// What a file's first bytes make.
struct FormatoExecutavel {
    enum class Tipo { desconhecido, programa, script };
    Tipo tipo = Tipo::desconhecido;
    std::string interpretador;  ///< a script's interpreter, as its first line names it
};
FormatoExecutavel lerFormatoExecutavel(const std::string& cabecalho);

/// A format registered with an interpreter (one entry of the system's list of them): files are
/// known by magic bytes at an offset, under a mask, or by the extension of their name.
struct FormatoRegistrado {
    bool ativo = false;
    bool porExtensao = false;
    std::string extensao;          ///< without the dot, case as written
    std::size_t deslocamento = 0;  ///< where the magic bytes start
    std::string magia;             ///< the bytes
    std::string mascara;           ///< as long as magia; all bits set when none was given
};
/// An entry's text as the system writes it; nothing when the text makes no usable entry.
std::optional<FormatoRegistrado> lerFormatoRegistrado(const std::string& texto);
/// The file, by its first bytes and its name (without the folder), is of that format.
bool casaFormatoRegistrado(const FormatoRegistrado& formato, const std::string& cabecalho,
                           const std::string& nome);

}  // namespace vvz::plataforma
