/*
 * Runs one HTTP or HTTPS request on libcurl's multi interface inside the Qt event loop. curl names
 * the sockets and the one timer it wants watched, and QSocketNotifiers and a single-shot QTimer
 * call pAgir, which lets curl act, reads finished transfers and then emits pending signals. curl's
 * callbacks only take notes in Privado and hand body bytes to the receiver, so no signal comes
 * from inside a curl call. Failures become a Falha kind and a Portuguese text, and the first cause
 * noted is the one kept. iniciar starts on the next event-loop pass, aceitarCorpo releases a body
 * held back for the owner, and parar silences everything.
 */
#include "TransferenciaCurl.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>
#include <QElapsedTimer>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

namespace vvz {

namespace {

// Redirects curl follows for one request before it counts as a loop.
constexpr long kMaximoRedirecionamentos = 10;
// Below this many bytes a second, over the time the request allows, a site is too slow.
constexpr long kVelocidadeMinima = 1024;
// curl's receive buffer: the body comes in pieces up to this size, each written and hashed
// straight from it, so fewer and larger pieces cost less.
constexpr long kBufferRecepcao = 512 * 1024;
// The reachability test waits this long for a connection.
constexpr long kTempoConexaoMs = 5000;

// The function-local static runs curl_global_init only the first time it is reached, and C++ makes
// that first initialization happen once even if several threads arrive together.
void iniciarCurl() {
    // Once per process, before any handle.
    static const CURLcode pronto = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)pronto;
}

// Deleters that let unique_ptr own curl's handles and header list, so each is released with its
// matching curl call when its owner resets or is destroyed.
struct LiberarMulti {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct LiberarEasy {
    void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct LiberarLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
// A notifier may be dropped while its own signal is being handled (curl lets a socket go in the
// middle of an action), so it goes once the event loop is back.
struct LargarNotificador {
    void operator()(QSocketNotifier* n) const {
        // Disabled first, so no further activation reaches pAgir for a socket curl has already let
        // go while the deletion waits for the event loop.
        n->setEnabled(false);
        n->deleteLater();
    }
};
using Notificador = std::unique_ptr<QSocketNotifier, LargarNotificador>;

// The comparison ignores case, so "HTTPS" counts too. The result decides both the reachability
// trick and which schemes redirects may reach.
bool seguro(const QUrl& url) {
    return url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
}

/// A number of the text, all of it digits; -1 when it is not one.
std::int64_t numero(QByteArrayView texto) {
    // Eighteen digits at most keep n below 10^18, well inside int64, so the loop cannot overflow.
    // An empty text or any sign, space or letter gives -1: "00120" is 120, but "12a" and "-5" are
    // -1.
    if (texto.isEmpty() || texto.size() > 18) return -1;
    std::int64_t n = 0;
    for (char c : texto) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Portuguese reasons for the statuses the program expects to meet. Any other status gives nullptr,
// and the caller then shows the bare number.
const char* motivoStatus(int status) {
    switch (status) {
        case 400:
            return "requisição inválida";
        case 401:
            return "acesso não autorizado";
        case 403:
            return "acesso proibido";
        case 404:
            return "não encontrado";
        case 405:
            return "método não permitido";
        case 407:
            return "o proxy exige usuário e senha";
        case 408:
            return "o site esperou demais pela requisição";
        case 410:
            return "não existe mais";
        case 416:
            return "o trecho pedido está fora do arquivo";
        case 429:
            return "requisições demais";
        case 500:
            return "erro interno do servidor";
        case 501:
            return "não implementado";
        case 502:
            return "o servidor intermediário recebeu uma resposta inválida";
        case 503:
            return "serviço indisponível";
        case 504:
            return "o servidor intermediário não recebeu resposta a tempo";
        default:
            return nullptr;
    }
}

}  // namespace

// Asks Qt for the proxy of this URL. An empty list and a DefaultProxy answer both mean a direct
// connection, and only the first proxy offered is ever used.
QNetworkProxy fProxyDoSistema(const QUrl& url) {
    // Set again on every request, so that a change to the system's settings counts at once.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    if (proxies.isEmpty() || proxies.front().type() == QNetworkProxy::DefaultProxy)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return proxies.front();
}

// Host and port as shown in messages, e.g. "proxy:3128".
QString fNomeProxy(const QNetworkProxy& proxy) {
    return proxy.hostName() + QLatin1Char(':') + QString::number(proxy.port());
}

// Builds the status text: 404 gives "Erro HTTP 404 (não encontrado)", while 418 has no reason and
// gives just "Erro HTTP 418".
QString fTextoErroHttp(int status) {
    const QString texto = QStringLiteral("Erro HTTP %1").arg(status);
    const char* motivo = motivoStatus(status);
    return motivo ? texto + QStringLiteral(" (") + QString::fromUtf8(motivo) + QLatin1Char(')')
                  : texto;
}

// Parses a Content-Range value: "bytes 100-199/1000" gives inicio 100, fim 199, total 1000. These
// all give nullopt: a missing "bytes " prefix, a "*" total (not digits, so -1), an end before the
// start, or a total not beyond the end. "bytes 0-99/100" passes, since total 100 is greater than
// fim 99.
std::optional<FaixaHttp> fLerFaixaHttp(QByteArrayView valor) {
    QByteArrayView v = valor.trimmed();
    if (!v.startsWith("bytes ")) return std::nullopt;
    v = v.sliced(6).trimmed();
    const qsizetype traco = v.indexOf('-');
    const qsizetype barra = v.indexOf('/');
    // The dash must come after at least one character, so a start exists, and the slash must leave
    // at least one character for fim between them.
    if (traco <= 0 || barra <= traco + 1) return std::nullopt;
    FaixaHttp f;
    f.inicio = numero(v.first(traco));
    f.fim = numero(v.sliced(traco + 1, barra - traco - 1));
    f.total = numero(v.sliced(barra + 1));
    if (f.inicio < 0 || f.fim < f.inicio || f.total <= f.fim) return std::nullopt;
    return f;
}

// The transfer's whole state, owned by TransferenciaCurl through d. curl's callbacks get its
// address as their user pointer, so it must stay in place while the handles live.
struct TransferenciaCurl::Privado {
    Privado(TransferenciaCurl* d, PedidoHttp p) : dono(d), pedido(std::move(p)) {}

