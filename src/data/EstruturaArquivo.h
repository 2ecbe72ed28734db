#pragma once
// What the layer's schema routines share between their files: the check of a name that goes
// into statement text, the failures of an item that cannot run, and the rebuild of a table of a
// database file for the changes the file engine cannot make in place.

#include "base/Erro.h"
#include "engine/Banco.h"

#include <QString>
#include <optional>

namespace vvz {

/// A name that goes into statement text, also inside brackets and apostrophes: letters, digits
/// and "_" only.
bool fNomeSimples(const QString& vNome);
Erro erroNome(const QString& vNome);
Erro erroNaoSuportado(const QString& detalhe);

/// Builds the table again in one transaction: a copy with the changed field (its type, or its
/// default), the rows with their identities copied over, the old table dropped, the copy renamed
/// and the indexes, the table's triggers and the views and triggers that name it made again (one
/// savepoint, so it also holds inside a caller's transaction). The primary key goes over under its
/// name, or becomes novaChave when one is given (no fields: the table loses its key). A size that
/// would cut any stored text is refused, and so is a table whose definition holds more than plain
/// fields and a primary key. An empty campo changes no field.
Erro fRefazerTabela(motor::Banco& banco, const QString& t, const QString& campo,
                    const QString& novoTipo, const std::optional<QString>& novoPadrao, int tamanho,
                    const std::optional<motor::DefinicaoIndice>& novaChave = std::nullopt);

}  // namespace vvz
