#pragma once

#include <QColor>

namespace mosswick {

// Colour of the brand ramp (stops 0, 0.42, 0.8, 1) at t: teal at or below 0,
// amber above 1, per-channel sRGB interpolation in between.
QColor ringRampColor(double t);

} // namespace mosswick