    TransferenciaCurl* dono;
    PedidoHttp pedido;
    // Takes each piece of body as it arrives. Returning false aborts the transfer with
    // Falha::receptor, and parar clears it so no byte goes out afterwards.
    Receptor receptor;
    QNetworkProxy proxy{QNetworkProxy::NoProxy};
    std::unique_ptr<CURLM, LiberarMulti> multi;
    std::unique_ptr<CURL, LiberarEasy> easy;
    // The request's extra header lines, kept here because the easy handle refers to the list for
    // as long as it runs.
    std::unique_ptr<curl_slist, LiberarLista> campos;
    // curl writes a readable error text here, and detalhe prefers it over curl's generic text for
    // the code.
    char erro[CURL_ERROR_SIZE] = {};
    // Single-shot timer that curl starts and stops through aoRelogio. On timeout it calls pAgir
    // with CURL_SOCKET_TIMEOUT.
    QTimer relogio;
    struct Vigia {
        Notificador leitura, escrita;
    };
    // Read and write notifiers for each socket curl asks to have watched. They are created on
    // demand and dropped when curl removes the socket.
    std::map<curl_socket_t, Vigia> vigias;

    // iniciado keeps pComecar from running twice. noMulti tells whether the easy handle sits in
    // the multi handle, so it is removed only once.
    bool iniciado = false;
    bool noMulti = false;
    bool parado = false;  // by the owner: no further signal, no further byte
    // With corpoAceito false the body is held in curl until aceitarCorpo is called. pausado notes
    // that curl really was paused, so aceitarCorpo knows whether it must resume it.
    bool corpoAceito = true;
    bool pausado = false;
    // A head is final only once its body starts or the transfer ends: curl itself may ask again
    // (a proxy's demand for a login it has), and passes such a head's body over.
    bool candidato = false;
    // Pending flags are set by the callbacks and by concluir, and cleared as pAvisar emits the
    // matching signal.
    bool cabecalhoPendente = false;
    bool dadosPendentes = false;
    bool fimPendente = false;
    // Set only when curl ended with success and nothing failed, and, except for a connection test,
    // when a final head was seen.
    bool completa = false;
    CabecalhoHttp cabecalho;
    // Body bytes the receiver accepted, counted for progress and for the message about an
    // interrupted answer.
    std::int64_t recebidos = 0;
    Falha falha = Falha::nenhuma;
    QString textoErro;
    QElapsedTimer desdeUltimosBytes;  // head or body

    // --- curl's callbacks: notes only, and the body to the receiver --------------------------

    static int aoSoquete(CURL*, curl_socket_t s, int oQue, void* usuario, void*) {
        // curl names a socket and the directions it wants watched. A removal erases the socket's
        // entry, and its notifiers then go through LargarNotificador. Any other request turns each
        // direction's notifier on or off: CURL_POLL_IN enables the read notifier and disables a
        // write notifier left over from sending the request.
        auto* d = static_cast<Privado*>(usuario);
        if (oQue == CURL_POLL_REMOVE) {
            d->vigias.erase(s);
            return 0;
        }
        // operator[] creates the entry the first time curl mentions a socket.
        Vigia& v = d->vigias[s];
        d->vigiar(v.leitura, s, QSocketNotifier::Read, (oQue & CURL_POLL_IN) != 0, CURL_CSELECT_IN);
        d->vigiar(v.escrita, s, QSocketNotifier::Write, (oQue & CURL_POLL_OUT) != 0,
                  CURL_CSELECT_OUT);
        return 0;
    }

