/*
 * Maps text to and from single-byte Windows-1252 codes, spells those bytes as uppercase
 * hexadecimal, and XORs them with a repeating key. Enciphering turns text into codes, XORs them,
 * then writes hex. Deciphering reads hex back to codes, XORs again with the same key, and turns
 * the result back into text.
 */
#include "Cifra.h"

#include <array>

namespace vvz {

namespace {

// Windows-1252 codes 0x80..0x9F; the rest of the page matches Latin-1. Unassigned codes keep
// their own value, as the platform's conversion keeps them.
constexpr std::array<char16_t, 32> kFaixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Characters outside the page become '?', so the text does not survive a round trip.
unsigned char codigo8(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
    for (std::size_t i = 0; i < kFaixa80.size(); ++i)
        if (kFaixa80[i] == u) return static_cast<unsigned char>(0x80 + i);
    return '?';
}

QChar caractere8(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return QChar(kFaixa80[b - 0x80]);
    return QChar(static_cast<char16_t>(b));
}

// '0'..'9' give 0..9 and 'A'..'F' give 10..15, since 'A' is 65 and 65 - 55 = 10.
int valorDigito(QChar c) {
    const int codigo = c.unicode();
    return codigo > '9' ? codigo - 55 : codigo - 48;
}

}  // namespace

QByteArray paraCodigos8(const QString& texto) {
    QByteArray r;
    r.reserve(texto.size());
    for (QChar c : texto) r.append(static_cast<char>(codigo8(c)));
    return r;
}

QString deCodigos8(const QByteArray& codigos) {
    QString r;
    r.reserve(codigos.size());
    for (char b : codigos) r.append(caractere8(static_cast<unsigned char>(b)));
    return r;
}

QString fConverterHexa(const QString& texto, bool codificar, bool* ok) {
    if (ok) *ok = true;
    if (codificar) return QString::fromLatin1(paraCodigos8(texto).toHex().toUpper());
    QByteArray codigos;
    codigos.reserve(texto.size() / 2 + 1);
    for (qsizetype i = 0; i < texto.size(); i += 2) {
        const int alto = valorDigito(texto[i]);
        // With an odd number of digits, the last one stands for both halves of its byte, so a
        // trailing "A" reads as 0xAA.
        const int baixo = i + 1 < texto.size() ? valorDigito(texto[i + 1]) : alto;
        const int valor = alto * 16 + baixo;
        if (valor < 0 || valor > 255) {
            if (ok) *ok = false;
            return {};
        }
        codigos.append(static_cast<char>(valor));
    }
    return deCodigos8(codigos);
}

QString fCifrarTexto(const QString& texto, const QString& chave, bool cifrar, bool* ok) {
    if (ok) *ok = true;
    const QByteArray k = paraCodigos8(chave);
    QByteArray t = paraCodigos8(cifrar ? texto : fConverterHexa(texto, false, ok));
    if (!k.isEmpty())
        for (qsizetype i = 0; i < t.size(); ++i) t[i] = static_cast<char>(t[i] ^ k[i % k.size()]);
    const QString resultado = deCodigos8(t);
    return cifrar ? fConverterHexa(resultado, true) : resultado;
}

qint32 fSomaCaracteres(const QString& texto) {
    qint32 soma = 0;
    // Each code counts as unsigned, so "AB" sums to 65 + 66 = 131.
    for (char b : paraCodigos8(texto)) soma += static_cast<unsigned char>(b);
    return soma;
}

}  // namespace vvz
