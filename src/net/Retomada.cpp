/*
 * Writes and strictly reads the three-line resume record, and picks the validator stored in it.
 * fLerRetomada accepts only exactly what fTextoRetomada produces, checking the validator with the
 * same rule used when choosing one from a response.
 */
#include "Retomada.h"

#include <QList>

namespace vvz {

namespace {

constexpr qsizetype kMaiorValidador = 512;
// A size is a decimal number of at most this many digits: no overflow, no sign, no blank, no
// leading zero.
constexpr qsizetype kMaisDigitos = 18;

const QByteArray kEndereco = "endereco=";
const QByteArray kValidador = "validador=";
const QByteArray kTamanho = "tamanho=";

// Bytes of 0x80 and up pass, so UTF-8 addresses are allowed; only control bytes are refused.
bool imprimivel(QByteArrayView texto) {
    for (char c : texto)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

QByteArray fTextoRetomada(const Retomada& retomada) {
    return kEndereco + retomada.endereco.toUtf8() + '\n' + kValidador + retomada.validador + '\n' +
           kTamanho + QByteArray::number(static_cast<qlonglong>(retomada.tamanho)) + '\n';
}

bool fValidadorAceitavel(QByteArrayView validador) {
    if (validador.isEmpty() || validador.size() > kMaiorValidador) return false;
    // Whether char is signed or not, bytes from 0x80 up fail one of these tests, so only printable
    // ASCII passes.
    for (char c : validador)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

QByteArray fValidadorDaResposta(const QByteArray& etag, const QByteArray& ultimaModificacao) {
    // A weak ETag such as W/"x" is skipped even when printable, falling back to Last-Modified.
    if (!etag.startsWith("W/") && fValidadorAceitavel(etag)) return etag;
    if (fValidadorAceitavel(ultimaModificacao)) return ultimaModificacao;
    return {};
}

std::optional<Retomada> fLerRetomada(QByteArrayView texto) {
    if (texto.size() > kTamanhoMaximoRetomada || !texto.endsWith('\n')) return std::nullopt;
    // With the final newline removed, exactly three lines must remain; a trailing blank line makes
    // four and is refused.
    const QList<QByteArray> linhas = texto.chopped(1).toByteArray().split('\n');
    if (linhas.size() != 3 || !linhas[0].startsWith(kEndereco) ||
        !linhas[1].startsWith(kValidador) || !linhas[2].startsWith(kTamanho))
        return std::nullopt;
    Retomada r;
    const QByteArray endereco = linhas[0].mid(kEndereco.size());
    r.endereco = QString::fromUtf8(endereco);
    // Bytes that are no UTF-8 would come back other than they were written.
    if (endereco.isEmpty() || !imprimivel(endereco) || r.endereco.toUtf8() != endereco)
        return std::nullopt;
    r.validador = linhas[1].mid(kValidador.size());
    if (!fValidadorAceitavel(r.validador)) return std::nullopt;
    const QByteArray tamanho = linhas[2].mid(kTamanho.size());
    // At most 18 digits and no leading zero, so 999999999999999999 fits in int64_t, while "0" and
    // "007" are refused.
    if (tamanho.isEmpty() || tamanho.size() > kMaisDigitos || tamanho.startsWith('0'))
        return std::nullopt;
    for (char c : tamanho) {
        if (c < '0' || c > '9') return std::nullopt;
        r.tamanho = r.tamanho * 10 + (c - '0');
    }
    if (r.tamanho <= 0) return std::nullopt;
    return r;
}

}  // namespace vvz
