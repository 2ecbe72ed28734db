/*
 * Relays HTTP requests from a local listening port to one fixed port on 127.0.0.1. atender takes
 * each pending connection and waits for the full request head. It records the request line, then
 * either opens a CONNECT tunnel or rewrites an absolute-URL request into path form with
 * Connection: close, relaying the reply. Each outgoing socket is a child of its client socket, so
 * both go away once the client disconnects.
 */
#include "ProxyLocal.h"

#include <QTcpSocket>
#include <QUrl>
#include <stdexcept>

namespace vvz::teste {

ProxyLocal::ProxyLocal(int portaDestino) : portaDestino_(portaDestino) {
    // Port 0 lets the system choose a free port, which porta then reports.
    if (!servidor_.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the proxy could not listen on 127.0.0.1");
    connect(&servidor_, &QTcpServer::newConnection, this, &ProxyLocal::atender);
}

QString ProxyLocal::endereco() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(porta());
}

void ProxyLocal::atender() {
    while (QTcpSocket* cliente = servidor_.nextPendingConnection()) {
        // destino is created as cliente's child, so deleting cliente on disconnect deletes destino
        // too.
        connect(cliente, &QTcpSocket::disconnected, cliente, &QObject::deleteLater);
        auto* destino = new QTcpSocket(cliente);
        connect(cliente, &QTcpSocket::readyRead, cliente, [this, cliente, destino] {
            // Only the head matters; one request per connection is all the tests send.
            if (destino->state() != QAbstractSocket::UnconnectedState) return;
            // peek leaves the data buffered until the head is complete. A head longer than 64 KiB
            // is never found, and the connection just waits.
            const QByteArray recebido = cliente->peek(64 * 1024);
            const qsizetype fimCabecalho = recebido.indexOf("\r\n\r\n");
            if (fimCabecalho < 0) return;
            // Consumes only the head. Any bytes after it stay buffered; for a tunnel they are sent
            // on once connected.
            cliente->read(fimCabecalho + 4);
            QList<QByteArray> linhas = recebido.left(fimCabecalho).split('\n');
            const QList<QByteArray> partes = linhas.takeFirst().trimmed().split(' ');
            // A request line without at least a method and a target closes the client.
            if (partes.size() < 2) return cliente->close();
            requisicoes_ << QString::fromUtf8(partes[0] + ' ' + partes[1]);
            if (partes[0] == "CONNECT") {
                // A tunnel (https): once open, bytes pass both ways untouched.
                connect(destino, &QTcpSocket::connected, cliente, [cliente, destino] {
                    cliente->write("HTTP/1.1 200 Connection established\r\n\r\n");
                    // Sends what the client already wrote after the CONNECT head, before live
                    // forwarding begins.
                    destino->write(cliente->readAll());
                    connect(cliente, &QTcpSocket::readyRead, destino,
                            [cliente, destino] { destino->write(cliente->readAll()); });
                });
                connect(destino, &QTcpSocket::readyRead, destino,
                        [cliente, destino] { cliente->write(destino->readAll()); });
                connect(destino, &QTcpSocket::disconnected, cliente, [cliente] {
                    cliente->flush();
                    cliente->disconnectFromHost();
                });
                destino->connectToHost(QHostAddress::LocalHost,
                                       static_cast<quint16>(portaDestino_));
                return;
            }
            const QUrl url(QString::fromUtf8(partes[1]));
            QByteArray pedido = partes[0] + ' ' +
                                url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toUtf8() +
                                " HTTP/1.1\r\n";
            for (const QByteArray& l : linhas) {
                const QByteArray nome = l.left(l.indexOf(':')).trimmed().toLower();
                // Drops the client's connection headers. A single Connection: close is added
                // instead, so the target's disconnect marks the end of the reply.
                if (nome == "proxy-connection" || nome == "connection") continue;
                pedido += l.trimmed() + "\r\n";
            }
            pedido += "Connection: close\r\n\r\n";
            // The request is written only after the connection is established.
            connect(destino, &QTcpSocket::connected, destino,
                    [destino, pedido] { destino->write(pedido); });
            connect(destino, &QTcpSocket::readyRead, destino,
                    [cliente, destino] { cliente->write(destino->readAll()); });
            connect(destino, &QTcpSocket::disconnected, cliente, [cliente] {
                // Flushing first lets buffered reply bytes go out before the client connection
                // closes.
                cliente->flush();
                cliente->disconnectFromHost();
            });
            destino->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(portaDestino_));
        });
    }
}

}  // namespace vvz::teste
