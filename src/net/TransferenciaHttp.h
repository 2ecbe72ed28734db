#pragma once
// One GET of a web address on a socket of the caller's own thread: the server (or the system's
// proxy) is asked for a fresh, uncompressed copy, the head of the answer is read by the parser
// of RespostaHttp, and the body is handed over as it arrives, read by the caller straight into
// its own buffer. Redirects are the caller's to decide: the answer is given as it came.

#include "net/RespostaHttp.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QAbstractSocket;

namespace vvz {

/// The proxy the system's settings give for that address; NoProxy when none.
QNetworkProxy fProxyDoSistema(const QUrl& url);

class TransferenciaHttp : public QObject {
    Q_OBJECT
public:
    /// Nothing happens before `iniciar`, so that the caller can connect first.
    explicit TransferenciaHttp(const QUrl& url, QObject* pai = nullptr);
    ~TransferenciaHttp() override;

    /// Starts connecting on the next pass of the event loop.
    void iniciar();
    const QUrl& url() const { return url_; }
    /// The head of the answer, once `cabecalhoRecebido` came.
    const CabecalhoHttp& cabecalho() const { return cabecalho_; }
    /// Reads the body's bytes that have arrived into destino: how many, 0 when none is waiting
    /// now, -1 when the answer has ended (`completa` and `textoErro` say how).
    qint64 lerCorpo(char* destino, qint64 maximo);
    /// The body came to its end: its length, its last part, or, with neither, the close.
    bool completa() const { return completa_; }
    /// Why the answer ended before its end; empty when it did not.
    QString textoErro() const { return textoErro_; }

Q_SIGNALS:
    /// The connection is being opened (to the server, or to the proxy).
    void conectando();
    void cabecalhoRecebido();
    /// Body bytes, or the end, wait for `lerCorpo`.
    void dadosProntos();
    /// Ended before any head came; `textoErro` says why.
    void falhou();

private:
    void pConectar();
    void pEnviarPedido();
    void pLerCabecalho();
    void pErroSocket();
    /// The body framing applied to raw bytes at the start of dados: how many are body.
    qint64 pEntregar(char* dados, qint64 n);
    void pEncerrar(const QString& erro);

    QUrl url_;
    QNetworkProxy proxy_;
    bool viaProxyHttp_ = false;  // plain http through a forward proxy: absolute request line
    std::unique_ptr<QAbstractSocket> socket_;
    bool cifrado_ = false;
    QByteArray cabecalhoBruto_;  // what has come of the head
    QByteArray sobra_;           // body bytes that came with the head
    qsizetype inicioSobra_ = 0;
    bool temCabecalho_ = false;
    CabecalhoHttp cabecalho_;
    PartesHttp partes_;
    std::int64_t recebidos_ = 0;  // body bytes handed over
    bool encerrada_ = false;
    bool completa_ = false;
    QString textoErro_;
};

}  // namespace vvz
