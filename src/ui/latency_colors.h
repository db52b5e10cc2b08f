#pragma once

#include "app/latency.h"

#include <QColor>

namespace mosswick {

// The colour of a latency tier, and of a delay by its tier, for painters and QML.
QColor latencyColor(LatencyTier tier);
QColor latencyColor(int delayMs);

} // namespace mosswick
