#include "history/address_figures.h"

#include "history/scan_record.h"

#include <algorithm>
#include <cstdlib>

namespace mosswick::history {

AddressTally::AddressTally(const FigureRules &rules)
    : m_rules(rules)
{
}

void AddressTally::add(const AddressTest &test)
{
    if (m_probed++ == 0)
        m_newestMs = test.atMs;
    if (!test.clean) {
        m_failedYet = true;
        return;
    }
    if (m_clean++ == 0)
        m_lastCleanMs = test.atMs;
    m_firstCleanMs = test.atMs;
    if (!m_failedYet)
        ++m_cleanSinceNewest;
    if (m_recentDelays.size() < m_rules.medianOf)
        m_recentDelays << test.delayMs;
}

AddressFigures AddressTally::figures(const QString &ip) const
{
    AddressFigures f;
    f.ip = ip;
    f.probed = m_probed;
    f.clean = m_clean;
    f.stable = m_cleanSinceNewest >= std::max(1, m_rules.stableAfter);
    if (m_probed > 0)
        f.lastTested = QDateTime::fromMSecsSinceEpoch(m_newestMs, Qt::UTC);
    if (m_clean == 0)
        return f;
    f.firstClean = QDateTime::fromMSecsSinceEpoch(m_firstCleanMs, Qt::UTC);
    f.lastClean = QDateTime::fromMSecsSinceEpoch(m_lastCleanMs, Qt::UTC);

    // Jitter runs oldest to newest; the absolute changes are the same.
    long long changes = 0;
    for (qsizetype i = 1; i < m_recentDelays.size(); ++i)
        changes += std::abs(m_recentDelays[i] - m_recentDelays[i - 1]);
    if (m_recentDelays.size() > 1)
        f.jitterMs = int(changes / (m_recentDelays.size() - 1));
    QList<int> sorted = m_recentDelays;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype mid = sorted.size() / 2;
    f.medianDelayMs = sorted.size() % 2 ? sorted[mid] : int((qint64(sorted[mid - 1]) + sorted[mid]) / 2);
    return f;
}

AddressFigures figuresOf(const QString &ip, const QList<AddressTest> &newestFirst, const FigureRules &rules)
{
    AddressTally tally(rules);
    for (const AddressTest &test : newestFirst)
        tally.add(test);
    return tally.figures(ip);
}

bool rankedBefore(const AddressFigures &a, const AddressFigures &b)
{
    if ((a.clean > 0) != (b.clean > 0))
        return a.clean > 0;
    if (a.otherNetwork != b.otherNetwork)
        return b.otherNetwork;
    if (a.stable != b.stable)
        return a.stable;
    if (a.medianDelayMs != b.medianDelayMs)
        return a.medianDelayMs < b.medianDelayMs;
    if (a.clean != b.clean)
        return a.clean > b.clean;
    return Ipv4Address::parse(a.ip).value_or(Ipv4Address()) < Ipv4Address::parse(b.ip).value_or(Ipv4Address());
}

} // namespace mosswick::history
