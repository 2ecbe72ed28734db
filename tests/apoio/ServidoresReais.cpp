#include "ServidoresReais.h"

#include "Arquivos.h"

#include <pwd.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <stdexcept>

namespace vvz::teste {

namespace {

const QString kNginx = QStringLiteral("/usr/sbin/nginx");
const QString kTinyproxy = QStringLiteral("/usr/bin/tinyproxy");
// kTempoPartida is the whole wait, in milliseconds, for a new server to answer on its port;
// kTempoParada is each of the two waits in parar, one after terminate and one after kill.
constexpr int kTempoPartida = 10000;
constexpr int kTempoParada = 5000;
// A port taken between our look and the server's start is tried again with another.
constexpr int kTentativas = 5;

// Runs a program to its end in the given folder, with its output merged and never read. The result
// is true only when the program exits normally with code 0 within 30 seconds, so a program that
// cannot start, crashes or hangs counts as a failure.
bool rodar(const QString& programa, const QStringList& argumentos, const QString& pasta) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

/// The process listens on the port before the deadline, and is still running.
bool escutando(QProcess& processo, int porta) {
    // Each round checks that the child is still alive before connecting, so a server that exits at
    // once (a bad configuration, a taken port) fails at once instead of after the whole deadline.
    // Each round waits up to 200 ms for the connection, then sleeps 20 ms.
    const QDeadlineTimer prazo(kTempoPartida);
    while (!prazo.hasExpired()) {
        if (processo.state() == QProcess::NotRunning) return false;
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(porta));
        if (s.waitForConnected(200)) return true;
        QThread::msleep(20);
    }
    return false;
}

// Does nothing for a child that has already ended or never started. Otherwise it asks first with
// terminate and uses kill only when the child outlasts kTempoParada.
void parar(QProcess& processo) {
    if (processo.state() == QProcess::NotRunning) return;
    processo.terminate();
    if (!processo.waitForFinished(kTempoParada)) {
        processo.kill();
        processo.waitForFinished(kTempoParada);
    }
}

/// The name of the user this process runs as: workers must be able to read our temporary
/// folders, which only their owner may enter.
QString usuarioAtual() {
    // getpwuid returns null for a uid with no password entry; the name is then empty.
    const passwd* p = getpwuid(geteuid());
    return p ? QString::fromLocal8Bit(p->pw_name) : QString();
}

QString texto(const QString& caminho) {
    return QString::fromUtf8(ler(caminho));
}

}  // namespace

// Listens on port 0 so the system chooses the port, reads the port, and closes it when the
// QTcpServer goes out of scope. Another process may take the port before the caller binds it,
// which is why both constructors retry.
int portaLivre() {
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no free port");
    return s.serverPort();
}

