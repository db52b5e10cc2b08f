/*
 * Folds one run's outcomes into a ScanRecord. Clean outcomes, and failures of addresses in the
 * known-clean set, are kept whole. Every other failure only bumps a per-/24, per-reason counter,
 * which take() turns into FailureCount entries before handing the record over and resetting the
 * collector, including its known set.
 */
#include "history/run_collector.h"

namespace mosswick::history {

RunCollector::RunCollector(ScanRecord header, QSet<quint32> knownClean)
    : m_run(std::move(header))
    , m_known(std::move(knownClean))
{
    // The header's outcomes are dropped, so the record holds only what add() chose to keep.
    m_run.outcomes.clear();
}

void RunCollector::add(const Outcome &outcome)
{
    const auto address = Ipv4Address::parse(outcome.ip);
    if (!address)
        return; // never probed: nothing to learn about it
    const quint32 ip = address->value();
    if (outcome.clean)
        m_known.insert(ip); // a later failure in this run replaces this find
    if (outcome.clean || m_known.contains(ip)) {
        m_run.outcomes << outcome;
        return;
    }
    ++m_counts[quint64(subnetOf(ip)) << 32 | quint32(outcome.failure)];
}

ScanRecord RunCollector::take(RunEnd end, const QDateTime &finishedAt)
{
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        m_run.failureCounts << FailureCount{quint32(it.key() >> 32), ProbeFailure(quint32(it.key())), it.value()};
    m_run.end = end;
    m_run.finishedAt = finishedAt;
    ScanRecord run = std::move(m_run);
    *this = {};
    return run;
}

} // namespace mosswick::history
