#include "engine/probe_pacer.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

namespace mosswick {

namespace {

using namespace std::chrono_literals;

// A waiting probe holds no socket, so an abort cannot wake it: it looks
// again at least this often.
constexpr auto kAbortCheck = 50ms;

QCoro::Task<> sleepPrecisely(std::chrono::nanoseconds length)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(std::chrono::ceil<std::chrono::milliseconds>(length));
    co_await timer;
}

} // namespace

ProbePacer::ProbePacer(int probesPerSecond)
{
    if (probesPerSecond > 0)
        m_interval = std::chrono::nanoseconds(1s) / probesPerSecond;
}

QCoro::Task<bool> ProbePacer::nextSlot(ScanAbortPtr abort)
{
    const auto aborted = [&abort] { return abort && abort->isAborted(); };
    if (m_interval > 0ns) {
        const Clock::time_point slot = std::max(Clock::now(), m_nextFree);
        m_nextFree = slot + m_interval;
        for (auto left = slot - Clock::now(); left > 0ns && !aborted(); left = slot - Clock::now())
            co_await sleepPrecisely(std::min<std::chrono::nanoseconds>(left, kAbortCheck));
    }
    if (aborted())
        co_return false;
    ++m_sent;
    co_return true;
}

} // namespace mosswick
