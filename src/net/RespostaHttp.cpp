/*
 * Parses an HTTP/1.x response head from a raw buffer and decodes a chunked body in place.
 * fLerCabecalhoHttp scans line by line within the head limit and keeps only the length, transfer
 * coding, Location and Content-Type. The caller finds the body at `usados` and chooses how to read
 * it from `tamanho` and `emPartes`. PartesHttp keeps its state between calls, so a body split
 * anywhere across network reads is decoded by calling decodificar on each arrival in order.
 */
#include "RespostaHttp.h"

#include <QByteArrayView>
#include <algorithm>
#include <cstring>

namespace vvz {

namespace {

// A size line (digits, blanks, extensions) longer than this is refused.
constexpr std::size_t kMaximoLinhaParte = 4096;
// The longest decimal Content-Length taken: 18 digits never overflow 63 bits.
constexpr qsizetype kMaximoDigitosTamanho = 18;

// Token characters for a field name; strchr also finds the string's terminator, so NUL is excluded
// explicitly.
bool caractereDeNome(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

QByteArrayView aparar(QByteArrayView v) {
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t')) v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t')) v.chop(1);
    return v;
}

bool igualSemCaixa(QByteArrayView a, const char* b) {
    return a.compare(QByteArrayView(b), Qt::CaseInsensitive) == 0;
}

/// "HTTP/1.x NNN reason": the version must be 1.x, the status three digits from 100 to 599.
bool lerStatus(QByteArrayView linha, CabecalhoHttp& c) {
    // Twelve bytes is the shortest accepted line, "HTTP/1.1 200"; the minor version is one digit
    // followed by a space.
    if (linha.size() < 12 || !linha.startsWith("HTTP/1.") || linha[7] < '0' || linha[7] > '9' ||
        linha[8] != ' ')
        return false;
    int status = 0;
    for (int i = 9; i < 12; ++i) {
        if (linha[i] < '0' || linha[i] > '9') return false;
        status = status * 10 + (linha[i] - '0');
    }
    if (status < 100 || status > 599) return false;
    // The status must end the line or be followed by a space, so "HTTP/1.1 2000" is refused.
    if (linha.size() > 12 && linha[12] != ' ') return false;
    c.status = status;
    c.motivo = aparar(linha.sliced(std::min<qsizetype>(12, linha.size()))).toByteArray();
    return true;
}

/// A decimal length, digits only.
bool lerTamanho(QByteArrayView v, std::int64_t& tamanho) {
    if (v.isEmpty() || v.size() > kMaximoDigitosTamanho) return false;
    std::int64_t t = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
        t = t * 10 + (c - '0');
    }
    tamanho = t;
    return true;
}

}  // namespace

LeituraHttp fLerCabecalhoHttp(const char* dados, std::size_t tamanho, CabecalhoHttp& cabecalho,
                              std::size_t& usados) {
    cabecalho = CabecalhoHttp{};
    usados = 0;
    const std::size_t limite = std::min(tamanho, kTamanhoMaximoCabecalhoHttp);
    std::int64_t tamanhoCorpo = -1;
    bool codificado = false;
    std::size_t pos = 0;
    for (bool primeira = true;; primeira = false) {
        const auto* nl =
            pos < limite ? static_cast<const char*>(std::memchr(dados + pos, '\n', limite - pos))
                         : nullptr;
        // When there is no newline within the limit and the buffer already holds the maximum,
        // waiting longer cannot help, so the head is refused; for example, 70000 bytes with no
        // line end.
        if (nl == nullptr)
            return tamanho >= kTamanhoMaximoCabecalhoHttp ? LeituraHttp::invalida
                                                          : LeituraHttp::incompleta;
        std::size_t fim = static_cast<std::size_t>(nl - dados);
        const std::size_t proxima = fim + 1;
        if (fim > pos && dados[fim - 1] == '\r') --fim;
        const QByteArrayView linha(dados + pos, static_cast<qsizetype>(fim - pos));
        pos = proxima;
        // A CR or NUL inside a line would let the same bytes mean two things.
        if (linha.contains('\r') || linha.contains('\0')) return LeituraHttp::invalida;
        if (primeira) {
            if (!lerStatus(linha, cabecalho)) return LeituraHttp::invalida;
            continue;
        }
        if (linha.isEmpty()) break;
        const qsizetype doisPontos = linha.indexOf(':');
        // -1 means there is no colon and 0 an empty name; both are refused.
        if (doisPontos <= 0) return LeituraHttp::invalida;
        const QByteArrayView nome = linha.first(doisPontos);
        if (!std::all_of(nome.begin(), nome.end(), caractereDeNome)) return LeituraHttp::invalida;
        const QByteArrayView valor = aparar(linha.sliced(doisPontos + 1));
        if (igualSemCaixa(nome, "Content-Length")) {
            std::int64_t t = -1;
            // Two different lengths leave the body's end in doubt.
            if (!lerTamanho(valor, t) || (tamanhoCorpo >= 0 && t != tamanhoCorpo))
                return LeituraHttp::invalida;
            tamanhoCorpo = t;
        } else if (igualSemCaixa(nome, "Transfer-Encoding")) {
            codificado = true;
            // Only the last coding counts. With no comma lastIndexOf gives -1 and the whole value
            // is compared, while "gzip, chunked" compares "chunked". A later Transfer-Encoding
            // line overwrites emPartes.
            const qsizetype virgula = valor.lastIndexOf(',');
            cabecalho.emPartes = igualSemCaixa(aparar(valor.sliced(virgula + 1)), "chunked");
        } else if (igualSemCaixa(nome, "Location")) {
            // The first Location is kept; for Content-Type below, the last one.
            if (cabecalho.local.isEmpty()) cabecalho.local = valor.toByteArray();
        } else if (igualSemCaixa(nome, "Content-Type")) {
            cabecalho.tipo = valor.toByteArray();
        }
    }
    // usados covers the blank line, so the body starts at dados + usados.
    usados = pos;
    // A coding other than chunked runs to the connection's end, whatever length was given.
    cabecalho.tamanho = codificado ? -1 : tamanhoCorpo;
    // These statuses carry no body whatever the fields say, so the caller reads nothing after the
    // head.
    if (cabecalho.status == 204 || cabecalho.status == 304) {
        cabecalho.tamanho = 0;
        cabecalho.emPartes = false;
    }
    return LeituraHttp::pronta;
}

