// Any bytes as the record a cut download kept beside its data (anyone may have edited it), and
// as the Content-Range of a 206 answer: what is read must be what the writer and the download
// can use, and a record read back must write out to the same bytes.

#include "Verificar.h"
#include "net/Retomada.h"
#include "net/TransferenciaCurl.h"

#include <cstddef>
#include <cstdint>

using vvz::fuzz::verificar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(dados),
                               static_cast<qsizetype>(tamanho));

    if (const std::optional<vvz::Retomada> r = vvz::fLerRetomada(bytes)) {
        // The validator goes back into a request line: no line break may come with it.
        verificar(vvz::fValidadorAceitavel(r->validador));
        verificar(r->tamanho > 0 && !r->endereco.isEmpty());
        verificar(vvz::fTextoRetomada(*r) == bytes);
    }

    if (const std::optional<vvz::FaixaHttp> f = vvz::fLerFaixaHttp(bytes)) {
        verificar(f->inicio >= 0 && f->inicio <= f->fim && f->fim < f->total);
    }
    return 0;
}
