#include "ui/latency_colors.h"

#include "app/latency.h"

namespace mosswick {

QColor latencyColor(int delayMs)
{
    return QColor::fromRgba(latencyColorForDelay(delayMs));
}

} // namespace mosswick
