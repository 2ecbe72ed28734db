#pragma once
// The backups pane: the executables that update runs saved in PastaBackups, grouped by the
// version they had when they were replaced, highest version first.

namespace vvz {

class Aplicacao;

/// (Re)fills tvBackups.
void pCarregarBackups(Aplicacao& app);

}  // namespace vvz
