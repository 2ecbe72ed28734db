// Any text as hexadecimal from the web page, decoded and deciphered; and any text of the page's
// single-byte code page, which must come back unchanged through encoding and through the cipher.

#include "Verificar.h"
#include "net/Cifra.h"

#include <cstddef>
#include <cstdint>

using vvz::fuzz::verificar;

namespace {

const QString kChave = QStringLiteral("VZR7T4L");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(dados),
                                                     static_cast<qsizetype>(tamanho));

    // Decoding either gives one character per pair (a lone digit makes a pair) or fails with "".
    const QString hexa = QString::fromUtf8(bytes);
    bool ok = false;
    const QString decodificado = vvz::fConverterHexa(hexa, false, &ok);
    verificar(ok ? decodificado.size() == (hexa.size() + 1) / 2 : decodificado.isEmpty());
    bool okCifra = !ok;
    const QString decifrado = vvz::fCifrarTexto(hexa, kChave, false, &okCifra);
    verificar(okCifra == ok && decifrado.size() == decodificado.size());

    // Every 8-bit code stands for one character of the page, so these round trips are exact.
    const QString pagina = vvz::deCodigos8(bytes);
    const QString codificado = vvz::fConverterHexa(pagina, true);
    verificar(codificado.size() == 2 * pagina.size());
    verificar(vvz::fConverterHexa(codificado, false, &ok) == pagina && ok);
    const QString cifrado = vvz::fCifrarTexto(pagina, kChave, true);
    verificar(vvz::fCifrarTexto(cifrado, kChave, false, &ok) == pagina && ok);

    // Latin-1 text comes back too, except the C1 controls the page uses for other characters.
    const QString latin1 = QString::fromLatin1(bytes);
    const QString volta = vvz::fConverterHexa(vvz::fConverterHexa(latin1, true), false, &ok);
    verificar(ok && volta.size() == latin1.size());
    for (qsizetype i = 0; i < latin1.size(); ++i) {
        const char16_t c = latin1[i].unicode();
        verificar(volta[i] == latin1[i] || (c >= 0x80 && c <= 0x9F && volta[i] == u'?'));
    }
    return 0;
}
