/*
 * Runs the site program at VVZ_SITE as a child process with a request log in its temporary folder,
 * learns its port from the first line it prints, and stops it with parar. The constructor blocks
 * until a line "porta N" arrives, the child ends or 10 s pass. The free functions write the
 * updater's settings file and publish packages, with digest files beside them when asked.
 */
#include "SiteLocal.h"

#include "Arquivos.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace vvz::teste {

namespace {

constexpr int kTempoPartida = 10000;
constexpr int kTempoParada = 5000;

}  // namespace

SiteLocal::SiteLocal(const QStringList& argumentos) {
    QStringList todos = argumentos;
    // Only the exact switch "--porta" counts as a given port; without it, port 0 lets the site
    // choose one.
    if (!todos.contains(QStringLiteral("--porta")))
        todos << QStringLiteral("--porta") << QStringLiteral("0");
    todos << QStringLiteral("--registro") << pasta_.filePath(QStringLiteral("registro.txt"));
    // The site's complaints belong in the test's output.
    processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo_.start(QStringLiteral(VVZ_SITE), todos);

    const QDeadlineTimer prazo(kTempoPartida);
    QByteArray saida;
    // The wait passed to waitForReadyRead is clamped to at least 1 ms, so an almost expired
    // deadline never becomes a zero wait.
    while (!saida.contains('\n') && !prazo.hasExpired()) {
        if (processo_.state() == QProcess::NotRunning) break;
        processo_.waitForReadyRead(static_cast<int>(std::max<qint64>(prazo.remainingTime(), 1)));
        saida += processo_.readAllStandardOutput();
    }
    // "porta 41234\n" gives 41234. Without a newline, indexOf returns -1, the whole output is
    // taken, and the check fails.
    const QByteArray linha = saida.left(saida.indexOf('\n')).trimmed();
    bool ok = false;
    if (linha.startsWith("porta ")) porta_ = linha.mid(6).toInt(&ok);
    if (!ok || porta_ <= 0) {
        parar();
        throw std::runtime_error("vuveruzarav-site did not start: \"" + saida.toStdString() + '"');
    }
}

SiteLocal::~SiteLocal() {
    parar();
}

QString SiteLocal::endereco() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(porta_);
}

QStringList SiteLocal::requisicoes() const {
    QFile f(pasta_.filePath(QStringLiteral("registro.txt")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Returns -1 for a crash or a kill. Called again on an ended child, it returns the recorded result
// without waiting.
int SiteLocal::parar() {
    if (processo_.state() == QProcess::NotRunning)
        return processo_.exitStatus() == QProcess::NormalExit ? processo_.exitCode() : -1;
    processo_.terminate();
    if (!processo_.waitForFinished(kTempoParada)) {
        processo_.kill();
        processo_.waitForFinished(kTempoParada);
        return -1;
    }
    return processo_.exitStatus() == QProcess::NormalExit ? processo_.exitCode() : -1;
}

void usarSite(const QString& pastaInicial, const QString& endereco) {
    escrever(QDir(pastaInicial).filePath(QStringLiteral("Vuveruzarav.ini")),
             QStringLiteral("[Site]\nEndereco=%1\n").arg(endereco).toUtf8());
}

// The format is "<64 hex digits>  <nome>\n", with two spaces, the layout of sha256sum.
QByteArray linhaResumo(const QString& nome, const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "  " +
           nome.toUtf8() + '\n';
}

void publicar(const QString& pastaSite, const QString& nome, const QByteArray& bytes,
              bool comResumo) {
    escrever(QDir(pastaSite).filePath(nome), bytes);
    if (comResumo)
        escrever(QDir(pastaSite).filePath(nome + QStringLiteral(".sha256")),
                 linhaResumo(nome, bytes));
}

}  // namespace vvz::teste