    // curl keeps one timer. A negative delay cancels it and zero fires it on the next pass of the
    // event loop. Larger delays are clamped to INT_MAX because QTimer takes an int.
    static int aoRelogio(CURLM*, long ms, void* usuario) {
        auto* d = static_cast<Privado*>(usuario);
        if (ms < 0)
            d->relogio.stop();
        else
            d->relogio.start(static_cast<int>(std::min<long>(ms, INT_MAX)));
        return 0;
    }

    // Receives each head line as curl reads it. A line starting with HTTP/ begins a new head, so
    // any earlier candidate is dropped. Other non-empty lines are accepted as they are, since the
    // fields are read later through campo. The blank line ("\r\n" or "\n") ends the head.
    // Returning 0 instead of n makes curl abort, so that is how a refused head stops the transfer,
    // and after parar every call returns 0 for the same reason.
    static std::size_t aoCabecalho(char* linha, std::size_t, std::size_t n, void* usuario) {
        auto* d = static_cast<Privado*>(usuario);
        if (d->parado) return 0;
        d->desdeUltimosBytes.start();
        if (n >= 5 && std::memcmp(linha, "HTTP/", 5) == 0) d->candidato = false;
        const bool vazia = n <= 2 && (n == 0 || linha[0] == '\r' || linha[0] == '\n');
        if (!vazia) return n;
        return d->fimDoCabecalho() ? n : 0;
    }

    static std::size_t aoReceber(char* dados, std::size_t, std::size_t n, void* usuario) {
        auto* d = static_cast<Privado*>(usuario);
        if (d->parado) return 0;
        // The first body byte proves the last head final, so that head is marked for announcement
        // before any data.
        d->confirmarCabecalho();
        // The owner decides on the head first: till then the bytes wait in curl.
        if (!d->corpoAceito) {
            d->pausado = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        d->desdeUltimosBytes.start();
        // An empty piece is answered with 0, which equals n and so is not an abort.
        if (n == 0) return 0;
        // A refusing receiver marks the failure first. Returning 0 then ends curl with an error
        // code that falhar ignores, because the first cause is kept.
        if (d->receptor && !d->receptor(dados, n)) {
            d->falhar(Falha::receptor, {});
            return 0;
        }
        d->recebidos += static_cast<std::int64_t>(n);
        d->dadosPendentes = true;
        return n;
    }

    // Turns one direction's notifier on or off. A direction curl no longer wants is only disabled,
    // so it can be enabled again later. A missing notifier is created and connected to pAgir with
    // this socket and the curl event bit it stands for, and the connection is tied to dono, so it
    // ends with the transfer.
    void vigiar(Notificador& n, curl_socket_t s, QSocketNotifier::Type tipo, bool ligar,
                int evento) {
        if (!ligar) {
            if (n) n->setEnabled(false);
            return;
        }
        if (!n) {
            n.reset(new QSocketNotifier(static_cast<qintptr>(s), tipo));
            QObject::connect(n.get(), &QSocketNotifier::activated, dono,
                             [dono = dono, s, evento] { dono->pAgir(s, evento); });
        }
        n->setEnabled(true);
    }

    // Looks up a response field by name in the last request's head (the -1), taking its first
    // occurrence. A missing field gives an empty array, and a present one gives its trimmed value.
    QByteArray campo(const char* nome) const {
        curl_header* h = nullptr;
        if (curl_easy_header(easy.get(), nome, 0, CURLH_HEADER, -1, &h) != CURLHE_OK || !h)
            return {};
        return QByteArray(h->value).trimmed();
    }

    /// The blank line that ends a head: an interim answer or a redirect curl follows is passed
    /// over; a final one is noted, and refused when it comes compressed.
    bool fimDoCabecalho() {
        // A status below 200 is an interim answer such as 100 Continue, and the head that follows
        // decides.
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        if (status < 200) return true;
        const QByteArray local = campo("Location");
        // A redirect counts as followed only when it has a Location to go to. A 3xx without one,
        // or any 3xx when redirects are off, becomes the final head.
        if (pedido.seguirRedirecionamentos && status >= 300 && status < 400 && !local.isEmpty())
            return true;
        // The head is rebuilt from scratch so nothing from an earlier candidate lingers. tamanho
        // stays -1 when curl knows no length.
        cabecalho = {};
        cabecalho.status = static_cast<int>(status);
        curl_off_t tamanho = -1;
        curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &tamanho);
        cabecalho.tamanho = tamanho;
        char* tipo = nullptr;
        curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_TYPE, &tipo);
        if (tipo) cabecalho.tipo = QByteArray(tipo);
        cabecalho.local = local;
        cabecalho.etag = campo("ETag");
        cabecalho.ultimaModificacao = campo("Last-Modified");
        cabecalho.faixa = campo("Content-Range");
        const QByteArray codificacao = campo("Content-Encoding").toLower();
        // The bytes counted and hashed must be the file's: a compressed body is never taken
        // for it.
        if (status < 300 && !codificacao.isEmpty() && codificacao != "identity") {
            // Only heads below 300 are checked, since an error page's body is not the file.
            // Returning false makes aoCabecalho abort the transfer, and this failure is the one
            // kept.
            falhar(Falha::resposta,
                   QStringLiteral("O site mandou o arquivo compactado (%1) sem que fosse pedido")
                       .arg(QString::fromLatin1(codificacao)));
            return false;
        }
        // The head is noted but not announced yet. confirmarCabecalho makes it pending once its
        // body begins or the transfer ends, unless a new status line drops it first.
        candidato = true;
        return true;
    }

