/*
 * Finds Vuveruzarav.ini once in carregar, then reopens it on each valor lookup; a missing file or
 * an empty value yields the caller's default.
 */
#include "Configuracao.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace vvz {

Configuracao Configuracao::carregar(const QString& pasta) {
    Configuracao c;
    // An empty folder means the root, so "/Vuveruzarav.ini" is looked for.
    const QString arquivo = QDir(pasta.isEmpty() ? QStringLiteral("/") : pasta)
                                .filePath(QStringLiteral("Vuveruzarav.ini"));
    if (QFileInfo(arquivo).isFile()) c.arquivo_ = arquivo;
    return c;
}

QString Configuracao::valor(const QString& secao, const QString& chave,
                            const QString& padrao) const {
    if (arquivo_.isEmpty()) return padrao;
    QSettings ini(arquivo_, QSettings::IniFormat);
    const QString v = ini.value(secao + QLatin1Char('/') + chave).toString();
    // A key set to an empty string counts as unset.
    return v.isEmpty() ? padrao : v;
}

QString pastaCache(const Configuracao& config) {
    return config.valor(QStringLiteral("Cache"), QStringLiteral("Pasta"), QString());
}

}  // namespace vvz
