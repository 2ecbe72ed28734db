#pragma once
// Private-profile (INI) files read and written with the semantics of the suite's home platform,
// so that the suite's INI files mean here what they mean there: names (sections and keys) match
// ignoring case and the blanks around them; the first of duplicate sections or keys wins; a
// value loses the blanks around it and one pair of surrounding quotes; lines end in CR LF, LF or
// CR; a UTF-8 mark is skipped and kept. Paths are full paths, UTF-8 text; names and values are
// bytes as the file holds them. An absent name (std::nullopt) is the home platform's NULL.

#include <cstdint>
#include <optional>
#include <string>

namespace vvz::plataforma {

using NomePerfil = std::optional<std::string>;

/// The home platform's GetPrivateProfileString: what a buffer of `tamanho` characters receives,
/// its length being the count the call returns. The value of [secao] chave, else `padrao`
/// (trailing spaces removed), cut to tamanho - 1 characters. Without a key: the names of the
/// section's keys, each followed by a NUL; without a section: the names of the sections, each
/// followed by a NUL; a list that does not fit ends with the cut name, its count tamanho - 2. A
/// size of 0 gives "" (the buffer is not written).
std::string lerTextoPerfil(const NomePerfil& secao, const NomePerfil& chave,
                           const NomePerfil& padrao, std::uint32_t tamanho,
                           const std::string& arquivo);

/// The home platform's GetPrivateProfileInt: the value read as an integer (blanks, then a sign,
/// then the digits that lead; "0x", "0o" and "0b" prefixes; wrapping around 32 bits), or
/// `padrao` when the key is missing or its value empty.
std::uint32_t lerInteiroPerfil(const std::string& secao, const std::string& chave,
                               std::int32_t padrao, const std::string& arquivo);

/// The home platform's WritePrivateProfileString: sets [secao] chave to `valor` (blanks before
/// it removed), in place when the key is there (its spelling and position kept), else at the
/// end of its section, or in a new section at the end of the file; without a value the key is
/// deleted, without a key the whole section. The file is written whole (CR LF line ends, by a
/// temporary copy swapped in) only when something changed. False when the file cannot be read
/// or written, or without a section.
bool gravarTextoPerfil(const NomePerfil& secao, const NomePerfil& chave, const NomePerfil& valor,
                       const std::string& arquivo);

/// The parsing and the rewriting alone, on a file's bytes, for those who hold them already (and
/// for fuzzing): what lerTextoPerfil returns for that content.
std::string lerTextoPerfilDe(const std::string& conteudo, const NomePerfil& secao,
                             const NomePerfil& chave, const NomePerfil& padrao,
                             std::uint32_t tamanho);
/// What lerInteiroPerfil returns for that content.
std::uint32_t lerInteiroPerfilDe(const std::string& conteudo, const std::string& secao,
                                 const std::string& chave, std::int32_t padrao);
/// The content after the write, or std::nullopt when nothing changes.
std::optional<std::string> gravarTextoPerfilEm(const std::string& conteudo, const NomePerfil& secao,
                                               const NomePerfil& chave, const NomePerfil& valor);

}  // namespace vvz::plataforma
