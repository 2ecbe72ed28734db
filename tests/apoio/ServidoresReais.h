#pragma once
// Real peers for the HTTP tests and the download benchmark, each a child process of the test
// on a free port of 127.0.0.1 with its configuration in a temporary folder (never a system
// service): nginx serving a package folder (ranges, validators, TLS), tinyproxy as a proxy that
// demands a login, and the certificates openssl makes for them.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vvz::teste {

/// A certificate for 127.0.0.1 and its key, as PEM files in a folder of its own.
struct Certificado {
    QString certificado, chave;
};

enum class TipoCertificado {
    autoassinado,  ///< for 127.0.0.1, valid now, issued by no authority
    expirado,      ///< for 127.0.0.1, valid for one day of 2020 only
    outroNome,     ///< valid now, for another name (site-do-fabricante.invalid) only
};

/// Made by openssl in the folder; throws when it cannot be made.
Certificado fazerCertificado(const QString& pasta, TipoCertificado tipo);

class NginxLocal {
public:
    struct Opcoes {
        QString pasta = {};  ///< served under /Download/Talvo11/
        /// https with this certificate when given.
        QString certificado = {}, chave = {};
        /// More directives inside the server block (a test's redirects, a proxied page).
        QString mais = {};
        /// More directives for the package folder (a rate limit).
        QString maisNoPacote = {};
        /// The port to listen on; a free one when 0.
        int porta = 0;
    };
    /// Throws when nginx is missing or does not start.
    explicit NginxLocal(const Opcoes& opcoes);
    ~NginxLocal();
    NginxLocal(const NginxLocal&) = delete;
    NginxLocal& operator=(const NginxLocal&) = delete;

    static bool disponivel();
    int porta() const { return porta_; }
    /// "http://127.0.0.1:N" or "https://127.0.0.1:N".
    QString endereco() const;
    /// One line per request answered: `<status> "<request line>" "<Range>" "<If-Range>"`.
    QStringList acessos() const;

private:
    QTemporaryDir pasta_;
    QProcess processo_;
    int porta_ = 0;
    bool seguro_ = false;
};

class TinyproxyLocal {
public:
    /// Demands that user and password (Basic); sends what it is asked for to the proxy on
    /// `portaAcima` of 127.0.0.1 (an upstream proxy) when given, so that a name only that
    /// proxy knows can be asked for. Throws when tinyproxy is missing or does not start.
    TinyproxyLocal(const QString& usuario, const QString& senha, int portaAcima = 0);
    ~TinyproxyLocal();
    TinyproxyLocal(const TinyproxyLocal&) = delete;
    TinyproxyLocal& operator=(const TinyproxyLocal&) = delete;

    static bool disponivel();
    int porta() const { return porta_; }
    /// "http://127.0.0.1:N", the form http_proxy takes; with the login when given.
    QString endereco(const QString& usuario = {}, const QString& senha = {}) const;

private:
    QTemporaryDir pasta_;
    QProcess processo_;
    int porta_ = 0;
};

/// A port of 127.0.0.1 that nothing listens on as this returns.
int portaLivre();

}  // namespace vvz::teste