Certificado fazerCertificado(const QString& pasta, TipoCertificado tipo) {
    const QDir dir(pasta);
    const Certificado c{dir.filePath(QStringLiteral("certificado.pem")),
                        dir.filePath(QStringLiteral("chave.pem"))};
    const QString nome = tipo == TipoCertificado::outroNome
                             ? QStringLiteral("site-do-fabricante.invalid")
                             : QStringLiteral("127.0.0.1");
    const QString alternativo = tipo == TipoCertificado::outroNome
                                    ? QStringLiteral("subjectAltName=DNS:") + nome
                                    : QStringLiteral("subjectAltName=IP:127.0.0.1");
    const QStringList chave{QStringLiteral("-newkey"),
                            QStringLiteral("ec"),
                            QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"),
                            QStringLiteral("-nodes"),
                            QStringLiteral("-keyout"),
                            c.chave};
    bool ok = false;
    // A single `req -x509` makes and self-signs the certificate, valid for 2 days from now.
    if (tipo != TipoCertificado::expirado) {
        ok = rodar(
            QStringLiteral("openssl"),
            QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + chave +
                QStringList{QStringLiteral("-out"), c.certificado, QStringLiteral("-days"),
                            QStringLiteral("2"), QStringLiteral("-subj"),
                            QStringLiteral("/CN=") + nome, QStringLiteral("-addext"), alternativo},
            pasta);
    } else {
        // req cannot date a certificate in the past; the ca command, signing its own request,
        // can.
        escrever(dir.filePath(QStringLiteral("ca.cnf")),
                 "[ca]\ndefault_ca = teste\n[teste]\ndatabase = indice.txt\n"
                 "new_certs_dir = .\nserial = serie\ndefault_md = sha256\npolicy = livre\n"
                 "copy_extensions = copy\nunique_subject = no\n[livre]\n"
                 "commonName = supplied\n");
        // The ca command needs the empty index database and the serial file "01" that ca.cnf
        // names. Those paths are relative, so they resolve against pasta, the working directory
        // rodar gives openssl.
        escrever(dir.filePath(QStringLiteral("indice.txt")), {});
        escrever(dir.filePath(QStringLiteral("serie")), "01\n");
        const QString pedido = dir.filePath(QStringLiteral("pedido.csr"));
        // The request carries the key and the alternative name. The ca step then signs it with
        // that same key, and copy_extensions carries the alternative name into the certificate.
        // The fixed start and end dates make the certificate valid for a single day, already past.
        ok = rodar(QStringLiteral("openssl"),
                   QStringList{QStringLiteral("req"), QStringLiteral("-new")} + chave +
                       QStringList{QStringLiteral("-out"), pedido, QStringLiteral("-subj"),
                                   QStringLiteral("/CN=") + nome, QStringLiteral("-addext"),
                                   alternativo},
                   pasta) &&
             rodar(
                 QStringLiteral("openssl"),
                 {QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"),
                  QStringLiteral("ca.cnf"), QStringLiteral("-selfsign"), QStringLiteral("-keyfile"),
                  c.chave, QStringLiteral("-in"), pedido, QStringLiteral("-out"), c.certificado,
                  QStringLiteral("-startdate"), QStringLiteral("20200101000000Z"),
                  QStringLiteral("-enddate"), QStringLiteral("20200102000000Z")},
                 pasta);
    }
    // Both the exit status and the presence of the output file must hold before the pair is
    // returned.
    if (!ok || !QFileInfo::exists(c.certificado))
        throw std::runtime_error("openssl could not make the certificate");
    return c;
}

bool NginxLocal::disponivel() {
    return QFileInfo(kNginx).isExecutable();
}

// The server is https exactly when a certificate path is given; the key path is not checked on its
// own.
NginxLocal::NginxLocal(const Opcoes& opcoes) : seguro_(!opcoes.certificado.isEmpty()) {
    if (!disponivel()) throw std::runtime_error("nginx is missing");
    const QDir dir(pasta_.path());
    // Every temporary path of nginx points into pasta_ so that nothing is written to its built-in
    // default folders; these subfolders must exist before nginx starts.
    for (const char* sub : {"corpo", "proxy", "fastcgi", "uwsgi", "scgi"})
        dir.mkpath(QString::fromLatin1(sub));
    // The user directive is written only when running as root. The workers then run as this same
    // account and can read the owner-only temporary folders.
    const QString usuario =
        geteuid() == 0 ? QStringLiteral("user %1;\n").arg(usuarioAtual()) : QString();
    const QString tls = seguro_ ? QStringLiteral(
                                      "        ssl_certificate %1;\n"
                                      "        ssl_certificate_key %2;\n")
                                      .arg(opcoes.certificado, opcoes.chave)
                                : QString();
    // A fixed port (opcoes.porta > 0) gets a single attempt, because of the break below. A port
    // chosen here is chosen anew each time, so the configuration is rewritten on every attempt.
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
        porta_ = opcoes.porta > 0 ? opcoes.porta : portaLivre();
        escrever(
            dir.filePath(QStringLiteral("nginx.conf")),
            QStringLiteral(
                "daemon off;\nworker_processes 1;\n%1pid %2/nginx.pid;\n"
                "error_log %2/erro.log;\nevents { worker_connections 256; }\nhttp {\n"
                "    types { application/octet-stream exe; text/plain sha256 minisig; }\n"
                "    default_type application/octet-stream;\n"
                "    log_format vvz '$status \"$request\" \"$http_range\" \"$http_if_range\"';\n"
                "    access_log %2/acessos.log vvz;\n"
                "    client_body_temp_path %2/corpo;\n    proxy_temp_path %2/proxy;\n"
                "    fastcgi_temp_path %2/fastcgi;\n    uwsgi_temp_path %2/uwsgi;\n"
                "    scgi_temp_path %2/scgi;\n"
                "    sendfile on;\n    tcp_nopush on;\n"
                "    server {\n        listen 127.0.0.1:%3%4;\n%5"
                "        location /Download/Talvo11/ { alias %6/; %7 }\n%8\n    }\n}\n")
                .arg(usuario, pasta_.path())
                .arg(porta_)
                .arg(seguro_ ? QStringLiteral(" ssl") : QString(), tls,
                     QDir(opcoes.pasta).absolutePath(), opcoes.maisNoPacote, opcoes.mais)
                .toUtf8());
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // "daemon off" in the configuration keeps nginx in the foreground as this QProcess. The -e
        // switch sends even the errors raised before the configuration is read to erro.log, which
        // the exception below quotes.
        processo_.start(kNginx, {QStringLiteral("-p"), pasta_.path(), QStringLiteral("-c"),
                                 dir.filePath(QStringLiteral("nginx.conf")), QStringLiteral("-e"),
                                 dir.filePath(QStringLiteral("erro.log"))});
        if (escutando(processo_, porta_)) return;
        parar(processo_);
        if (opcoes.porta > 0) break;
    }
    throw std::runtime_error("nginx did not start: " +
                             texto(dir.filePath(QStringLiteral("erro.log"))).toStdString());
}

