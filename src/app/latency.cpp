#include "app/latency.h"

namespace mosswick {

LatencyTier latencyTier(int delayMs)
{
    if (delayMs < 120)
        return LatencyTier::fast;
    if (delayMs < 300)
        return LatencyTier::mid;
    if (delayMs <= 600)
        return LatencyTier::slow;
    return LatencyTier::poor;
}

quint32 latencyColor(LatencyTier tier)
{
    switch (tier) {
    case LatencyTier::fast: return 0xFF34E3B0;
    case LatencyTier::mid: return 0xFF7DD3FC;
    case LatencyTier::slow: return 0xFFF5C26B;
    case LatencyTier::poor: return 0xFFF2778C;
    }
    return 0xFFF2778C;
}

} // namespace mosswick
