// The reader of an answer's head and of chunked bodies, on hostile and ordinary bytes: whole,
// and cut at every place the network may cut them.

#include "net/RespostaHttp.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <string>

using namespace vvz;

namespace {

// Outcome of one head read: the state, the parsed head and how many bytes it took, which is where
// the body begins.
struct Cabecalho {
    LeituraHttp leitura;
    CabecalhoHttp cabecalho;
    std::size_t usados = 0;
};

// Pointer and length, the form in which network reads arrive.
Cabecalho ler(const QByteArray& bytes) {
    Cabecalho c;
    c.leitura = fLerCabecalhoHttp(bytes.constData(), static_cast<std::size_t>(bytes.size()),
                                  c.cabecalho, c.usados);
    return c;
}

/// The body decoded from pieces of that size (0: all at once), and how the decoder ended.
struct Partes {
    QByteArray corpo;
    bool fim = false;
    bool invalida = false;
};

// One decoder is fed every piece in turn. Each call works on the piece's own buffer and returns
// how many body bytes it left at the front, so exactly those are appended.
Partes decodificar(const QByteArray& bytes, qsizetype pedaco) {
    PartesHttp partes;
    Partes r;
    // 0 means a single piece that holds everything.
    if (pedaco == 0) pedaco = bytes.size();
    for (qsizetype i = 0; i < bytes.size(); i += pedaco) {
        QByteArray pedacoAtual = bytes.mid(i, pedaco);
        const std::size_t n =
            partes.decodificar(pedacoAtual.data(), static_cast<std::size_t>(pedacoAtual.size()));
        r.corpo += pedacoAtual.left(static_cast<qsizetype>(n));
    }
    r.fim = partes.fim();
    r.invalida = partes.invalida();
    return r;
}

}  // namespace

// "corpo" follows every head, so usados must land exactly on the body's first byte. A tamanho of
// -1 means no length: the body runs to the close.
TEST(CabecalhoHttp, AcceptedHeads) {
    const struct {
        const char* bytes;
        int status;
        const char* motivo;
        std::int64_t tamanho;
        bool emPartes;
        const char* local;
        const char* tipo;
    } casos[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: application/x\r\n\r\n", 200, "OK",
         5, false, "", "application/x"},
        // Bare line feeds, HTTP/1.0, no length: the body runs to the close.
        {"HTTP/1.0 404 Not Found\nServer: x\n\n", 404, "Not Found", -1, false, "", ""},
        {"HTTP/1.1 200\r\n\r\n", 200, "", -1, false, "", ""},
        {"HTTP/1.1 200 \r\n\r\n", 200, "", -1, false, "", ""},
        // Chunked wins over a length; another last coding runs to the close.
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n", 200,
         "OK", -1, true, "", ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\nContent-Length: 10\r\n\r\n", 200,
         "OK", -1, false, "", ""},
        // The same length twice is one length; names in any case, blanks around values.
        {"HTTP/1.1 200 OK\r\ncontent-length:7\r\nCONTENT-LENGTH: \t7 \r\n\r\n", 200, "OK", 7, false,
         "", ""},
        {"HTTP/1.1 302 Found\r\nLocation: /a b\r\nLocation: /other\r\n\r\n", 302, "Found", -1,
         false, "/a b", ""},
        // No body whatever the fields say.
        {"HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n", 204, "No Content", 0, false, "",
         ""},
        {"HTTP/1.1 100 Continue\r\n\r\n", 100, "Continue", -1, false, "", ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 999999999999999999\r\n\r\n", 200, "OK",
         999999999999999999LL, false, "", ""},
    };
    for (const auto& k : casos) {
        const QByteArray bytes = QByteArray(k.bytes) + "corpo";
        const Cabecalho c = ler(bytes);
        ASSERT_EQ(c.leitura, LeituraHttp::pronta) << k.bytes;
        EXPECT_EQ(c.cabecalho.status, k.status) << k.bytes;
        EXPECT_EQ(c.cabecalho.motivo, QByteArray(k.motivo)) << k.bytes;
        EXPECT_EQ(c.cabecalho.tamanho, k.tamanho) << k.bytes;
        EXPECT_EQ(c.cabecalho.emPartes, k.emPartes) << k.bytes;
        EXPECT_EQ(c.cabecalho.local, QByteArray(k.local)) << k.bytes;
        EXPECT_EQ(c.cabecalho.tipo, QByteArray(k.tipo)) << k.bytes;
        EXPECT_EQ(bytes.mid(static_cast<qsizetype>(c.usados)), QByteArray("corpo")) << k.bytes;
    }
}

