#include "engine/stability.h"

#include <algorithm>
#include <cstdlib>

namespace mosswick {

Stability summarise(const QList<std::optional<int>> &delays)
{
    Stability s;
    s.probes = int(delays.size());
    QList<int> clean;
    for (const auto &delay : delays)
        if (delay)
            clean << *delay;
    s.received = int(clean.size());
    if (s.probes > 0)
        s.lossPercent = 100.0 * (s.probes - s.received) / s.probes;
    if (clean.isEmpty())
        return s;

    long long changes = 0;
    for (qsizetype i = 1; i < clean.size(); ++i)
        changes += std::abs(clean[i] - clean[i - 1]);
    if (clean.size() > 1)
        s.jitterMs = int(changes / (clean.size() - 1));

    std::sort(clean.begin(), clean.end());
    const qsizetype mid = clean.size() / 2;
    s.medianMs = clean.size() % 2 ? clean[mid] : int((qint64(clean[mid - 1]) + clean[mid]) / 2);
    return s;
}

} // namespace mosswick
