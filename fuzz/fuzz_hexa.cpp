// Any text as hexadecimal from the web page, decoded and deciphered; and any text of the page's
// single-byte code page, which must come back unchanged through encoding, through the cipher and
// through the address of a request. The key is the configuration's, so it is outside input too:
// after the input's last NUL byte (UTF-8, maybe empty), or the default key when there is none.
// Decoding and the cipher are checked against the rule written out again here, byte by byte, not
// only against each other.

#include "Verificar.h"
#include "net/Cifra.h"
#include "net/LerASP.h"

#include <QUrlQuery>
#include <cstddef>
#include <cstdint>
#include <optional>

using vvz::fuzz::verificar;

namespace {

const QString kChavePadrao = QStringLiteral("VZR7T4L");

// The page's decoding, written from its description: a digit above '9' counts as its code minus
// 55, any other as its code minus 48, a lone final digit as both digits of its pair; no value
// when a pair falls outside 0..255.
std::optional<QByteArray> decodificarComoAPagina(const QString& hexa) {
    const auto digito = [](QChar c) {
        const int codigo = c.unicode();
        return codigo > 0x39 ? codigo - 55 : codigo - 48;
    };
    QByteArray r;
    for (qsizetype i = 0; i < hexa.size(); i += 2) {
        const int alto = digito(hexa[i]);
        const int baixo = digito(hexa[i + 1 < hexa.size() ? i + 1 : i]);
        if (alto * 16 + baixo < 0 || alto * 16 + baixo > 255) return std::nullopt;
        r.append(static_cast<char>(alto * 16 + baixo));
    }
    return r;
}

QByteArray xorComChave(QByteArray codigos, const QByteArray& chave) {
    for (qsizetype i = 0; !chave.isEmpty() && i < codigos.size(); ++i)
        codigos[i] = static_cast<char>(codigos[i] ^ chave[i % chave.size()]);
    return codigos;
}

bool soHexaMaiusculo(const QString& t) {
    for (QChar c : t)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
    return t.size() % 2 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(dados),
                                               static_cast<qsizetype>(tamanho));
    QString chave = kChavePadrao;
    if (const qsizetype nulo = bytes.lastIndexOf('\0'); nulo >= 0) {
        chave = QString::fromUtf8(bytes.mid(nulo + 1));
        bytes.truncate(nulo);
    }
    // Every character of the key outside the code page ciphers as '?'.
    const QByteArray codigosChave = vvz::paraCodigos8(chave);
    verificar(codigosChave.size() == chave.size());

    // The page's answer: decoded and deciphered exactly as the rule says, or refused with "".
    const QString hexa = QString::fromUtf8(bytes);
    const std::optional<QByteArray> esperado = decodificarComoAPagina(hexa);
    bool ok = !esperado;
    const QString decodificado = vvz::fConverterHexa(hexa, false, &ok);
    verificar(ok == esperado.has_value());
    verificar(ok ? vvz::paraCodigos8(decodificado) == *esperado : decodificado.isEmpty());
    bool okCifra = !ok;
    const QString decifrado = vvz::fCifrarTexto(hexa, chave, false, &okCifra);
    verificar(okCifra == ok);
    verificar(ok ? vvz::paraCodigos8(decifrado) == xorComChave(*esperado, codigosChave)
                 : decifrado.isEmpty());
    // Without a place for the answer, a refusal is still "".
    verificar(ok || vvz::fCifrarTexto(hexa, chave, false).isEmpty());

    // Every 8-bit code stands for one character of the page, so these round trips are exact.
    const QString pagina = vvz::deCodigos8(bytes);
    verificar(pagina.size() == bytes.size() && vvz::paraCodigos8(pagina) == bytes);
    const QString codificado = vvz::fConverterHexa(pagina, true);
    verificar(codificado == QString::fromLatin1(bytes.toHex().toUpper()));
    verificar(vvz::fConverterHexa(codificado, false, &ok) == pagina && ok);
    const QString cifrado = vvz::fCifrarTexto(pagina, chave, true);
    verificar(soHexaMaiusculo(cifrado) &&
              QByteArray::fromHex(cifrado.toLatin1()) == xorComChave(bytes, codigosChave));
    verificar(vvz::fCifrarTexto(cifrado, chave, false, &ok) == pagina && ok);
    qint32 soma = 0;
    for (char b : bytes) soma += static_cast<unsigned char>(b);
    verificar(vvz::fSomaCaracteres(pagina) == soma);

    // The same text as a request's parameters: the site reads them back from the address with
    // the same key and checks their sum.
    const QString url = vvz::urlDaRequisicao(QStringLiteral("http://site"), chave,
                                             QStringLiteral("Talvo.asp"), pagina, false);
    if (pagina.trimmed().isEmpty()) {
        verificar(url == QStringLiteral("http://site/Talvo.asp"));
    } else {
        const QUrlQuery consulta(url.mid(url.indexOf(u'?') + 1));
        const QString comando = consulta.queryItemValue(QStringLiteral("COMANDO"));
        verificar(url.startsWith(QStringLiteral("http://site/Talvo.asp?COMANDO=")));
        verificar(vvz::fCifrarTexto(comando, chave, false, &ok) == pagina && ok);
        verificar(consulta.queryItemValue(QStringLiteral("CS")) == QString::number(soma));
    }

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