// Only truncated heads are incompleta; every malformed one is invalida. For example, a
// Content-Length of nineteen nines is over the int64 maximum 9223372036854775807, while the
// eighteen nines accepted above fit.
TEST(CabecalhoHttp, RefusedAndIncompleteHeads) {
    const struct {
        QByteArray bytes;
        LeituraHttp leitura;
    } casos[] = {
        {"", LeituraHttp::incompleta},
        {"HTTP/1.1 200 OK\r\nContent-Le", LeituraHttp::incompleta},
        {"HTTP/1.1 200 OK\r\n", LeituraHttp::incompleta},
        {"HTTP/2 200 OK\r\n\r\n", LeituraHttp::invalida},
        {"ICY 200 OK\r\n\r\n", LeituraHttp::invalida},
        {"HTTP/1.1 20 OK\r\n\r\n", LeituraHttp::invalida},
        {"HTTP/1.1 600 X\r\n\r\n", LeituraHttp::invalida},
        {"HTTP/1.1 099 X\r\n\r\n", LeituraHttp::invalida},
        {"HTTP/1.1 200OK\r\n\r\n", LeituraHttp::invalida},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n",
         LeituraHttp::invalida},
        {"HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\n", LeituraHttp::invalida},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5 5\r\n\r\n", LeituraHttp::invalida},
        {"HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n", LeituraHttp::invalida},
        {"HTTP/1.1 200 OK\r\nContent-Length: 9999999999999999999\r\n\r\n", LeituraHttp::invalida},
        {"HTTP/1.1 200 OK\r\nContent-Length : 5\r\n\r\n", LeituraHttp::invalida},
        {"HTTP/1.1 200 OK\r\n: 5\r\n\r\n", LeituraHttp::invalida},
        {"HTTP/1.1 200 OK\r\nsem dois pontos\r\n\r\n", LeituraHttp::invalida},
        {"HTTP/1.1 200 OK\r\nX: a\r\n folded\r\n\r\n", LeituraHttp::invalida},
        {"HTTP/1.1 200 OK\r\nX: a\rContent-Length: 5\r\n\r\n", LeituraHttp::invalida},
        {QByteArray("HTTP/1.1 200 OK\r\nX: a\0b\r\n\r\n", 27), LeituraHttp::invalida},
    };
    // The NUL case gives its size, 27 bytes, so the zero byte stays in: 17 for the status line, 4
    // for "X: a", the NUL, "b", then two CR LF.
    for (const auto& k : casos) {
        const Cabecalho c = ler(k.bytes);
        EXPECT_EQ(c.leitura, k.leitura) << k.bytes.toStdString();
        // A refused or incomplete head consumes nothing: usados stays 0.
        EXPECT_EQ(c.usados, 0u) << k.bytes.toStdString();
    }

    // A head that never ends is refused at the maximum, not read on forever.
    QByteArray longo = "HTTP/1.1 200 OK\r\n";
    // Filler lines bring the head to within 100 bytes of kTamanhoMaximoCabecalhoHttp without
    // ending it.
    while (static_cast<std::size_t>(longo.size()) < kTamanhoMaximoCabecalhoHttp - 100)
        longo += "X-Enchimento: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
    EXPECT_EQ(ler(longo).leitura, LeituraHttp::incompleta);
    // The same head, closed by a blank line and still under the maximum, reads.
    EXPECT_EQ(ler(longo + "\r\n").leitura, LeituraHttp::pronta);
    // 200 more bytes push the head that never ends past the maximum, so it is refused instead of
    // waited on.
    longo += QByteArray(200, 'a');
    EXPECT_EQ(ler(longo).leitura, LeituraHttp::invalida);
}

// Each case is decoded whole and in pieces of 1, 2, 3 and 7 bytes. Cuts thus fall inside the size,
// the extension, the CR LF and the data, and every split must give the same body and end state.
TEST(PartesHttp, DecodesAcrossEveryCut) {
    const struct {
        QByteArray bytes;
        const char* corpo;
        bool fim, invalida;
    } casos[] = {
        {"5\r\nhello\r\n6;nome=\"v;x\"\r\n world\r\n0\r\nTrailer: x\r\n\r\n", "hello world", true,
         false},
        {"A\r\n0123456789\r\n0\r\n\r\n", "0123456789", true, false},
        {"0005 \t\r\nhello\r\n000\r\n\r\n", "hello", true, false},
        {"5\nhello\n0\n\n", "hello", true, false},
        // What follows the last part is not body.
        {"0\r\n\r\nlixo", "", true, false},
        // Not there yet.
        {"5\r\nhel", "hel", false, false},
        {"5\r\nhello\r\n0\r\n", "hello", false, false},
        {"5\r\nhelloX\r\n0\r\n\r\n", "hello", false, true},
        {"\r\n", "", false, true},
        {"x\r\n", "", false, true},
        {"5 x\r\nhello\r\n", "", false, true},
        {"fffffffffffffffff\r\n", "", false, true},
        {"-5\r\nhello\r\n", "", false, true},
    };
    // "fffffffffffffffff" has 17 hex digits, 68 bits, more than 64, so it is refused; "-5" and "5
    // x" fail as sizes.
    for (const auto& k : casos)
        for (qsizetype pedaco : {0, 1, 2, 3, 7}) {
            // Body bytes decoded before an error are kept: "5\r\nhelloX" yields "hello" and then
            // invalida, since the data must be followed by a line end.
            const Partes p = decodificar(k.bytes, pedaco);
            EXPECT_EQ(p.corpo, QByteArray(k.corpo)) << k.bytes.toStdString() << " / " << pedaco;
            EXPECT_EQ(p.fim, k.fim) << k.bytes.toStdString() << " / " << pedaco;
            EXPECT_EQ(p.invalida, k.invalida) << k.bytes.toStdString() << " / " << pedaco;
        }

    // Lines without end and trailers without end are refused, not counted forever.
    EXPECT_TRUE(decodificar("5;" + QByteArray(5000, 'e'), 0).invalida);
    // A trailer line of 70 KiB without end, after the last part, is refused.
    EXPECT_TRUE(decodificar("0\r\nX: " + QByteArray(70 * 1024, 'a'), 0).invalida);
    // 5000 zeros with no line end are refused, though their value would be zero.
    EXPECT_TRUE(decodificar(QByteArray(5000, '0'), 0).invalida);
}
