#pragma once
// The vuveruzarav executable built beside the tests, run as a real process.

#include "Impressao.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vvz::teste {

/// What a run of the executable gave: its exit code (-1 when it did not end normally or never
/// started) and what it wrote to standard output and standard error.
struct Execucao {
    int codigo = -1;
    QString out, err;
};

QString caminhoDoExecutavel();

/// Runs the executable with that folder as its start directory and waits for its end; a run
/// that takes longer than three minutes is killed and counts as not ended.
Execucao executar(const QString& pasta, const QStringList& argumentos,
                  const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment());
/// Any program run the same way (the executable through runuser, say).
Execucao executarPrograma(
    const QString& programa, const QString& pasta, const QStringList& argumentos,
    const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment());

}  // namespace vvz::teste
