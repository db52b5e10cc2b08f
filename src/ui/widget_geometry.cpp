/*
 * Geometry helpers for the custom controls, each computed only from its arguments and the fixed
 * sizes below, with no state kept between calls.
 */
#include "ui/widget_geometry.h"

#include <algorithm>

namespace mosswick {

namespace {
constexpr double segmentedInset = 4;
constexpr double switchTrackWidth = 44;
constexpr double switchKnobSize = 18;
constexpr double switchKnobInset = 3; // equals the vertical gap (24 - 18) / 2
} // namespace

QRectF segmentedThumbRect(double trackWidth, double trackHeight, int count, double position)
{
    if (count <= 0)
        return {};
    const double innerWidth = std::max(0.0, trackWidth - 2 * segmentedInset);
    const double innerHeight = std::max(0.0, trackHeight - 2 * segmentedInset);
    const double width = innerWidth / count;
    // Clamping keeps the thumb inside the track: with 3 options, a position of 5 becomes 2, the
    // last slot.
    const double at = std::clamp(position, 0.0, double(count - 1));
    return {segmentedInset + at * width, segmentedInset, width, innerHeight};
}

double switchKnobX(bool on)
{
    return on ? switchTrackWidth - switchKnobSize - switchKnobInset : switchKnobInset;
}

double latencyBarFraction(int delayMs)
{
    // For 350 ms: (1 - 0.5) * 100 = 50 %, giving 0.5; any delay above about 658 ms falls to the 6
    // % floor.
    const double percent = (1.0 - std::min(delayMs, 700) / 700.0) * 100.0;
    return std::max(percent, 6.0) / 100.0;
}

QString rankText(int rank)
{
    return QStringLiteral("%1").arg(rank, 2, 10, QLatin1Char('0'));
}

} // namespace mosswick
