// Any bytes as the answer of a web server. The head reader must keep its promises: a head it
// accepts ends inside the bytes, has a status from 100 to 599 and a length that is -1 or more;
// anything past the maximum is never incomplete. The same bytes as a chunked body, given at
// once and a byte at a time, must give the same body, never longer than the bytes.

#include "net/RespostaHttp.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const char* bytes = reinterpret_cast<const char*>(dados);
    vvz::CabecalhoHttp cabecalho;
    std::size_t usados = 0;
    const vvz::LeituraHttp leitura = vvz::fLerCabecalhoHttp(bytes, tamanho, cabecalho, usados);
    if (leitura == vvz::LeituraHttp::pronta) {
        if (usados == 0 || usados > tamanho || usados > vvz::kTamanhoMaximoCabecalhoHttp)
            __builtin_trap();
        if (cabecalho.status < 100 || cabecalho.status > 599 || cabecalho.tamanho < -1)
            __builtin_trap();
        if (cabecalho.emPartes && cabecalho.tamanho != -1) __builtin_trap();
    } else if (usados != 0) {
        __builtin_trap();
    }
    if (leitura == vvz::LeituraHttp::incompleta && tamanho >= vvz::kTamanhoMaximoCabecalhoHttp)
        __builtin_trap();

    std::vector<char> inteiro(bytes, bytes + tamanho);
    vvz::PartesHttp deUmaVez;
    const std::size_t n = deUmaVez.decodificar(inteiro.data(), inteiro.size());
    if (n > tamanho) __builtin_trap();

    vvz::PartesHttp aos;
    std::vector<char> corpo;
    for (std::size_t i = 0; i < tamanho; ++i) {
        char c = bytes[i];
        if (aos.decodificar(&c, 1) == 1) corpo.push_back(c);
    }
    if (corpo.size() != n || (n > 0 && std::memcmp(corpo.data(), inteiro.data(), n) != 0))
        __builtin_trap();
    if (aos.fim() != deUmaVez.fim() || aos.invalida() != deUmaVez.invalida()) __builtin_trap();
    return 0;
}
