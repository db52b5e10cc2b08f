#include "engine/probe_pool.h"

#include "engine/await_all.h"
#include "engine/connect_sweep.h"

#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <deque>
#include <optional>
#include <vector>

namespace mosswick {

namespace {

using namespace std::chrono_literals;

// A stop without an abort reaches workers waiting for the sweep this soon.
constexpr auto kStopCheck = 100ms;

// Shared by the workers of one call; every read-and-change happens between
// two awaits, on one event loop, so no locks.
struct Pool {
    AddressSequence addresses;
    AddressTest test;
    ShouldStop shouldStop;
    PoolResult onResult;
    qsizetype next = 0;
    bool stopping = false;

    // With a sweep: the addresses it found open and no worker has taken yet,
    // in the order found, and the workers waiting for one.
    std::unique_ptr<ConnectSweep> sweep;
    std::deque<qsizetype> open;
    bool sweepFinished = false;
    std::vector<std::coroutine_handle<>> idle;
    QTimer *stopCheck = nullptr; // deleted later: it may be what resumed the last worker

    ~Pool()
    {
        sweep.reset(); // its sockets are closed before the pool is gone
        if (stopCheck) {
            // Its deletion waits for the event loop, and a tick due before that
            // must not reach this pool any more.
            stopCheck->stop();
            QObject::disconnect(stopCheck, nullptr, nullptr, nullptr);
            stopCheck->deleteLater();
        }
    }

    // Once it said true it stays so, whatever the caller's function says later.
    bool stopNow()
    {
        if (!stopping && shouldStop && shouldStop()) {
            stopping = true;
            if (sweep)
                sweep->cancel();
        }
        return stopping;
    }

    void sweepDecided(const QList<SweepVerdict> &verdicts, bool finished)
    {
        for (const SweepVerdict &verdict : verdicts) {
            if (verdict.reach == Reach::open)
                open.push_back(verdict.index);
            else if (!stopNow())
                onResult(verdict.index, sweepFailure(addresses.at(verdict.index), verdict));
        }
        sweepFinished = sweepFinished || finished;
        if (!open.empty() || sweepFinished) // refusals alone leave the idle workers asleep
            wakeIdle(); // last: the pool may end inside it
    }

    void wakeIdle()
    {
        for (std::coroutine_handle<> waiting : std::exchange(idle, {}))
            waiting.resume();
    }
};

// Resumes the coroutine from the event loop, behind what is queued there.
struct NextLoopPass {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        QTimer::singleShot(0, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

struct OpenAddress {
    Pool *pool;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) { pool->idle.push_back(waiting); }
    void await_resume() const noexcept {}
};

// The next address to test; none when there is none left or the pool stops.
QCoro::Task<std::optional<qsizetype>> nextAddress(Pool *pool)
{
    if (!pool->sweep) {
        if (pool->stopNow() || pool->next >= pool->addresses.count)
            co_return std::nullopt;
        co_return pool->next++;
    }
    while (pool->open.empty() && !pool->sweepFinished && !pool->stopNow())
        co_await OpenAddress{pool};
    if (pool->open.empty() || pool->stopNow())
        co_return std::nullopt;
    const qsizetype index = pool->open.front();
    pool->open.pop_front();
    pool->sweep->taken();
    co_return index;
}

QCoro::Task<> worker(Pool *pool)
{
    while (true) {
        auto taking = nextAddress(pool); // own statement: g++ 12 and co_await temporaries
        const std::optional<qsizetype> index = co_await taking;
        if (!index)
            co_return;
        auto running = pool->test(pool->addresses.at(*index));
        // A test that ended without waiting (a refused connect on this host, an
        // unreachable network) gives the event loop its turn: else a range of
        // them runs in one go, and every probe's sockets' watchers, deleted
        // only from the loop, pile up until the end (1.4 KB an address).
        if (running.isReady()) {
            const NextLoopPass pass;
            co_await pass;
        }
        const ScanResult result = co_await running;
        if (pool->stopNow())
            co_return; // dropped
        pool->onResult(*index, result);
    }
}

void startSweep(Pool &pool, SweepOptions options, int workers)
{
    options.backlog = std::max(2, 2 * workers);
    pool.sweep = std::make_unique<ConnectSweep>(
        pool.addresses, std::move(options),
        [pool = &pool](const QList<SweepVerdict> &verdicts, bool finished) { pool->sweepDecided(verdicts, finished); });
    pool.stopCheck = new QTimer;
    QObject::connect(pool.stopCheck, &QTimer::timeout, pool.stopCheck, [pool = &pool] {
        if (pool->stopNow())
            pool->wakeIdle();
    });
    pool.stopCheck->start(kStopCheck);
}

} // namespace

AddressSequence AddressSequence::of(QStringList addresses)
{
    const qsizetype count = addresses.size();
    return {count, [list = std::move(addresses)](qsizetype i) { return list[i]; }};
}

QCoro::Task<> testInOrder(AddressSequence addresses, int workers, AddressTest test, ShouldStop shouldStop,
                          PoolResult onResult, SweepOptions sweep)
{
    Pool pool;
    pool.addresses = std::move(addresses);
    pool.test = std::move(test);
    pool.shouldStop = std::move(shouldStop);
    pool.onResult = std::move(onResult);
    const qsizetype count = std::min<qsizetype>(std::max(1, workers), pool.addresses.count);
    // A list the workers take in one go gains nothing from a sweep.
    if (sweep.enabled() && pool.addresses.count > count && !pool.stopNow())
        startSweep(pool, std::move(sweep), int(count));
    std::vector<QCoro::Task<>> running;
    for (qsizetype i = 0; i < count; ++i)
        running.push_back(worker(&pool));
    auto allFinished = awaitAll(std::move(running));
    co_await allFinished;
}

} // namespace mosswick
