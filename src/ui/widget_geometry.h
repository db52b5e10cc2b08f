#pragma once

#include <QRectF>
#include <QString>

namespace mosswick {

// Thumb of a segmented selector: the track less a 4 px inset on every side,
// split equally among the options; the thumb lies under the option at
// `position` (fractional while it slides). A position out of range is
// clamped, no options give an empty rectangle.
QRectF segmentedThumbRect(double trackWidth, double trackHeight, int count, double position);

// Left edge of the 18 px switch knob inside its 44 x 24 track.
double switchKnobX(bool on);

// Fraction of a result row's latency track that its fill covers: faster is
// longer, 700 ms and above keep a 6 % sliver.
double latencyBarFraction(int delayMs);

// A result's rank, left-padded with "0" to two digits (02, 10, 100).
QString rankText(int rank);

} // namespace mosswick
