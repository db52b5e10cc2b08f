/*
 * Turns a delay into its tier, then a tier into the palette's latencyTierColors entry at that
 * tier's index.
 */
#include "ui/latency_colors.h"

#include "ui/palette.h"

namespace mosswick {

QColor latencyColor(LatencyTier tier)
{
    return QColor::fromRgba(palette::latencyTierColors[size_t(tier)]);
}

QColor latencyColor(int delayMs)
{
    return latencyColor(latencyTier(delayMs));
}

} // namespace mosswick
