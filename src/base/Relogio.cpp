/*
 * Sleeps the asked time clamped to 0..0.05 seconds, so no single pause blocks long.
 */
#include "Relogio.h"

#include <QThread>
#include <algorithm>

namespace vvz {

void RelogioReal::pausar(double segundos) {
    const double limitado = std::clamp(segundos, 0.0, 0.05);
    QThread::usleep(static_cast<unsigned long>(limitado * 1e6));
}

}  // namespace vvz
