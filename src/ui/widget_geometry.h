#pragma once

#include <QRectF>

namespace mosswick {

// Thumb of a segmented selector: the track less a 4 px inset on every side,
// split equally among the options; the thumb lies under the option at
// `position` (fractional while it slides). A position out of range is
// clamped, no options give an empty rectangle.
QRectF segmentedThumbRect(double trackWidth, double trackHeight, int count, double position);

// Left edge of the 18 px switch knob inside its 44 x 24 track.
double switchKnobX(bool on);

} // namespace mosswick
