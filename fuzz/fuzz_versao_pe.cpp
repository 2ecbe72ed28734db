// Any bytes into the reader of version resources and the check of whole images. Besides
// surviving, they must keep their promises: nothing found without a resource, every string valid
// UTF-8, the check reading the very version the reader reads, and an image called whole having
// every section and the certificate table inside the input.

#include "platform/VersaoPE.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

bool utf8Valido(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t i = 0, n = s.size(); i < n;) {
        const unsigned char c = p[i];
        std::size_t seguintes = 0;
        if (c < 0x80) {
            seguintes = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            seguintes = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            seguintes = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            seguintes = 3;
        } else {
            return false;
        }
        if (n - i <= seguintes) return false;
        for (std::size_t k = 1; k <= seguintes; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
        }
        i += seguintes + 1;
    }
    return true;
}

bool iguais(const vvz::plataforma::InfoVersao& a, const vvz::plataforma::InfoVersao& b) {
    return a.disponivel == b.disponivel && a.companyName == b.companyName &&
           a.fileDescription == b.fileDescription && a.productName == b.productName &&
           a.productVersion == b.productVersion && a.fileVersion == b.fileVersion;
}

/// Whether the headers are in the input and every section's raw data and the certificate table
/// end inside it, found with reads of its own so that a slip shared with the code under test
/// cannot hide.
bool inteira(const std::uint8_t* dados, std::size_t tamanho) {
    const auto ler = [&](std::uint64_t p, std::size_t largura) -> std::optional<std::uint64_t> {
        if (p > tamanho || largura > tamanho - p) return {};
        std::uint64_t v = 0;
        for (std::size_t i = largura; i-- > 0;) v = v << 8 | dados[p + i];
        return v;
    };
    const auto dentro = [&](std::optional<std::uint64_t> posicao, std::optional<std::uint64_t> n) {
        return posicao && n && (*n == 0 || *posicao + *n <= tamanho);
    };
    const auto pe = ler(0x3C, 4);
    if (!pe) return false;
    const auto secoes = ler(*pe + 6, 2), opcional = ler(*pe + 20, 2), magia = ler(*pe + 24, 2);
    if (!secoes || !opcional || !magia) return false;
    for (std::uint64_t i = 0; i < *secoes; ++i) {
        const std::uint64_t s = *pe + 24 + *opcional + 40 * i;
        if (!dentro(ler(s + 20, 4), ler(s + 16, 4))) return false;
    }
    const std::uint64_t quantidade = *pe + 24 + (*magia == 0x10B ? 92 : 108);
    const auto diretorios = ler(quantidade, 4);
    if (!diretorios) return false;
    const std::uint64_t certificados = quantidade + 4 + 4 * 8;
    if (*diretorios <= 4 || certificados + 8 > *pe + 24 + *opcional) return true;
    return dentro(ler(certificados, 4), ler(certificados + 4, 4));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const auto info = vvz::plataforma::lerInfoVersao(dados, tamanho);
    for (const std::string* s : {&info.companyName, &info.fileDescription, &info.productName,
                                 &info.productVersion, &info.fileVersion}) {
        if (!utf8Valido(*s) || (!info.disponivel && !s->empty())) __builtin_trap();
    }
    const auto exame = vvz::plataforma::examinarImagem(dados, tamanho);
    if (!iguais(exame.versao, info)) __builtin_trap();
    if (exame.falha == vvz::plataforma::FalhaImagem::nenhuma && !inteira(dados, tamanho))
        __builtin_trap();
    return 0;
}