// saida never passes i, so body bytes only move toward the front. A part's data is copied in one
// step; every other byte is consumed one at a time.
std::size_t PartesHttp::decodificar(char* dados, std::size_t tamanho) {
    std::size_t saida = 0;
    std::size_t i = 0;
    const auto recusar = [&] {
        estado_ = Estado::invalida;
        return saida;
    };
    while (i < tamanho && estado_ != Estado::fim && estado_ != Estado::invalida) {
        if (estado_ == Estado::dados) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(restante_, tamanho - i));
            if (saida != i) std::memmove(dados + saida, dados + i, n);
            saida += n;
            i += n;
            restante_ -= n;
            if (restante_ == 0) {
                estado_ = Estado::fimDados;
                cr_ = false;
            }
            continue;
        }
        const char c = dados[i++];
        switch (estado_) {
            case Estado::tamanho: {
                int valor = -1;
                if (c >= '0' && c <= '9') valor = c - '0';
                if (c >= 'a' && c <= 'f') valor = c - 'a' + 10;
                if (c >= 'A' && c <= 'F') valor = c - 'A' + 10;
                if (valor >= 0) {
                    // Leading zeros are allowed; a size past 2^60 is not.
                    if ((restante_ >> 56) != 0 || ++linha_ > kMaximoLinhaParte) return recusar();
                    restante_ = restante_ * 16 + static_cast<unsigned>(valor);
                    digitos_ = true;
                    break;
                }
                if (!digitos_) return recusar();
                estado_ = Estado::aposTamanho;
                // Stepping back lets aposTamanho see this byte, so "5\n" ends the size line at
                // once.
                --i;  // the byte after the digits belongs to the rest of the line
                break;
            }
            case Estado::aposTamanho:
                if (++linha_ > kMaximoLinhaParte) return recusar();
                if (c == '\n') {
                    // A zero size marks the last part; its line ends the data and the trailer
                    // follows.
                    estado_ = restante_ == 0 ? Estado::trailer : Estado::dados;
                    linha_ = 0;
                    digitos_ = false;
                    extensao_ = false;
                } else if (c == ';') {
                    extensao_ = true;
                } else if (!extensao_ && c != ' ' && c != '\t' && c != '\r') {
                    return recusar();
                }
                break;
            case Estado::fimDados:
                // One optional CR, then LF: "\r\n" and "\n" pass, and "\r\r\n" is refused.
                if (c == '\r' && !cr_) {
                    cr_ = true;
                } else if (c == '\n') {
                    estado_ = Estado::tamanho;
                    restante_ = 0;
                } else {
                    return recusar();
                }
                break;
            case Estado::trailer:
                // All trailer bytes together are capped at the head's maximum, not each line
                // separately.
                if (++trailerTotal_ > kTamanhoMaximoCabecalhoHttp) return recusar();
                if (c == '\n') {
                    // linha_ counts the non-CR bytes of the trailer line and starts at 0 from the
                    // size line, so a line holding nothing but CRLF ends the body.
                    if (linha_ == 0) estado_ = Estado::fim;
                    linha_ = 0;
                } else if (c != '\r') {
                    ++linha_;
                }
                break;
            case Estado::dados:
            case Estado::fim:
            case Estado::invalida:
                break;
        }
    }
    return saida;
}

}  // namespace vvz
