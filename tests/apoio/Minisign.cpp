/*
 * Runs the minisign command-line tool on behalf of the tests. minisign wraps one run and turns any
 * failure into a message, leaving an empty string on success. ParDeChaves keeps the two key paths
 * that gerar sets, and linhaPublica and assinar read them afterwards, so gerar must run first.
 * ChavesDeTeste makes two pairs in its own temporary folder while it is constructed and gathers
 * their complaints. usarChave appends a pair's public line to a settings file.
 */
#include "Minisign.h"

#include "Arquivos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace vvz::teste {

QString minisign(const QStringList& argumentos) {
    QProcess p;
    p.start(QStringLiteral("minisign"), argumentos);
    // Closing standard input means any read minisign attempts meets end of file instead of waiting
    // until the 60-second timeout.
    p.closeWriteChannel();
    // A timeout, a crash and a non-zero exit all give a message. Success gives an empty string, so
    // callers can concatenate several results and test the sum for emptiness.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("minisign %1: %2 %3")
            .arg(argumentos.join(QLatin1Char(' ')), p.errorString(),
                 QString::fromLocal8Bit(p.readAllStandardError()));
    return {};
}

QString ParDeChaves::gerar(const QString& pasta, const QString& nome) {
    publica_ = pasta + QLatin1Char('/') + nome + QStringLiteral(".pub");
    secreta_ = pasta + QLatin1Char('/') + nome + QStringLiteral(".key");
    return minisign({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), publica_,
                     QStringLiteral("-s"), secreta_});
}

QByteArray ParDeChaves::linhaPublica() const {
    // Takes the second line of the .pub file, the one after minisign's comment line. value(1)
    // gives an empty array when the file has fewer lines.
    return ler(publica_).split('\n').value(1).trimmed();
}

QString ParDeChaves::assinar(const QString& arquivo, bool legado) const {
    QStringList argumentos{QStringLiteral("-S"), QStringLiteral("-s"), secreta_,
                           QStringLiteral("-m"), arquivo};
    if (legado) argumentos << QStringLiteral("-l");
    return minisign(argumentos);
}

// faltou is the two complaints joined, so it is empty only when both pairs were made. This relies
// on pasta, fabricante and outra being declared before faltou, because members initialise in
// declaration order.
ChavesDeTeste::ChavesDeTeste()
    : faltou(fabricante.gerar(pasta.path(), QStringLiteral("fabricante")) +
             outra.gerar(pasta.path(), QStringLiteral("outra"))) {}

void usarChave(const QString& pastaInicial, const ParDeChaves& chave) {
    QFile ini(QDir(pastaInicial).filePath(QStringLiteral("Vuveruzarav.ini")));
    // Append mode puts the line after whatever section the file already ends with.
    if (!ini.open(QIODevice::Append)) throw std::runtime_error("the settings cannot be written");
    ini.write("ChavePublica=" + chave.linhaPublica() + "\n");
}

}  // namespace vvz::teste
