#pragma once
// The locations pane: every registered installation folder, grouped by program, with the
// version of the executable found there and whether it can be replaced now.

#include <QString>

namespace vvz {

class Aplicacao;

/// Location states: the images of a location leaf.
enum EstadoLocal : int {
    kLiberado = 8,
    kEmUso = 9,
    kInexistente = 10,
    kPreparoEmUso = 11,
};

/// The version code of an executable's product version: its first five characters and its
/// last three, without the dots (11.01.0123 gives 1101123).
QString fCodigoDaVersao(const QString& productVersion);

/// (Re)fills tvLocais from the updater database and sets ProgramaComLocal. A failure is shown
/// as "Ocorreu o erro N - description - Linha: L"; the nodes added so far stay.
void pCarregarLocais(Aplicacao& app);

}  // namespace vvz
