#pragma once
// The suite database that keeps the users' themes, as the showcase and the stored-theme
// command open it: a database file with the users' table, defined as the shared data-access
// layer's database.

#include "base/Ambiente.h"
#include "base/Erro.h"

#include <QString>

namespace vvz {

/// Creates a suite database file guarded by the password: the configuration table with its row,
/// Tabela_Fun (Codigo, Nome, TemaTalvo) and user 0. Fails, touching nothing, when it exists.
Erro fCriarBaseSuite(const QString& vArquivo, const QString& vSenha);

/// The shared layer defined on a suite database for as long as it lives; released after.
class BaseSuiteDefinida {
public:
    BaseSuiteDefinida() = default;
    ~BaseSuiteDefinida();
    BaseSuiteDefinida(const BaseSuiteDefinida&) = delete;
    BaseSuiteDefinida& operator=(const BaseSuiteDefinida&) = delete;

    /// Defines the file (relative to the start directory) as the shared layer's database with
    /// the suite's password; with vCriar, creates it first when it is missing.
    Erro definir(Ambiente& amb, const QString& vArquivo, bool vCriar);
    /// The full path of the database defined; "" before.
    const QString& arquivo() const { return arquivo_; }

private:
    QString arquivo_;
};

}  // namespace vvz
