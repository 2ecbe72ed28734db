#pragma once
// The updater database of a start folder, made and filled as the location form would leave it.

#include <QString>
#include <map>
#include <utility>
#include <vector>

namespace vvz::teste {

/// An empty updater database in that start folder, with the password its settings give; throws
/// when it cannot be made.
void criarBase(const QString& pastaInicial);

/// Registers locations (program number, folder) in that start folder's database in one
/// transaction, under the next free codes: 1, 2, ... in this order on an empty table. Throws
/// when the database cannot be opened or a row is refused.
void registrarLocais(const QString& pastaInicial,
                     const std::vector<std::pair<int, QString>>& locais);
void registrarLocal(const QString& pastaInicial, int programa, const QString& local);

/// The download choices of TABELA_DOWNLOADS (program number: ticked), written as the downloads
/// run writes them, and read back.
void registrarEscolhas(const QString& pastaInicial, const std::map<int, bool>& escolhas);
std::map<int, bool> escolhasDownload(const QString& pastaInicial);

}  // namespace vvz::teste
