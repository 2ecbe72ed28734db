/*
 * Builds native paths from the platform's separator, adding one between folder and name only when
 * the folder lacks it.
 */
#include "Caminhos.h"

#include "platform/Plataforma.h"

namespace vvz {

QChar separadorCaminho() {
    return QLatin1Char(plataforma::separador());
}

QString juntarCaminho(const QString& pasta, const QString& nome) {
    return pasta.endsWith(separadorCaminho()) ? pasta + nome : pasta + separadorCaminho() + nome;
}

}  // namespace vvz
