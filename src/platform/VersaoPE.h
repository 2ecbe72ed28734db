#pragma once
// The version resource of a Windows executable (PE32 or PE32+), read by the project's own code
// so that it runs on every platform and survives any input: every offset, length and count in
// the file is checked before it is followed. Only the first translation of the resource is
// used, as the updater has always done: strings filed under another language stay empty.
// The same walk of the headers tells whether an unpacked program is whole before it is copied.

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

/// Whether a file is a whole PE image, and if not, the first fault found. Headers are looked for
/// in the first limiteArquivoVersao bytes; where sections and the certificate table end is
/// weighed against the file's true size, so a large file is never read for it.
enum class FalhaImagem {
    nenhuma,                  ///< headers read; sections and certificates inside the file
    naoEPE,                   ///< no "MZ" and "PE\0\0" where they must be, or too short for them
    cabecalhoIlegivel,        ///< headers there but cut or inconsistent, section table included
    secaoForaDoArquivo,       ///< a section's raw data ends past the end of the file
    certificadoForaDoArquivo  ///< the certificate table ends past the end of the file
};

/// An "MZ" whose e_lfanew points past the end is naoEPE: a DOS program or a bare stub looks just
/// so, and nothing in it says a PE header was ever meant to follow. Bytes after the last section
/// (an appended payload, the certificates) are part of a whole image.
struct ExameImagem {
    FalhaImagem falha = FalhaImagem::naoEPE;
    InfoVersao versao;  ///< what lerInfoVersao reads from the same bytes, whatever the fault
};

ExameImagem examinarImagem(const std::uint8_t* dados, std::size_t tamanho);

/// The same for a file, its name matched case-insensitively. Reads the headers and the section
/// table, then what the version needs. A missing or unreadable file, or anything that is not a
/// regular file, is naoEPE.
ExameImagem examinarImagemArquivo(const std::string& caminho);

#ifndef _WIN32
/// The same for an open descriptor whose size is given; by position only, its offset untouched.
ExameImagem examinarImagemDescritor(int descritor, std::uint64_t tamanho);
#endif

/// The fault in words that follow "o arquivo X não é um executável inteiro: "; "" for nenhuma.
std::string textoFalhaImagem(FalhaImagem falha);

}  // namespace vvz::plataforma
