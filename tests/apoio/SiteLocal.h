#pragma once
// The stand-in site (vuveruzarav-site) as a child process on 127.0.0.1, for the tests that need
// a real HTTP server.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vvz::teste {

class SiteLocal {
public:
    /// Starts the site with these switches (plus "--porta 0" unless a port is given, and a
    /// request log) and waits for the port it listens on; throws when it does not start.
    explicit SiteLocal(const QStringList& argumentos = {});
    ~SiteLocal();
    SiteLocal(const SiteLocal&) = delete;
    SiteLocal& operator=(const SiteLocal&) = delete;

    int porta() const { return porta_; }
    /// "http://127.0.0.1:N", without a trailing slash.
    QString endereco() const;
    /// One "METHOD /path?query" line per request received so far, oldest first.
    QStringList requisicoes() const;
    /// Asks the site to end (SIGTERM) and waits: its exit code, or -1 when it had to be killed
    /// or crashed.
    int parar();

private:
    QTemporaryDir pasta_;
    QProcess processo_;
    int porta_ = 0;
};

/// Points the updater in that start folder at a site address through its settings file, as an
/// operator would (any other setting keeps its built-in value).
void usarSite(const QString& pastaInicial, const QString& endereco);

/// Puts a package in the site's folder, with its SHA-256 digest beside it ("<hex>  <name>") when
/// asked.
void publicar(const QString& pastaSite, const QString& nome, const QByteArray& bytes,
              bool comResumo = false);
/// The digest line the site publishes for those bytes.
QByteArray linhaResumo(const QString& nome, const QByteArray& bytes);

}  // namespace vvz::teste