    // Promotes the candidate head to pending once. It is called at every body piece and at the
    // end, and only the first call after a candidate acts.
    void confirmarCabecalho() {
        if (!candidato) return;
        candidato = false;
        cabecalhoPendente = true;
    }

    // Keeps only the first failure. curl's own code for an abort a callback caused arrives later
    // through classificar and must not overwrite the real cause.
    void falhar(Falha f, const QString& texto) {
        if (falha != Falha::nenhuma) return;
        falha = f;
        textoErro = texto;
    }

    // --- the request -------------------------------------------------------------------------

    bool configurar() {
        // Fresh handles are created on each call. If either is missing, nothing else is set and
        // the caller announces the end with this failure.
        iniciarCurl();
        multi.reset(curl_multi_init());
        easy.reset(curl_easy_init());
        if (!multi || !easy) {
            falhar(Falha::outra, QStringLiteral("Sem memória para a transferência"));
            return false;
        }
        // The multi handle reports its sockets and its timer to this object, which turns them into
        // Qt notifiers and the single-shot timer.
        curl_multi_setopt(multi.get(), CURLMOPT_SOCKETFUNCTION, &Privado::aoSoquete);
        curl_multi_setopt(multi.get(), CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi.get(), CURLMOPT_TIMERFUNCTION, &Privado::aoRelogio);
        curl_multi_setopt(multi.get(), CURLMOPT_TIMERDATA, this);

        CURL* e = easy.get();
        // User info and the fragment are never passed to curl.
        QUrl url = pedido.url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
        if (pedido.soConectar && seguro(url)) {
            // Only the way there is tried: a plain connection to the same port, so that no
            // handshake (nor a certificate) decides whether the site can be reached.
            url.setPort(url.port(443));
            url.setScheme(QStringLiteral("http"));
        }
        curl_easy_setopt(e, CURLOPT_URL, url.toEncoded().constData());
        // Any other scheme makes curl fail with CURLE_UNSUPPORTED_PROTOCOL. classificar reports
        // that as an invalid answer, or as a refused redirect when one was followed.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // erro lives in Privado, as long as the handle that writes into it.
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, erro);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Vuveruzarav");
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kBufferRecepcao);
        usarProxy();
        usarConfianca();
        // A reachability test only opens the connection, with its own short limits, and needs no
        // head, body or callbacks. concluir then accepts success without a status.
        if (pedido.soConectar) {
            curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 1L);
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, kTempoConexaoMs);
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, kTempoConexaoMs);
            return true;
        }

        curl_slist* lista = nullptr;
        for (const char* c : {// The bytes as stored, counted and hashed as they come.
                              "Accept-Encoding: identity",
                              // Every request reaches the server: no cache on the way answers.
                              "Cache-Control: no-cache", "Pragma: no-cache", "Connection: close"})
            lista = curl_slist_append(lista, c);
        // When resuming, the range "desde-" asks for everything from that byte on, e.g. "1048576-"
        // after one MiB already stored. With a validator, If-Range asks the server to send the
        // whole file with 200, instead of the range, when the file has changed.
        if (pedido.desde > 0) {
            curl_easy_setopt(
                e, CURLOPT_RANGE,
                (QByteArray::number(static_cast<qlonglong>(pedido.desde)) + '-').constData());
            if (!pedido.validador.isEmpty())
                lista = curl_slist_append(lista, ("If-Range: " + pedido.validador).constData());
        }
        // campos takes ownership of the list before curl gets it. The destructor resets the easy
        // handle before Privado, and so this list, goes.
        campos.reset(lista);
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, lista);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Privado::aoCabecalho);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Privado::aoReceber);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
        if (pedido.seguirRedirecionamentos) {
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaximoRedirecionamentos);
            // A secure start never continues in the clear.
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR,
                             seguro(pedido.url) ? "https" : "http,https");
        }
        // prazoMs bounds the whole transfer. At zero or below, the option is not set.
        if (pedido.prazoMs > 0)
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(pedido.prazoMs));
        // A rate below kVelocidadeMinima bytes a second, kept up for segundosLentidao seconds,
        // makes curl end with a timeout. classificarTempo tells this apart from silence.
        if (pedido.segundosLentidao > 0) {
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, kVelocidadeMinima);
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(pedido.segundosLentidao));
        }
        // With corpoAposAceite the body waits, paused inside curl, until the owner calls
        // aceitarCorpo after seeing the head.
        corpoAceito = !pedido.corpoAposAceite;
        return true;
    }

    void usarProxy() {
        CURL* e = easy.get();
        // The proxy Qt chooses for this URL is also kept for messages and for proxy().
        proxy = fProxyDoSistema(pedido.url);
        if (proxy.type() == QNetworkProxy::NoProxy) {
            // Qt has decided: curl must not take a proxy of its own from the environment.
            curl_easy_setopt(e, CURLOPT_PROXY, "");
            return;
        }
        // socks5h lets the proxy resolve the site's name. Any other proxy type is spoken to as an
        // HTTP proxy.
        const QString esquema = proxy.type() == QNetworkProxy::Socks5Proxy
                                    ? QStringLiteral("socks5h://")
                                    : QStringLiteral("http://");
        QUrl endereco(esquema + proxy.hostName());
        endereco.setPort(proxy.port());
        curl_easy_setopt(e, CURLOPT_PROXY, endereco.toEncoded().constData());
        // Which addresses pass the proxy by is Qt's decision too.
        curl_easy_setopt(e, CURLOPT_NOPROXY, "");
        // The proxy's answer to CONNECT does not reach aoCabecalho, so its status line cannot be
        // taken for the site's.
        curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        // Without a user no credentials are set, and a 407 then gives the message that the proxy
        // asks for a login. With a user, any method the proxy offers may be used.
        if (proxy.user().isEmpty()) return;
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, proxy.user().toUtf8().constData());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxy.password().toUtf8().constData());
        curl_easy_setopt(e, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }

    void usarConfianca() {
        CURL* e = easy.get();
#ifdef _WIN32
        // The authorities the system trusts, from its own store.
        curl_easy_setopt(e, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
        // The authorities as OpenSSL finds them: a libcurl built with a bundle of its own would
        // pass over the files these variables name.
        const QByteArray arquivo = qgetenv("SSL_CERT_FILE");
        if (!arquivo.isEmpty()) curl_easy_setopt(e, CURLOPT_CAINFO, arquivo.constData());
        const QByteArray pasta = qgetenv("SSL_CERT_DIR");
        if (!pasta.isEmpty()) curl_easy_setopt(e, CURLOPT_CAPATH, pasta.constData());
    }

    // --- the end -------------------------------------------------------------------------------

    void concluir(CURLcode codigo) {
        // Confirms a head whose body never came, such as an answer with an empty body, so it is
        // announced before the end.
        confirmarCabecalho();
        fimPendente = true;
        if (noMulti) {
            // Removed here so the handle is out of the multi handle before any signal. Clearing
            // noMulti keeps parar and the destructor from removing it again.
            curl_multi_remove_handle(multi.get(), easy.get());
            noMulti = false;
        }
        if (codigo == CURLE_OK && falha == Falha::nenhuma) {
            // Success without a head is an invalid answer, except for the connection test, which
            // never reads one.
            if (!pedido.soConectar && cabecalho.status == 0) {
                falhar(Falha::resposta, QStringLiteral("Resposta inválida do site"));
                return;
            }
            completa = true;
            return;
        }
        classificar(codigo);
    }

    // curl's own text, when it wrote one, says more than the generic text for the code.
    QString detalhe(CURLcode codigo) const {
        const QString texto = QString::fromUtf8(erro).trimmed();
        return texto.isEmpty() ? QString::fromUtf8(curl_easy_strerror(codigo)) : texto;
    }

    bool viaProxy() const {
        return proxy.type() != QNetworkProxy::NoProxy;
    }

    QString textoLoginProxy() const {
        return (proxy.user().isEmpty()
                    ? QStringLiteral("O proxy %1 exige usuário e senha (HTTP 407)")
                    : QStringLiteral("O proxy %1 recusou o usuário e a senha (HTTP 407)"))
            .arg(fNomeProxy(proxy));
    }

    // Turns curl's code into a Falha and a text, checking the proxy first. A CONNECT answer of 300
    // or more means the tunnel was refused, whatever code curl ended with. Example: a proxy
    // answering 403 gives "O proxy proxy:3128 recusou o caminho até o site (Erro HTTP 403 (acesso
    // proibido))".
    void classificar(CURLcode codigo) {
        const QString host = pedido.url.host();
        long resposta = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_HTTP_CONNECTCODE, &resposta);
        if (viaProxy() && resposta >= 300) {
            // The proxy would not open the way to the site.
            if (resposta == 407) return falhar(Falha::proxy, textoLoginProxy());
            return falhar(Falha::proxy,
                          QStringLiteral("O proxy %1 recusou o caminho até o site (%2)")
                              .arg(fNomeProxy(proxy), fTextoErroHttp(static_cast<int>(resposta))));
        }
        switch (codigo) {
            case CURLE_COULDNT_RESOLVE_PROXY:
                return falhar(
                    Falha::proxy,
                    QStringLiteral("O nome do proxy %1 não foi encontrado").arg(fNomeProxy(proxy)));
            case CURLE_COULDNT_RESOLVE_HOST:
                return falhar(Falha::conexao,
                              QStringLiteral("O nome do site %1 não foi encontrado").arg(host));
            case CURLE_COULDNT_CONNECT:
                // Behind a proxy the only connection made is to the proxy.
                if (viaProxy())
                    return falhar(Falha::proxy,
                                  QStringLiteral("Não foi possível conectar-se ao proxy %1")
                                      .arg(fNomeProxy(proxy)));
                return falhar(Falha::conexao,
                              QStringLiteral("Não foi possível conectar-se ao site %1").arg(host));
            case CURLE_PEER_FAILED_VERIFICATION:
                return falhar(Falha::certificado, textoCertificado(codigo));
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_ISSUER_ERROR:
            case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            case CURLE_SSL_INVALIDCERTSTATUS:
                return falhar(
                    Falha::certificado,
                    QStringLiteral("A conexão segura com o site falhou (%1)").arg(detalhe(codigo)));
            case CURLE_OPERATION_TIMEDOUT:
                return classificarTempo(codigo);
            case CURLE_PARTIAL_FILE:
                // With a known length the text shows how much came, e.g. "900 de 1000 bytes
                // recebidos". A length of -1 means the head gave none.
                if (cabecalho.tamanho >= 0)
                    return falhar(Falha::interrompida,
                                  QStringLiteral("A resposta do site foi interrompida: %1 de %2 "
                                                 "bytes recebidos")
                                      .arg(recebidos)
                                      .arg(cabecalho.tamanho));
                return falhar(Falha::interrompida,
                              QStringLiteral("A resposta do site foi interrompida antes do fim"));
            case CURLE_TOO_MANY_REDIRECTS:
                return falhar(Falha::redirecionamento,
                              QStringLiteral("O site redirecionou mais de %1 vezes: os endereços "
                                             "levam de um a outro em círculo")
                                  .arg(kMaximoRedirecionamentos));
            case CURLE_UNSUPPORTED_PROTOCOL:
                // A refused protocol after at least one redirect is put down to the redirect
                // target, which is shown through the effective URL. Without a redirect, it is an
                // invalid answer.
                if (redirecionou())
                    return falhar(Falha::redirecionamento,
                                  QStringLiteral("Redirecionamento recusado para %1: de um "
                                                 "endereço seguro (https), só para outro seguro")
                                      .arg(urlEfetiva()));
                return falhar(Falha::resposta, QStringLiteral("Resposta inválida do site"));
            case CURLE_WEIRD_SERVER_REPLY:
            case CURLE_BAD_CONTENT_ENCODING:
            case CURLE_RANGE_ERROR:
                return falhar(Falha::resposta, QStringLiteral("Resposta inválida do site"));
            case CURLE_GOT_NOTHING:
                return falhar(Falha::conexao,
                              QStringLiteral("O site fechou a conexão sem responder"));
            case CURLE_RECV_ERROR:
            case CURLE_SEND_ERROR:
                // curl names a body in broken parts with this code too.
                if (detalhe(codigo).contains(QStringLiteral("chunk"), Qt::CaseInsensitive))
                    return falhar(Falha::resposta, QStringLiteral("Resposta inválida do site"));
                return falhar(
                    Falha::conexao,
                    QStringLiteral("A conexão com o site caiu (%1)").arg(detalhe(codigo)));
            default:
                return falhar(Falha::outra,
                              QStringLiteral("Falha na transferência (%1)").arg(detalhe(codigo)));
        }
    }

    /// Nothing at all in the time given is silence; something, too little, is slowness.
    void classificarTempo(CURLcode codigo) {
        // A connection test that times out can only mean the connection was not accepted within
        // kTempoConexaoMs, which the text shows as 5 seconds.
        if (pedido.soConectar)
            return falhar(Falha::conexao, QStringLiteral("O site não aceitou a conexão em %1 "
                                                         "segundos")
                                              .arg(kTempoConexaoMs / 1000));
        const int segundos = pedido.segundosLentidao;
        // If head or body bytes came within the slowness window, the site was sending, only too
        // slowly. If none came in that window, or none ever came, the timeout counts as silence.
        // Example: with 30 seconds, bytes 5 s ago give lentidao, and no bytes at all give prazo.
        if (segundos > 0 && desdeUltimosBytes.isValid() &&
            desdeUltimosBytes.elapsed() < static_cast<qint64>(segundos) * 1000)
            return falhar(Falha::lentidao, QStringLiteral("O site está lento demais: menos de 1 "
                                                          "KiB por segundo em %1 segundos")
                                               .arg(segundos));
        // The text names the slowness window when one is set, else the whole limit in seconds, at
        // least 1: prazoMs 45000 gives 45, and prazoMs 500 gives 1.
        if (segundos > 0 || pedido.prazoMs > 0)
            return falhar(Falha::prazo,
                          QStringLiteral("O site não respondeu em %1 segundos")
                              .arg(segundos > 0 ? segundos : std::max(1, pedido.prazoMs / 1000)));
        falhar(Falha::prazo, detalhe(codigo));
    }

    // Maps the verification result curl kept from OpenSSL to a specific message. Results not
    // listed fall back to a general message with curl's text.
    QString textoCertificado(CURLcode codigo) const {
        // curl checks the name itself, once the chain has passed, and says so only in its text.
        if (detalhe(codigo).contains(QStringLiteral("host name"), Qt::CaseInsensitive))
            return textoOutroNome();
        long resultado = X509_V_OK;
        curl_easy_getinfo(easy.get(), CURLINFO_SSL_VERIFYRESULT, &resultado);
        switch (resultado) {
            case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
            case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
                return QStringLiteral(
                    "O certificado do site é autoassinado: nenhuma autoridade "
                    "confiável o emitiu");
            case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
            case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
            case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
                return QStringLiteral(
                    "O certificado do site não foi emitido por uma autoridade "
                    "confiável");
            case X509_V_ERR_CERT_HAS_EXPIRED:
                return QStringLiteral("O certificado do site expirou");
            case X509_V_ERR_CERT_NOT_YET_VALID:
                return QStringLiteral("O certificado do site ainda não é válido");
            case X509_V_ERR_CERT_REVOKED:
                return QStringLiteral("O certificado do site foi revogado");
            case X509_V_ERR_HOSTNAME_MISMATCH:
            case X509_V_ERR_IP_ADDRESS_MISMATCH:
                return textoOutroNome();
            default:
                break;
        }
        return QStringLiteral("O certificado do site não pôde ser verificado (%1)")
            .arg(detalhe(codigo));
    }

    QString textoOutroNome() const {
        return QStringLiteral("O certificado do site é de outro nome, não de %1")
            .arg(pedido.url.host());
    }

    // Counts redirects taken before the end. This tells a refused redirect target from a refused
    // starting URL.
    bool redirecionou() const {
        long vezes = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_REDIRECT_COUNT, &vezes);
        return vezes > 0;
    }

    QString urlEfetiva() const {
        char* url = nullptr;
        curl_easy_getinfo(easy.get(), CURLINFO_EFFECTIVE_URL, &url);
        return url ? QString::fromUtf8(url) : QString();
    }
};

