#pragma once

// The class of a delay in milliseconds, and its colour on screen.

#include <QtGlobal>

namespace mosswick {

enum class LatencyTier { fast, mid, slow, poor };

// fast up to 119 ms, mid 120-299, slow 300-600, poor above 600.
LatencyTier latencyTier(int delayMs);

// 32-bit ARGB colour of a tier.
quint32 latencyColor(LatencyTier tier);
inline quint32 latencyColorForDelay(int delayMs) { return latencyColor(latencyTier(delayMs)); }

} // namespace mosswick
