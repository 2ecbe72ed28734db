#pragma once
// What a cut download keeps beside its partial data so that the next one asks only for the
// rest: the address it came from, the server's validator of that file (sent back as If-Range,
// so that a file changed since is sent whole) and the file's whole size. A small text file of
// the package's folder, which anyone may have edited: it is read strictly, and anything that
// is not exactly what fTextoRetomada writes is no resume at all.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace vvz {

struct Retomada {
    QString endereco;
    QByteArray validador;
    std::int64_t tamanho = 0;
};

/// The most a resume file may hold; a larger one is not read.
inline constexpr qsizetype kTamanhoMaximoRetomada = 4096;

/// "endereco=...\nvalidador=...\ntamanho=...\n", each once, in this order.
QByteArray fTextoRetomada(const Retomada& retomada);
std::optional<Retomada> fLerRetomada(QByteArrayView texto);

/// A validator may go back in a request line as it is: printable ASCII only, and short.
bool fValidadorAceitavel(QByteArrayView validador);

/// The validator that asks for the rest of a file later: a strong ETag (a weak one never
/// matches a range), otherwise Last-Modified; empty when neither serves.
QByteArray fValidadorDaResposta(const QByteArray& etag, const QByteArray& ultimaModificacao);

}  // namespace vvz
