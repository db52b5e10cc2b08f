#pragma once

// Keeps the probes of a run to a set rate (a person on a thin link asks for a
// few a second) and counts them. Every probe asks for its slot before its
// stopwatch starts, so waiting here never adds to a delay. The slots are
// spread evenly: no burst when all workers start at once. Used on one thread
// (the engine's); the count may be read from any.

#include "engine/scan_abort.h"

#include <QCoro/QCoroTask>

#include <atomic>
#include <chrono>

namespace mosswick {

class ProbePacer
{
public:
    // 0 probes a second: no limit, probes are only counted.
    explicit ProbePacer(int probesPerSecond = 0);

    // Completes at this probe's slot; false when `abort` fired meanwhile (the
    // probe is then not sent and not counted).
    QCoro::Task<bool> nextSlot(ScanAbortPtr abort);

    int probesSent() const { return m_sent.load(); }

private:
    using Clock = std::chrono::steady_clock;
    std::chrono::nanoseconds m_interval{0};
    Clock::time_point m_nextFree{};
    std::atomic<int> m_sent{0};
};

} // namespace mosswick
