#pragma once

#include <QColor>

namespace mosswick {

// Colour of a delay by its latency tier, as a QColor for painters and QML.
QColor latencyColor(int delayMs);

} // namespace mosswick