NginxLocal::~NginxLocal() {
    parar(processo_);
}

QString NginxLocal::endereco() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(seguro_ ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(porta_);
}

// Rereads the whole log on each call; blank lines are dropped, so an empty or missing log gives an
// empty list.
QStringList NginxLocal::acessos() const {
    return texto(QDir(pasta_.path()).filePath(QStringLiteral("acessos.log")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool TinyproxyLocal::disponivel() {
    return QFileInfo(kTinyproxy).isExecutable();
}

// The port is always picked here, with up to kTentativas attempts; unlike nginx, no fixed port can
// be asked for.
TinyproxyLocal::TinyproxyLocal(const QString& usuario, const QString& senha, int portaAcima) {
    if (!disponivel()) throw std::runtime_error("tinyproxy is missing");
    const QDir dir(pasta_.path());
    // As the superuser it runs as nobody, as it would anywhere.
    const QString conta =
        geteuid() == 0 ? QStringLiteral("User nobody\nGroup nogroup\n") : QString();
    const QString acima =
        portaAcima > 0 ? QStringLiteral("Upstream http 127.0.0.1:%1\n").arg(portaAcima) : QString();
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
        porta_ = portaLivre();
        // BasicAuth makes tinyproxy demand the given user and password. The account lines, present
        // only as root, follow it.
        escrever(dir.filePath(QStringLiteral("tinyproxy.conf")),
                 QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
                                "LogLevel Warning\nBasicAuth %2 %3\n%4%5")
                     .arg(porta_)
                     .arg(usuario, senha, conta, acima)
                     .toUtf8());
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -d keeps tinyproxy in the foreground, so the QProcess owns the server itself and parar
        // reaches it.
        processo_.start(kTinyproxy, {QStringLiteral("-d"), QStringLiteral("-c"),
                                     dir.filePath(QStringLiteral("tinyproxy.conf"))});
        if (escutando(processo_, porta_)) return;
        parar(processo_);
    }
    throw std::runtime_error("tinyproxy did not start");
}

TinyproxyLocal::~TinyproxyLocal() {
    parar(processo_);
}

QString TinyproxyLocal::endereco(const QString& usuario, const QString& senha) const {
    const QString login =
        usuario.isEmpty() ? QString() : usuario + QLatin1Char(':') + senha + QLatin1Char('@');
    return QStringLiteral("http://") + login + QStringLiteral("127.0.0.1:") +
           QString::number(porta_);
}

}  // namespace vvz::teste
