#pragma once
// Paths as the system writes them: the native separator, and a folder joined to a name with
// exactly one separator between them.

#include <QString>

namespace vvz {

/// The platform's separator as a character.
QChar separadorCaminho();
/// The folder and the name with one separator between them, whether or not the folder already
/// ends with one.
QString juntarCaminho(const QString& pasta, const QString& nome);

}  // namespace vvz
