#pragma once
// The theme each suite user keeps (Tabela_Fun.TemaTalvo), read and written through the shared
// data-access layer, and the themes the theme menu offers by the resource files present. The
// user code reaches the SQL only as a whole number. It joins the data layer and the theme table,
// two layers of one floor, so it lives above both; the names keep the theme's namespace.

#include "base/Ambiente.h"
#include "base/Erro.h"
#include "ui/Temas.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace vvz::ui {

/// The stored theme of that user (a decimal code; "" is user 0), 0 when none is stored. A code
/// that is not a whole number, a failed read or no database defined count as none stored. With
/// vUsarPadrao, none stored gives 2899.
std::int32_t fLerTemaUsuario(const QString& vCodigo, bool vUsarPadrao);

/// Stores the theme for that user. The failure of the command, or, when no user has that code,
/// an error saying that nothing was stored.
Erro pGravarTemaUsuario(std::int32_t vCodigo, std::int32_t vTema);

/// The warning of a stored (or default) theme whose resource file is missing.
QString fAvisoTemaNaoCarregado(std::int32_t vPedido, bool vPadrao, std::int32_t vCarregado);

/// Loads the current user's stored theme (2899 when none) into TemaAtual and applies it with
/// vAplicarTema, which may fall back to another theme; the fallback is reported to the operator.
/// Nothing happens when the theme is already the current one.
void pCarregarTemaUsuario(Ambiente& amb, const std::function<void(std::int32_t&)>& vAplicarTema);

/// The themes the theme menu offers, in its order: 2903, then 2899, 2897, 2896, 2895, 2892,
/// 2891, 2890, 2893 as their resource files are present under the start directory.
std::vector<std::int32_t> fTemasDoMenu(Ambiente& amb);

}  // namespace vvz::ui
