#pragma once
// Keys and signatures made by the real minisign tool, as the maker makes them for its packages.

#include "PastaLimitada.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vvz::teste {

/// Runs minisign; "" when it ended well, its complaint otherwise.
QString minisign(const QStringList& argumentos);

/// A key pair of minisign's, without a password, in a folder of the test's.
class ParDeChaves {
public:
    /// Makes the pair as <pasta>/<nome>.pub and <pasta>/<nome>.key; "" when it was made, the
    /// complaint otherwise (minisign missing, say).
    QString gerar(const QString& pasta, const QString& nome);
    /// The public key's line ("RW..."), as the setting holds it.
    QByteArray linhaPublica() const;
    /// Signs the file into <arquivo>.minisig: pre-hashed as the tool does by default, or with
    /// the legacy algorithm. "" when signed, the complaint otherwise.
    QString assinar(const QString& arquivo, bool legado = false) const;

private:
    QString publica_, secreta_;
};

/// The maker's key pair and another one, made in a folder of their own; `faltou` says why they
/// could not be made ("" when they were).
struct ChavesDeTeste {
    ChavesDeTeste();
    QTemporaryDir pasta;
    ParDeChaves fabricante, outra;
    QString faltou;
};

/// Adds the key's line to the start folder's settings as [Site] ChavePublica (the settings
/// file must end in the [Site] section, as usarSite writes it).
void usarChave(const QString& pastaInicial, const ParDeChaves& chave);

}  // namespace vvz::teste

/// In a test body: skips the test when minisign could not make the keys, but fails it on the CI
/// machine, where a skip would hide that no signature was checked.
#define VVZ_EXIGIR_CHAVES(chaves)                                                          \
    do {                                                                                   \
        if ((chaves).faltou.isEmpty()) break;                                              \
        if (::vvz::teste::naIntegracaoContinua()) FAIL() << (chaves).faltou.toStdString(); \
        GTEST_SKIP() << (chaves).faltou.toStdString();                                     \
    } while (false)
