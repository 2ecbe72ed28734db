#pragma once
// The update and restore runs: the program's main job.

#include <QString>

namespace vvz {

class Aplicacao;

/// What the digest that Versoes may hold beside a package (its name + ".sha256": a line of hex,
/// perhaps followed by the name) says of the package's bytes.
enum class Resumo { ausente, confere, ilegivel, naoConfere };
Resumo fConferirResumo(const QString& pacote);

/// The maker's signature of a package lies beside it under its name and this extension, on the
/// site as in Versoes.
inline const QString kExtensaoAssinatura = QStringLiteral(".minisig");

/// Unpacks the newest package of every checked program and, location by location, backs up and
/// replaces its executable and companion files, writing every step to the history. True when
/// the run reached its end ("FIM DAS ATUALIZAÇÕES").
bool pAtualizarProgramas(Aplicacao& app);

/// Puts back, for every checked program, its checked backup of the highest version over every
/// checked location. True when the run reached its end ("FIM DAS RESTAURAÇÕES").
bool pRestaurarBackups(Aplicacao& app);

}  // namespace vvz
