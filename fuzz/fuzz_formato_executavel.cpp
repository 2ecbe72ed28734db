// Any first bytes of a package, read for the format that would execute it; and any text read as
// an entry of the system's registered formats, then matched against those same bytes.

#include "Verificar.h"
#include "platform/FormatoExecutavel.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat = vvz::plataforma;

using vvz::fuzz::verificar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string bytes(reinterpret_cast<const char*>(dados), tamanho);

    const plat::FormatoExecutavel f = plat::lerFormatoExecutavel(bytes);
    if (f.tipo == plat::FormatoExecutavel::Tipo::script) {
        // A name of one word, taken from the first line.
        verificar(bytes.compare(0, 2, "#!") == 0 && !f.interpretador.empty());
        verificar(f.interpretador.find_first_of(std::string(" \t\n\0", 4)) == std::string::npos);
        verificar(bytes.find(f.interpretador) != std::string::npos);
    } else {
        verificar(f.interpretador.empty());
    }
    if (f.tipo == plat::FormatoExecutavel::Tipo::programa)
        verificar(bytes.size() >= 20 && bytes.compare(0, 4,
                                                      "\x7f"
                                                      "ELF") == 0);

    if (const auto r = plat::lerFormatoRegistrado(bytes)) {
        verificar(r->porExtensao ? r->magia.empty() && !r->extensao.empty()
                                 : !r->magia.empty() && r->mascara.size() == r->magia.size());
        const bool casa = plat::casaFormatoRegistrado(*r, bytes, bytes);
        verificar(!casa || r->ativo);
    }
    return 0;
}
