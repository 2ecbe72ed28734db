#include "TransferenciaHttp.h"

#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace vvz {

namespace {

// The head is read in pieces this large; the body goes straight to the caller's buffer.
constexpr qint64 kPedacoCabecalho = 16 * 1024;
// Deciphered data waits in the socket up to this much; then the network waits for the reader,
// so memory stays flat however slow the disk.
constexpr qint64 kBufferCifrado = 256 * 1024;

bool enderecoSeguro(const QUrl& url) {
    return url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
}

bool proxyHttp(const QNetworkProxy& p) {
    return p.type() == QNetworkProxy::HttpProxy || p.type() == QNetworkProxy::HttpCachingProxy;
}

QString respostaInvalida() {
    return QStringLiteral("Resposta inválida do site");
}

}  // namespace

QNetworkProxy fProxyDoSistema(const QUrl& url) {
    // Set again on every request, so that a change to the system's settings counts at once.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    if (proxies.isEmpty() || proxies.front().type() == QNetworkProxy::DefaultProxy)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return proxies.front();
}

TransferenciaHttp::TransferenciaHttp(const QUrl& url, QObject* pai) : QObject(pai), url_(url) {}

TransferenciaHttp::~TransferenciaHttp() {
    // The socket's last signals (closing, disconnected) must not reach a half-destroyed object.
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

void TransferenciaHttp::iniciar() {
    QTimer::singleShot(0, this, &TransferenciaHttp::pConectar);
}

void TransferenciaHttp::pConectar() {
    if (encerrada_ || socket_) return;
    proxy_ = fProxyDoSistema(url_);
    cifrado_ = enderecoSeguro(url_);
    QString host = url_.host();
    quint16 porta = static_cast<quint16>(url_.port(cifrado_ ? 443 : 80));
    QNetworkProxy doSocket(QNetworkProxy::NoProxy);
    if (proxy_.type() == QNetworkProxy::Socks5Proxy) {
        doSocket = proxy_;
    } else if (proxyHttp(proxy_) && cifrado_) {
        // The socket opens a tunnel through the proxy (CONNECT); the cipher runs end to end.
        doSocket = proxy_;
        doSocket.setType(QNetworkProxy::HttpProxy);
    } else if (proxyHttp(proxy_)) {
        // Plain http goes to the proxy itself, which is asked for the whole address.
        viaProxyHttp_ = true;
        host = proxy_.hostName();
        porta = proxy_.port();
    }

    if (cifrado_) {
        auto* ssl = new QSslSocket;
        socket_.reset(ssl);
        ssl->setReadBufferSize(kBufferCifrado);
        connect(ssl, &QSslSocket::encrypted, this, &TransferenciaHttp::pEnviarPedido);
    } else {
        socket_ = std::make_unique<QTcpSocket>();
        connect(socket_.get(), &QAbstractSocket::connected, this,
                &TransferenciaHttp::pEnviarPedido);
    }
    socket_->setProxy(doSocket);
    // Queued, so that the caller reads outside the socket's own signal: a handler that yields
    // to the event loop there would find the socket's next notices swallowed, and it would
    // wait for data that has long arrived.
    connect(
        socket_.get(), &QIODevice::readyRead, this,
        [this] {
            if (encerrada_) return;
            if (temCabecalho_) {
                Q_EMIT dadosProntos();
                return;
            }
            pLerCabecalho();
        },
        Qt::QueuedConnection);
    connect(socket_.get(), &QAbstractSocket::errorOccurred, this, &TransferenciaHttp::pErroSocket);
    connect(socket_.get(), &QAbstractSocket::disconnected, this, &TransferenciaHttp::pErroSocket);

    Q_EMIT conectando();
    if (encerrada_) return;
    if (cifrado_) {
        static_cast<QSslSocket*>(socket_.get())->connectToHostEncrypted(host, porta);
    } else {
        // Unbuffered: each read goes from the system straight into the caller's buffer.
        socket_->connectToHost(host, porta, QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
}

void TransferenciaHttp::pEnviarPedido() {
    if (encerrada_) return;
    QUrl alvo = url_.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    if (alvo.path().isEmpty()) alvo.setPath(QStringLiteral("/"));
    const QByteArray linha = viaProxyHttp_
                                 ? alvo.toEncoded()
                                 : alvo.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    QByteArray pedido = "GET " + linha +
                        " HTTP/1.1\r\nHost: " + alvo.authority(QUrl::FullyEncoded).toLatin1() +
                        "\r\n"
                        "User-Agent: Vuveruzarav\r\n"
                        "Accept: */*\r\n"
                        // The bytes counted are the file's, never those of a compressed stream.
                        "Accept-Encoding: identity\r\n"
                        // Every download must reach the server: no cache on the way answers it.
                        "Cache-Control: no-cache\r\n"
                        "Pragma: no-cache\r\n"
                        "Connection: close\r\n";
    if (viaProxyHttp_ && !proxy_.user().isEmpty())
        pedido += "Proxy-Authorization: Basic " +
                  (proxy_.user() + QLatin1Char(':') + proxy_.password()).toUtf8().toBase64() +
                  "\r\n";
    pedido += "\r\n";
    socket_->write(pedido);
}

void TransferenciaHttp::pLerCabecalho() {
    for (;;) {
        const qsizetype antes = cabecalhoBruto_.size();
        cabecalhoBruto_.resize(antes + kPedacoCabecalho);
        const qint64 n = socket_->read(cabecalhoBruto_.data() + antes, kPedacoCabecalho);
        cabecalhoBruto_.resize(antes + std::max<qint64>(n, 0));
        if (n < 0) {
            pEncerrar(socket_->errorString());
            Q_EMIT falhou();
            return;
        }
        if (n == 0) return;
        for (;;) {
            std::size_t usados = 0;
            const LeituraHttp leitura = fLerCabecalhoHttp(
                cabecalhoBruto_.constData(), static_cast<std::size_t>(cabecalhoBruto_.size()),
                cabecalho_, usados);
            if (leitura == LeituraHttp::incompleta) break;
            // A switch of protocol was never asked for.
            if (leitura == LeituraHttp::invalida || cabecalho_.status == 101) {
                pEncerrar(respostaInvalida());
                Q_EMIT falhou();
                return;
            }
            // An interim answer (100 Continue and the like) comes before the real one.
            if (cabecalho_.status < 200) {
                cabecalhoBruto_.remove(0, static_cast<qsizetype>(usados));
                continue;
            }
            sobra_ = cabecalhoBruto_.mid(static_cast<qsizetype>(usados));
            cabecalhoBruto_.clear();
            temCabecalho_ = true;
            Q_EMIT cabecalhoRecebido();
            if (!encerrada_) Q_EMIT dadosProntos();
            return;
        }
    }
}

void TransferenciaHttp::pErroSocket() {
    if (encerrada_ || !socket_) return;
    if (temCabecalho_) {
        // The reader finds what is left, then the end.
        Q_EMIT dadosProntos();
        return;
    }
    // What came before the close may still hold the whole head.
    pLerCabecalho();
    if (temCabecalho_ || encerrada_) return;
    pEncerrar(socket_->errorString());
    Q_EMIT falhou();
}

qint64 TransferenciaHttp::lerCorpo(char* destino, qint64 maximo) {
    for (;;) {
        if (encerrada_ || !temCabecalho_) return encerrada_ ? -1 : 0;
        if (partes_.fim() ||
            (!cabecalho_.emPartes && cabecalho_.tamanho >= 0 && recebidos_ >= cabecalho_.tamanho)) {
            completa_ = true;
            pEncerrar({});
            return -1;
        }
        qint64 pedir = maximo;
        if (!cabecalho_.emPartes && cabecalho_.tamanho >= 0)
            pedir = std::min<qint64>(pedir, cabecalho_.tamanho - recebidos_);
        qint64 n = 0;
        if (inicioSobra_ < sobra_.size()) {
            n = std::min<qint64>(pedir, sobra_.size() - inicioSobra_);
            std::memcpy(destino, sobra_.constData() + inicioSobra_, static_cast<std::size_t>(n));
            inicioSobra_ += n;
            if (inicioSobra_ == sobra_.size()) {
                sobra_.clear();
                inicioSobra_ = 0;
            }
        } else {
            n = socket_->read(destino, pedir);
        }
        if (n == 0) return 0;
        if (n < 0) {
            // Without a length or parts, the close is the body's end.
            const bool fechou = socket_->error() == QAbstractSocket::RemoteHostClosedError;
            if (fechou && !cabecalho_.emPartes && cabecalho_.tamanho < 0) completa_ = true;
            pEncerrar(completa_ ? QString() : socket_->errorString());
            return -1;
        }
        const qint64 corpo = pEntregar(destino, n);
        if (partes_.invalida()) {
            pEncerrar(respostaInvalida());
            return -1;
        }
        if (corpo > 0) return corpo;
        // Only the parts' framing came: read on.
    }
}

qint64 TransferenciaHttp::pEntregar(char* dados, qint64 n) {
    qint64 corpo = n;
    if (cabecalho_.emPartes)
        corpo = static_cast<qint64>(partes_.decodificar(dados, static_cast<std::size_t>(n)));
    else if (cabecalho_.tamanho >= 0)
        corpo = std::min<qint64>(n, cabecalho_.tamanho - recebidos_);
    recebidos_ += corpo;
    return corpo;
}

void TransferenciaHttp::pEncerrar(const QString& erro) {
    encerrada_ = true;
    textoErro_ = erro;
    if (socket_) socket_->abort();
}

}  // namespace vvz
