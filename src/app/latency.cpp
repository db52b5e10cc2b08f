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

} // namespace mosswick
