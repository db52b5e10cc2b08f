#pragma once

#include <QColor>

namespace mosswick {

// Colour of a delay by its tier: fast up to 119 ms, mid 120-299, slow 300-600,
// poor above 600.
QColor latencyColor(int delayMs);

} // namespace mosswick
