// The formats this system executes, judged from a file's first bytes.

#include "FormatoExecutavel.h"

#ifndef _WIN32
#include <elf.h>
#endif

#include <sstream>

namespace vvz::plataforma {

namespace {

#ifdef _WIN32

/// The machines whose images this build's machine runs (IMAGE_FILE_MACHINE_*).
constexpr unsigned kI386 = 0x014c, kAmd64 = 0x8664, kArm64 = 0xaa64;
bool maquinaDesteSistema(unsigned maquina) {
#if defined(__x86_64__) || defined(_M_X64)
    return maquina == kAmd64 || maquina == kI386;
#elif defined(__i386__) || defined(_M_IX86)
    return maquina == kI386;
#elif defined(__aarch64__) || defined(_M_ARM64)
    // Windows on ARM runs x86 and x64 images by emulation.
    return maquina == kArm64 || maquina == kAmd64 || maquina == kI386;
#else
    (void)maquina;  // a machine not listed here: its images are not told apart
    return true;
#endif
}

unsigned lerDoisBytes(const std::string& s, std::size_t pos) {
    return static_cast<unsigned char>(s[pos]) | static_cast<unsigned char>(s[pos + 1]) << 8;
}

std::size_t lerQuatroBytes(const std::string& s, std::size_t pos) {
    return static_cast<std::size_t>(lerDoisBytes(s, pos)) |
           static_cast<std::size_t>(lerDoisBytes(s, pos + 2)) << 16;
}

/// Where the parts of a PE image's headers lie: the old header's pointer to the new one, then
/// the signature, the file header and the optional header's magic number.
constexpr std::size_t kPosicaoDoNovoCabecalho = 0x3c;
constexpr std::size_t kDaMaquina = 4, kDasCaracteristicas = 22, kDaMagiaOpcional = 24;
constexpr unsigned kImagemExecutavel = 0x0002, kBiblioteca = 0x2000;
constexpr unsigned kMagiaPE32 = 0x10b, kMagiaPE32Mais = 0x20b;

/// An image the loader starts as a program: "MZ", the "PE" header within the bytes looked at, an
/// executable image that is no library, of this machine.
bool programaDestaMaquina(const std::string& c) {
    if (c.size() < kPosicaoDoNovoCabecalho + 4 || c.compare(0, 2, "MZ") != 0) return false;
    const std::size_t pe = lerQuatroBytes(c, kPosicaoDoNovoCabecalho);
    if (pe > c.size() || c.size() - pe < kDaMagiaOpcional + 2 ||
        c.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
        return false;
    const unsigned caracteristicas = lerDoisBytes(c, pe + kDasCaracteristicas);
    const unsigned magia = lerDoisBytes(c, pe + kDaMagiaOpcional);
    return (caracteristicas & kImagemExecutavel) != 0 && (caracteristicas & kBiblioteca) == 0 &&
           (magia == kMagiaPE32 || magia == kMagiaPE32Mais) &&
           maquinaDesteSistema(lerDoisBytes(c, pe + kDaMaquina));
}

#else

/// The machines whose programs this build's machine runs.
bool maquinaDesteSistema(unsigned maquina) {
#if defined(__x86_64__)
    return maquina == EM_X86_64 || maquina == EM_386;
#elif defined(__i386__)
    return maquina == EM_386;
#elif defined(__aarch64__)
    return maquina == EM_AARCH64 || maquina == EM_ARM;
#elif defined(__arm__)
    return maquina == EM_ARM;
#else
    (void)maquina;  // a machine not listed here: its programs are not told apart
    return true;
#endif
}

unsigned lerDoisBytes(const std::string& s, std::size_t pos, bool grandeExtremo) {
    const auto a = static_cast<unsigned char>(s[pos]);
    const auto b = static_cast<unsigned char>(s[pos + 1]);
    return grandeExtremo ? (a << 8) | b : (b << 8) | a;
}

bool programaDestaMaquina(const std::string& c) {
    if (c.size() < 20 || c.compare(0, 4,
                                   "\x7f"
                                   "ELF",
                                   4) != 0)
        return false;
    const auto classe = static_cast<unsigned char>(c[EI_CLASS]);
    const auto dados = static_cast<unsigned char>(c[EI_DATA]);
    if (classe != ELFCLASS32 && classe != ELFCLASS64) return false;
    const bool grande = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
    if (dados != (grande ? ELFDATA2MSB : ELFDATA2LSB)) return false;
    const unsigned tipo = lerDoisBytes(c, 16, grande);
    return (tipo == ET_EXEC || tipo == ET_DYN) && maquinaDesteSistema(lerDoisBytes(c, 18, grande));
}

#endif

#ifndef _WIN32
bool brancoDeScript(char c) {
    return c == ' ' || c == '\t';
}
#endif

int valorHexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool lerHexa(const std::string& texto, std::string& bytes) {
    if (texto.empty() || texto.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < texto.size(); i += 2) {
        const int a = valorHexa(texto[i]), b = valorHexa(texto[i + 1]);
        if (a < 0 || b < 0) return false;
        bytes.push_back(static_cast<char>((a << 4) | b));
    }
    return true;
}

}  // namespace

FormatoExecutavel lerFormatoExecutavel(const std::string& cabecalho) {
    FormatoExecutavel f;
    if (programaDestaMaquina(cabecalho)) {
        f.tipo = FormatoExecutavel::Tipo::programa;
        return f;
    }
#ifdef _WIN32
    // The system's loader knows no interpreter line: a script runs through its extension's
    // association, not by its first bytes.
    return f;
#else
    if (cabecalho.compare(0, 2, "#!") != 0) return f;
    // The first line names the interpreter after optional blanks; it ends at a blank, the line's
    // end or a zero byte. A name cut off by the end of the bytes looked at is no name.
    std::size_t i = 2;
    while (i < cabecalho.size() && brancoDeScript(cabecalho[i])) ++i;
    const std::size_t inicio = i;
    while (i < cabecalho.size() && !brancoDeScript(cabecalho[i]) && cabecalho[i] != '\n' &&
           cabecalho[i] != '\0')
        ++i;
    if (i == inicio || (i == cabecalho.size() && cabecalho.size() >= kTamanhoCabecalho)) return f;
    f.tipo = FormatoExecutavel::Tipo::script;
    f.interpretador = cabecalho.substr(inicio, i - inicio);
    return f;
#endif
}

std::optional<FormatoRegistrado> lerFormatoRegistrado(const std::string& texto) {
    FormatoRegistrado f;
    bool temMagia = false, temMascara = false;
    std::istringstream linhas(texto);
    std::string linha;
    while (std::getline(linhas, linha)) {
        const std::size_t espaco = linha.find(' ');
        const std::string chave = linha.substr(0, espaco);
        const std::string valor = espaco == std::string::npos ? "" : linha.substr(espaco + 1);
        if (chave == "enabled") {
            f.ativo = true;
        } else if (chave == "extension") {
            if (valor.size() < 2 || valor[0] != '.') return std::nullopt;
            f.porExtensao = true;
            f.extensao = valor.substr(1);
        } else if (chave == "offset") {
            if (valor.empty() || valor.size() > 4 ||
                valor.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            f.deslocamento = std::stoul(valor);
        } else if (chave == "magic") {
            if (!lerHexa(valor, f.magia)) return std::nullopt;
            temMagia = true;
        } else if (chave == "mask") {
            if (!lerHexa(valor, f.mascara)) return std::nullopt;
            temMascara = true;
        }
    }
    if (f.porExtensao) return temMagia ? std::nullopt : std::optional(f);
    if (!temMagia) return std::nullopt;
    if (!temMascara) f.mascara.assign(f.magia.size(), '\xff');
    if (f.mascara.size() != f.magia.size()) return std::nullopt;
    return f;
}

bool casaFormatoRegistrado(const FormatoRegistrado& formato, const std::string& cabecalho,
                           const std::string& nome) {
    if (!formato.ativo) return false;
    if (formato.porExtensao) {
        const std::size_t ponto = nome.rfind('.');
        return ponto != std::string::npos &&
               nome.compare(ponto + 1, std::string::npos, formato.extensao) == 0;
    }
    // The system compares its own buffer of the first bytes, zeros past a short file's end.
    if (formato.deslocamento + formato.magia.size() > kTamanhoCabecalho) return false;
    for (std::size_t i = 0; i < formato.magia.size(); ++i) {
        const std::size_t pos = formato.deslocamento + i;
        const char byte = pos < cabecalho.size() ? cabecalho[pos] : '\0';
        if ((byte ^ formato.magia[i]) & formato.mascara[i]) return false;
    }
    return true;
}

}  // namespace vvz::plataforma
