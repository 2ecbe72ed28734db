#pragma once
// The file and folder tests every layer needs before it touches a file: whether a folder or a
// file is there, deleting a file that another program may still hold for a while, and
// creating a folder. The runs' copying and listing build on these (update/Utilitarios.h).

#include "base/Ambiente.h"
#include "base/Erro.h"

#include <QString>

namespace vvz {

/// How long pExcluirArquivo keeps trying, and how often; a destination being freed for a copy
/// is retried the same way.
inline constexpr double kTempoExclusao = 15.0;
inline constexpr double kIntervaloExclusao = 0.1;

bool fExistePasta(const QString& caminho);
/// Lets the window process pending messages first.
bool fExisteArquivo(Ambiente& amb, const QString& caminho);
void pExcluirArquivo(Ambiente& amb, const QString& caminho);
/// Creates the folder when it does not exist; the error when that fails.
Erro pCriarPasta(const QString& caminho);

}  // namespace vvz
