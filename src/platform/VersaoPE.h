#pragma once
// The version resource of a Windows executable (PE32 or PE32+), read by the project's own code
// so that it runs on every platform and survives any input: every offset, length and count in
// the file is checked before it is followed. Only the first translation of the resource is
// used, as the updater has always done: strings filed under another language stay empty.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vvz::plataforma {

/// The five strings the updater shows; "" when missing. `disponivel` is true when the file has
/// a version resource that could be read, even if no string is found in it.
struct InfoVersao {
    bool disponivel = false;
    std::string companyName;
    std::string fileDescription;
    std::string productName;
    std::string productVersion;
    std::string fileVersion;
};

/// Bytes past this offset of a file are never read: a file is treated as ending there.
inline constexpr std::uint64_t limiteArquivoVersao = 256ull * 1024 * 1024;

/// Reads the version resource out of a whole file's bytes. Strings come back as UTF-8.
InfoVersao lerInfoVersao(const std::uint8_t* dados, std::size_t tamanho);

/// The same for a file, its name matched case-insensitively. Reads only the headers, the
/// section table, the resource tree and the version block. A missing or unreadable file, or
/// anything that is not a regular file, has no version resource.
InfoVersao lerInfoVersaoArquivo(const std::string& caminho);

#ifndef _WIN32
/// The same for a file already open for reading (a POSIX descriptor) whose size is given. Reads
/// by position only, leaving the descriptor's offset where it was.
InfoVersao lerInfoVersaoDescritor(int descritor, std::uint64_t tamanho);
#endif

}  // namespace vvz::plataforma