TransferenciaCurl::TransferenciaCurl(PedidoHttp pedido, QObject* pai)
    : QObject(pai), d(std::make_unique<Privado>(this, std::move(pedido))) {
    // Each start replaces the previous deadline. On timeout, pAgir runs on CURL_SOCKET_TIMEOUT
    // with no events, which lets curl handle its deadlines and any queued work.
    d->relogio.setSingleShot(true);
    connect(&d->relogio, &QTimer::timeout, this,
            [this] { pAgir(static_cast<std::intptr_t>(CURL_SOCKET_TIMEOUT), 0); });
}

TransferenciaCurl::~TransferenciaCurl() {
    // parar takes the easy handle out of the multi handle first, so each can be cleaned up on its
    // own.
    parar();
    // curl may still tell of its sockets and timer while it lets them go: the notes it takes
    // must still be there.
    d->easy.reset();
    d->multi.reset();
    d->vigias.clear();
}

// Set before iniciar. Pieces that arrive without a receiver are counted and accepted but go
// nowhere.
void TransferenciaCurl::setReceptor(Receptor receptor) {
    d->receptor = std::move(receptor);
}

// Deferred to the event loop, so the caller can connect signals after iniciar returns and before
// conectando is emitted.
void TransferenciaCurl::iniciar() {
    QTimer::singleShot(0, this, &TransferenciaCurl::pComecar);
}

