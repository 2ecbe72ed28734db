#pragma once
// The version cookies: the maker's site reads the installed version of each program from a
// cookie in the browser's cookie files, so a run that updates a program writes its new version
// there too.

#include "base/Ambiente.h"

#include <QByteArray>
#include <QString>

namespace vvz {

/// Lists the local files of the Internet cache's normal entries into ArquivosCache, in
/// enumeration order, followed by one empty slot (only that slot when the cache cannot be read).
void pListarCache(Ambiente& amb);

/// Writes the version into the program's cookie in every cookie file of the maker's site among
/// the listed cache files. Nothing is done for a program without a cookie, or before the cache
/// has been listed; a file that cannot be read or written is passed over.
void pAtualizarCookie(Ambiente& amb, const QString& executavel, qint64 versao);

/// The content with the value after the first occurrence of the cookie name (ASCII case ignored)
/// and the one separator byte that follows it (the run of digits there, possibly empty)
/// replaced by the version; every other byte stays as it was. *alterou tells whether the
/// content changed.
QByteArray fReescreverCookie(const QByteArray& conteudo, const QByteArray& nomeCookie,
                             qint64 versao, bool* alterou);

}  // namespace vvz
