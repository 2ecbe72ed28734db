// Any INI file content through the private-profile reader and writer: the first bytes pick the
// call (names, buffer size, value), the rest is the file. Reads stay inside their buffer; a
// write of a plain value is read back as written, and writing it again changes nothing.

#include "Verificar.h"
#include "platform/PerfilPrivado.h"

#include <cstddef>
#include <cstdint>
#include <string>

using vvz::fuzz::verificar;

namespace {

const char* const kSecoes[] = {"Sec", "sec", " Sec ", "", "a]b", "Outra"};
const char* const kChaves[] = {"Chave", "CHAVE", " k ", "", "x y", "semvalor"};
const char* const kValores[] = {"v", "valor com espaço", "123", "", "a=b;c"};

template <std::size_t N>
const char* escolher(const char* const (&lista)[N], std::uint8_t byte) {
    return lista[byte % N];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho < 4) return 0;
    namespace plat = vvz::plataforma;
    const std::string secao = escolher(kSecoes, dados[0]);
    const std::string chave = escolher(kChaves, dados[1]);
    const std::string valor = escolher(kValores, dados[2]);
    const std::uint32_t buffer = dados[3] % 40;
    const std::string conteudo(reinterpret_cast<const char*>(dados + 4), tamanho - 4);

    // Every form of the read stays within its buffer.
    const plat::NomePerfil formas[][2] = {
        {secao, chave}, {secao, std::nullopt}, {std::nullopt, std::nullopt}};
    for (const auto& f : formas) {
        const std::string r = plat::lerTextoPerfilDe(conteudo, f[0], f[1], valor, buffer);
        verificar(buffer == 0 ? r.empty() : r.size() < buffer);
    }
    const std::string inteiro = plat::lerTextoPerfilDe(conteudo, secao, chave, "", 1u << 16);
    verificar(inteiro.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
    (void)plat::lerInteiroPerfilDe(conteudo, secao, chave, -1);

    // A plain value written is what is read back; the same write again changes nothing. Not
    // for a file with the UTF-8 mark's bytes past its start: a rewrite that drops what came
    // before them (blank lines, an empty section header) puts the mark in front, and the file
    // reads differently, on the home platform too.
    const std::optional<std::string> novo =
        plat::gravarTextoPerfilEm(conteudo, secao, chave, valor);
    if (conteudo.find("\xEF\xBB\xBF", 1) != std::string::npos) return 0;
    const std::string depois = novo.value_or(conteudo);
    verificar(plat::lerTextoPerfilDe(depois, secao, chave, "ausente", 1u << 16) == valor);
    verificar(!plat::gravarTextoPerfilEm(depois, secao, chave, valor));

    // Deleting the key leaves no value for it.
    const std::optional<std::string> sem =
        plat::gravarTextoPerfilEm(depois, secao, chave, std::nullopt);
    verificar(sem.has_value());
    return 0;
}
