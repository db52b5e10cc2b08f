#pragma once

// One run's outcomes folded as they come into what the history keeps: every
// clean outcome, the failures of addresses clean before for the server (their
// figures need each test), and every other failure as a count per /24 and
// reason. What it holds grows with the finds and the /24s, never with the
// number of addresses tried.

#include "history/scan_record.h"

#include <QHash>
#include <QSet>

namespace mosswick::history {

class RunCollector
{
public:
    RunCollector() = default;
    // `header`: the run without outcomes. `knownClean`: the addresses clean
    // in the server's kept runs on the header's port.
    RunCollector(ScanRecord header, QSet<quint32> knownClean);

    void add(const Outcome &outcome);
    bool isEmpty() const { return m_run.outcomes.isEmpty() && m_counts.isEmpty(); }
    // The run as the store records it; the collector is empty afterwards.
    ScanRecord take(RunEnd end, const QDateTime &finishedAt);

private:
    ScanRecord m_run;
    QSet<quint32> m_known;
    QHash<quint64, qint64> m_counts; // subnet << 32 | ProbeFailure -> tests
};

} // namespace mosswick::history
