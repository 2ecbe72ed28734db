#pragma once
// A tiny HTTP forward proxy on 127.0.0.1, in process: it takes any absolute-URL GET, whatever
// host it names, to one port on 127.0.0.1 and records the request, so a test can tell that a
// client went through it. A CONNECT opens a tunnel to that same port.

#include <QObject>
#include <QStringList>
#include <QTcpServer>

namespace vvz::teste {

class ProxyLocal : public QObject {
public:
    /// Listens on a free port of 127.0.0.1 and forwards every request to portaDestino there.
    explicit ProxyLocal(int portaDestino);

    int porta() const { return servidor_.serverPort(); }
    /// "http://127.0.0.1:N", the form http_proxy takes.
    QString endereco() const;
    /// The request line of every request forwarded so far ("GET http://host:port/path",
    /// "CONNECT host:port").
    const QStringList& requisicoes() const { return requisicoes_; }

private:
    void atender();

    QTcpServer servidor_;
    int portaDestino_;
    QStringList requisicoes_;
};

}  // namespace vvz::teste