// May be called more than once. Afterwards the callbacks return 0 and pAvisar emits nothing. The
// handles stay until destruction, so the getters keep answering.
void TransferenciaCurl::parar() {
    d->parado = true;
    d->receptor = {};
    d->relogio.stop();
    if (d->noMulti) {
        curl_multi_remove_handle(d->multi.get(), d->easy.get());
        d->noMulti = false;
    }
    d->vigias.clear();
}

// Before any body arrives, the flag alone lets it through. Once curl has paused, and the handle is
// still in the multi handle, it is resumed.
void TransferenciaCurl::aceitarCorpo() {
    if (d->corpoAceito) return;
    d->corpoAceito = true;
    if (!d->pausado || !d->noMulti) return;
    d->pausado = false;
    // What waited is handed over now; curl then asks its timer for the rest.
    curl_easy_pause(d->easy.get(), CURLPAUSE_CONT);
}

const PedidoHttp& TransferenciaCurl::pedido() const {
    return d->pedido;
}

const QUrl& TransferenciaCurl::url() const {
    return d->pedido.url;
}

const QNetworkProxy& TransferenciaCurl::proxy() const {
    return d->proxy;
}

const CabecalhoHttp& TransferenciaCurl::cabecalho() const {
    return d->cabecalho;
}

std::int64_t TransferenciaCurl::recebidos() const {
    return d->recebidos;
}

