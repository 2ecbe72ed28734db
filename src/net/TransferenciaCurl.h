#pragma once
// One HTTP request on libcurl, driven from the caller's own thread by its Qt event loop: curl's
// multi interface says which sockets to watch and when to wake, one QSocketNotifier per socket
// and one QTimer do the watching, so every wait of the caller keeps the window live and no
// thread is needed. Nothing is told from inside curl: its callbacks take notes and hand the
// body to the receiver, and the signals go out once curl has returned, so a handler may stop
// the transfer, delete it or wait in a nested event loop.
//
// Every request reaches the server (no cache on the way answers it) and asks for the bytes as
// they are stored: a body that comes compressed anyway is refused, never unpacked.

#include <QByteArray>
#include <QByteArrayView>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vvz {

/// The proxy the system's settings give for that address; NoProxy when none.
QNetworkProxy fProxyDoSistema(const QUrl& url);

/// A proxy as the messages name it: "host:port".
QString fNomeProxy(const QNetworkProxy& proxy);

/// "Erro HTTP 404 (não encontrado)": the status and, for the common ones, what it means.
QString fTextoErroHttp(int status);

/// The part of the file a 206 answer carries, from its Content-Range ("bytes 100-299/300").
struct FaixaHttp {
    std::int64_t inicio = 0;
    std::int64_t fim = 0;  ///< the last byte, included
    std::int64_t total = 0;
};
/// No value unless it is one byte range, inside a total that is given.
std::optional<FaixaHttp> fLerFaixaHttp(QByteArrayView valor);

/// What to ask and how long to wait.
struct PedidoHttp {
    QUrl url;
    /// curl follows up to 10 redirects, never from https to anything else; otherwise a redirect
    /// is the answer.
    bool seguirRedirecionamentos = false;
    /// The whole request may take this long; 0: no bound.
    int prazoMs = 0;
    /// Less than 1 KiB a second over this many seconds fails the request; 0: no bound.
    int segundosLentidao = 0;
    /// Only the bytes from this one on (Range), and only while the file is still the one the
    /// validator names (If-Range); otherwise the server sends it whole.
    std::int64_t desde = 0;
    QByteArray validador;
    /// The body waits for aceitarCorpo() once the head has come.
    bool corpoAposAceite = false;
    /// Only the connection to the site (or to the proxy that leads there): nothing is asked.
    bool soConectar = false;
};

/// The head of the final answer.
struct CabecalhoHttp {
    int status = 0;
    std::int64_t tamanho = -1;  ///< Content-Length; -1 when not given
    QByteArray tipo;            ///< Content-Type
    QByteArray local;           ///< Location, as sent
    QByteArray etag;
    QByteArray ultimaModificacao;  ///< Last-Modified
    QByteArray faixa;              ///< Content-Range
};

class TransferenciaCurl : public QObject {
    Q_OBJECT
public:
    enum class Falha {
        nenhuma,
        conexao,           ///< the site could not be reached, or the connection broke
        proxy,             ///< the system's proxy could not be reached, or would not lead there
        certificado,       ///< the secure connection failed: the site's certificate, mostly
        prazo,             ///< nothing came in time, or the whole request took too long
        lentidao,          ///< less than 1 KiB a second over the time given
        interrompida,      ///< the answer ended before the size it announced
        resposta,          ///< not an answer this client takes (no HTTP, compressed, broken)
        redirecionamento,  ///< a loop, or a way from https to plain http
        receptor,          ///< the receiver refused the bytes
        outra,
    };
    /// Takes the body's bytes as they come; false stops the transfer (Falha::receptor).
    using Receptor = std::function<bool(const char* dados, std::size_t tamanho)>;

    /// Nothing happens before iniciar(), so that the caller can connect first.
    explicit TransferenciaCurl(PedidoHttp pedido, QObject* pai = nullptr);
    /// Stops a transfer still running, without any signal.
    ~TransferenciaCurl() override;

    void setReceptor(Receptor receptor);
    /// Starts on the next pass of the event loop.
    void iniciar();
    /// Stops at once, without any further signal; the receiver is not called again.
    void parar();
    /// The body that waits after the head may come (corpoAposAceite).
    void aceitarCorpo();

    const PedidoHttp& pedido() const;
    const QUrl& url() const;
    /// The proxy the request goes through (NoProxy when none), once started.
    const QNetworkProxy& proxy() const;
    /// Valid from cabecalhoRecebido on.
    const CabecalhoHttp& cabecalho() const;
    /// Body bytes handed to the receiver.
    std::int64_t recebidos() const;
    /// Ended, and the answer came whole (or, only connecting, the connection was made).
    bool completa() const;
    Falha falha() const;
    /// Why it failed, as the operator reads it; empty when it did not.
    QString textoErro() const;
    /// What the head's error status means ("Erro HTTP 404 (não encontrado)"); a 407 names the
    /// proxy that wants a login.
    QString textoStatus() const;

Q_SIGNALS:
    /// The request is about to go out (to the site, or to the proxy).
    void conectando();
    /// The final head came; with corpoAposAceite the body now waits for aceitarCorpo().
    void cabecalhoRecebido();
    /// Body bytes went to the receiver.
    void dadosRecebidos();
    /// Ended, whole or not: completa(), falha() and textoErro() say how.
    void terminou();

private:
    struct Privado;
    void pComecar();
    void pAgir(std::intptr_t soquete, int eventos);
    void pLerConclusoes();
    void pAvisar();

    std::unique_ptr<Privado> d;
};

}  // namespace vvz
