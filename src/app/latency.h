#pragma once

// The class of a delay in milliseconds; the window colours each class.

namespace mosswick {

enum class LatencyTier { fast, mid, slow, poor };

// fast up to 119 ms, mid 120-299, slow 300-600, poor above 600.
LatencyTier latencyTier(int delayMs);

} // namespace mosswick