bool TransferenciaCurl::completa() const {
    return d->completa;
}

TransferenciaCurl::Falha TransferenciaCurl::falha() const {
    return d->falha;
}

QString TransferenciaCurl::textoErro() const {
    return d->textoErro;
}

QString TransferenciaCurl::textoStatus() const {
    // A 407 through a proxy gets the proxy login text, and any other status gets its code and
    // reason.
    if (d->cabecalho.status == 407 && d->viaProxy()) return d->textoLoginProxy();
    return fTextoErroHttp(d->cabecalho.status);
}

// Runs once. conectando is emitted before curl is set up. A slot may stop or delete the transfer,
// and the QPointer and parado checks catch that before anything else is touched.
void TransferenciaCurl::pComecar() {
    if (d->parado || d->iniciado) return;
    d->iniciado = true;
    QPointer<TransferenciaCurl> vivo(this);
    Q_EMIT conectando();
    if (!vivo || d->parado) return;
    // Failed setup ends through pAvisar, so terminou still comes, with the failure already noted.
    if (!d->configurar()) {
        d->fimPendente = true;
        pAvisar();
        return;
    }
    // curl asks its timer for the first action at once.
    if (curl_multi_add_handle(d->multi.get(), d->easy.get()) != CURLM_OK) {
        d->falhar(Falha::outra, QStringLiteral("A transferência não pôde começar"));
        d->fimPendente = true;
        pAvisar();
        return;
    }
    d->noMulti = true;
}

