#pragma once
// The locations pane: every registered installation folder, grouped by program, with the
// version of the executable found there and whether it can be replaced now (images 8 to 11).

namespace vvz {

class Aplicacao;

/// (Re)fills tvLocais from the updater database and sets ProgramaComLocal. A failure is shown
/// as "Ocorreu o erro N - description - Linha: L"; the nodes added so far stay.
void pCarregarLocais(Aplicacao& app);

}  // namespace vvz
