#pragma once
// A consistent copy of a database file: the engine's online backup reads the source as one
// snapshot (even while another connection writes it) into a temporary file beside the
// destination, which then takes the destination's place in one step.

#include "base/Erro.h"

#include <QString>

namespace vvz {

/// Copies the database at origem over destino. The destination is never found half written;
/// on failure it is untouched and no temporary file is left.
Erro fCopiarBanco(const QString& origem, const QString& destino);

}  // namespace vvz
