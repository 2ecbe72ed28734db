#pragma once
// A wait that keeps the window alive: the data layer's retries, the deletion of a busy file
// and the runs' pauses all wait this way, on the clock they are given.

#include "base/Ambiente.h"

namespace vvz {

/// Waits that many seconds of the clock, processing the window's pending messages meanwhile.
void pEsperar(Ambiente& amb, double segundos);

}  // namespace vvz
