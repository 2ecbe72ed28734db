// Any bytes into the reader of version resources. Besides surviving, the reader must keep its
// promises: nothing found without a resource, and every string valid UTF-8.

#include "platform/VersaoPE.h"

#include <cstddef>
#include <cstdint>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const auto info = vvz::plataforma::lerInfoVersao(dados, tamanho);
    for (const std::string* s : {&info.companyName, &info.fileDescription, &info.productName,
                                 &info.productVersion, &info.fileVersion}) {
        if (!utf8Valido(*s) || (!info.disponivel && !s->empty())) __builtin_trap();
    }
    return 0;
}
