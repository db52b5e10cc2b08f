#include "ui/latency_colors.h"

namespace mosswick {

QColor latencyColor(int delayMs)
{
    if (delayMs <= 119)
        return QColor::fromRgba(0xFF34E3B0);
    if (delayMs <= 299)
        return QColor::fromRgba(0xFF7DD3FC);
    if (delayMs <= 600)
        return QColor::fromRgba(0xFFF5C26B);
    return QColor::fromRgba(0xFFF2778C);
}

} // namespace mosswick
