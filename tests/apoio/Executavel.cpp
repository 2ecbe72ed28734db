/*
 * Runs the built executable, or any program, as a child in a given folder and environment, blocks
 * until it ends, and gives back its exit code and both outputs.
 */
#include "Executavel.h"

#include <QProcess>

namespace vvz::teste {

namespace {

constexpr int kTempoMaximo = 180000;

}  // namespace

QString caminhoDoExecutavel() {
    return QStringLiteral(VVZ_EXECUTAVEL);
}

Execucao executar(const QString& pasta, const QStringList& argumentos,
                  const QProcessEnvironment& ambiente) {
    return executarPrograma(caminhoDoExecutavel(), pasta, argumentos, ambiente);
}

Execucao executarPrograma(const QString& programa, const QString& pasta,
                          const QStringList& argumentos, const QProcessEnvironment& ambiente) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.setProcessEnvironment(ambiente);
    p.start(programa, argumentos);
    // A process that does not start or outlives kTempoMaximo (180000 ms) is killed and reaped, and
    // gives the default Execucao.
    if (!p.waitForStarted() || !p.waitForFinished(kTempoMaximo)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    // A crash gives -1 in place of an exit code.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace vvz::teste
