#pragma once
// Keys and signatures made by the real minisign tool, as the maker makes them for its packages.

#include <QByteArray>
#include <QString>
#include <QStringList>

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

}  // namespace vvz::teste
