#pragma once
// The head of an HTTP/1.1 answer and its chunked body, read from bytes that come straight from
// the network. Invariant: no byte is read past the length given, and every number taken from
// the text (status, lengths, part sizes) is checked before it is used.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace vvz {

/// The most a head (status line and fields) may take; a longer one is refused.
constexpr std::size_t kTamanhoMaximoCabecalhoHttp = 64 * 1024;

/// What the transfer needs from the head of an answer.
struct CabecalhoHttp {
    int status = 0;
    QByteArray motivo;          ///< the reason phrase ("Not Found"), maybe empty
    std::int64_t tamanho = -1;  ///< the body's length; -1 when it ends with the connection
    bool emPartes = false;      ///< the body comes in chunked parts
    QByteArray local;           ///< Location, as sent
    QByteArray tipo;            ///< Content-Type, as sent
};

enum class LeituraHttp { incompleta, pronta, invalida };

/// Reads one head from the start of the bytes. pronta: `usados` is what it took, blank line
/// included; incompleta: more must come (and it is still under the maximum); invalida: it is
/// not a head this client accepts. A 204 or 304 answer has an empty body.
LeituraHttp fLerCabecalhoHttp(const char* dados, std::size_t tamanho, CabecalhoHttp& cabecalho,
                              std::size_t& usados);

/// A chunked body decoded as it arrives, in place: the data of the parts moves to the front of
/// the bytes given, their sizes, extensions and trailer fields are dropped.
class PartesHttp {
public:
    /// Decodes the bytes and returns how many bytes of the body now start them. Bytes after
    /// the last part's trailer are ignored.
    std::size_t decodificar(char* dados, std::size_t tamanho);
    /// The last part and its trailer have come.
    bool fim() const { return estado_ == Estado::fim; }
    bool invalida() const { return estado_ == Estado::invalida; }

private:
    enum class Estado {
        tamanho,      // hexadecimal digits of the part's size
        aposTamanho,  // blanks or an extension before the line's end
        dados,
        fimDados,  // the CRLF after a part's data
        trailer,   // fields after the last part, up to a blank line
        fim,
        invalida
    };
    Estado estado_ = Estado::tamanho;
    std::uint64_t restante_ = 0;  // the size being read, then the data still to come
    bool digitos_ = false;        // the size line has a digit
    bool extensao_ = false;       // an extension of the size line is being skipped
    std::size_t linha_ = 0;       // bytes of the current size or trailer line
    std::size_t trailerTotal_ = 0;
    bool cr_ = false;  // the last byte was a CR
};

}  // namespace vvz
