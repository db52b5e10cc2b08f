#include "history/address_figures.h"

#include "history/scan_record.h"

#include <algorithm>
#include <cstdlib>

namespace mosswick::history {

AddressFigures figuresOf(const QString &ip, const QList<AddressTest> &newestFirst, const FigureRules &rules)
{
    AddressFigures f;
    f.ip = ip;
    f.probed = int(newestFirst.size());
    if (newestFirst.isEmpty())
        return f;
    f.lastTested = QDateTime::fromMSecsSinceEpoch(newestFirst.first().atMs, Qt::UTC);
    QList<int> recent; // newest first
    for (const AddressTest &t : newestFirst) {
        if (!t.clean)
            continue;
        ++f.clean;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(t.atMs, Qt::UTC);
        if (!f.lastClean.isValid())
            f.lastClean = at;
        f.firstClean = at;
        if (recent.size() < rules.medianOf)
            recent << t.delayMs;
    }
    const int k = std::max(1, rules.stableAfter);
    f.stable = f.probed >= k
               && std::all_of(newestFirst.begin(), newestFirst.begin() + k, [](const AddressTest &t) { return t.clean; });
    if (recent.isEmpty())
        return f;

    long long changes = 0;
    for (qsizetype i = 1; i < recent.size(); ++i)
        changes += std::abs(recent[i] - recent[i - 1]);
    if (recent.size() > 1)
        f.jitterMs = int(changes / (recent.size() - 1));
    std::sort(recent.begin(), recent.end());
    const qsizetype mid = recent.size() / 2;
    f.medianDelayMs = recent.size() % 2 ? recent[mid] : int((qint64(recent[mid - 1]) + recent[mid]) / 2);
    return f;
}

bool rankedBefore(const AddressFigures &a, const AddressFigures &b)
{
    if ((a.clean > 0) != (b.clean > 0))
        return a.clean > 0;
    if (a.stable != b.stable)
        return a.stable;
    if (a.medianDelayMs != b.medianDelayMs)
        return a.medianDelayMs < b.medianDelayMs;
    if (a.clean != b.clean)
        return a.clean > b.clean;
    return ipv4Number(a.ip).value_or(0) < ipv4Number(b.ip).value_or(0);
}

} // namespace mosswick::history