// Every piece of curl's work starts here. Socket notifiers pass their socket and direction, and
// the timer passes CURL_SOCKET_TIMEOUT. Once curl has acted, finished transfers are read and only
// then do signals go out, so the callbacks have only left notes.
void TransferenciaCurl::pAgir(std::intptr_t soquete, int eventos) {
    if (!d->noMulti || d->parado) return;
    int correndo = 0;
    curl_multi_socket_action(d->multi.get(), static_cast<curl_socket_t>(soquete), eventos,
                             &correndo);
    pLerConclusoes();
    pAvisar();
}

void TransferenciaCurl::pLerConclusoes() {
    if (!d->multi) return;
    int restantes = 0;
    // Drains every message curl queued, and only CURLMSG_DONE ends the transfer.
    while (CURLMsg* m = curl_multi_info_read(d->multi.get(), &restantes))
        if (m->msg == CURLMSG_DONE) d->concluir(m->data.result);
}

// Emits pending signals in the order head, data, end, each at most once per pass. A slot may
// delete the transfer, which vivo catches after each emit, or stop it, which parado blocks. The
// end waits while a head is still pending.
void TransferenciaCurl::pAvisar() {
    QPointer<TransferenciaCurl> vivo(this);
    if (d->cabecalhoPendente && !d->parado) {
        d->cabecalhoPendente = false;
        Q_EMIT cabecalhoRecebido();
        if (!vivo) return;
    }
    if (d->dadosPendentes && !d->parado) {
        d->dadosPendentes = false;
        Q_EMIT dadosRecebidos();
        if (!vivo) return;
    }
    if (d->fimPendente && !d->parado && !d->cabecalhoPendente) {
        d->fimPendente = false;
        Q_EMIT terminou();
    }
}

}  // namespace vvz
