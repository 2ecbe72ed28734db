#pragma once
// One update, restore or download at a time on a start folder: two runs on the same Versoes and
// Backups would delete each other's unpacked files and report copies they never made.

#include "base/Ambiente.h"
#include "platform/Bloqueio.h"

#include <QString>

namespace vvz {

/// What a run does, as the lock names it for whoever finds it taken.
enum class Tarefa { atualizacao, restauracao, download };

/// Holds the start folder's lock file (the platform's, let go by the system when the process
/// ends, however it ends) for as long as it lives.
class ExecucaoUnica {
public:
    /// Takes the lock without waiting. When another process holds it, or it cannot be made,
    /// the operator is told why (a warning) and obtida() is false.
    ExecucaoUnica(Ambiente& amb, Tarefa tarefa);
    bool obtida() const { return trava_.obtido(); }

private:
    plataforma::ArquivoDeBloqueio trava_;
};

/// The lock file of a start folder.
QString arquivoDaExecucao(const QString& pastaInicial);

}  // namespace vvz
