#pragma once
// The stand-in for the maker's web site: the version page and the package folder, with the
// misbehaviours the updater must survive switched on by options.

#include <QString>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace vvz::site {

struct Opcoes {
    int porta = 0;
    QString pasta;
    QString chave = QStringLiteral("VZR7T4L");  // the client's built-in key
    std::optional<QString> versao, versaoOF;
    bool redirecionar = false;
    bool semTamanho = false;
    std::int64_t lento = 0;  // bytes per second; 0 = as fast as the socket goes
    int erroHttp = 0;
    bool corpoVazio = false;
    // Misbehaviours of the package folder only, so that the version page still answers.
    int downloadErroHttp = 0;
    bool downloadVazio = false;
    std::int64_t downloadCortar = -1;  // bytes sent before the connection is closed; -1 = all
    bool downloadCompactado = false;   // packages go gzipped, whatever the request asked
    std::optional<QString> redirecionarPara;  // every other package redirects to this name
    bool semFim = false;                      // the page's answer never ends
    bool gotejar = false;                     // the page sends its answer one byte a second
    QString coluna = QStringLiteral("CAMPORESPOSTA");
    bool mudo = false;
    QString registro;
    std::optional<QString> resposta;
};

/// The recordset that the page writes: one text column, one row holding the value.
QString rowsetXml(const QString& coluna, const QString& valor);

struct VersoesPacotes {
    QString magnus, of;
};
/// The versions of the newest packages in the folder ("" where there is none).
VersoesPacotes versoesDaPasta(const QString& pasta);

/// The answer of the page to a plain command, enciphered or an error text.
QString responderComando(const Opcoes& opcoes, const QString& comandoCifrado,
                         const std::optional<QString>& soma);

class Site {
public:
    /// `parar` ends waits that would otherwise last as long as a client keeps its connection.
    Site(Opcoes opcoes, const std::atomic<bool>& parar);
    void instalar(httplib::Server& servidor);

private:
    bool atenderGlobal(const httplib::Request& req, httplib::Response& res);
    void atender(const httplib::Request& req, httplib::Response& res);
    void atenderPagina(const httplib::Request& req, httplib::Response& res);
    void atenderDownload(const httplib::Request& req, const QString& nome, httplib::Response& res);
    void registrar(const httplib::Request& req);
    /// Sleeps up to the given milliseconds; false when the server is stopping.
    bool esperar(std::int64_t ms) const;

    Opcoes opcoes_;
    const std::atomic<bool>& parar_;
    std::mutex mutexRegistro_;
    std::ofstream registro_;
};

}  // namespace vvz::site
