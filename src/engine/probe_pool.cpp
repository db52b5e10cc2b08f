#include "engine/probe_pool.h"

#include "engine/await_all.h"
#include "engine/scan_engine.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace mosswick {

namespace {

// Shared by the workers of one call; every read-and-change happens between
// two awaits, on one event loop, so no locks.
struct Pool {
    AddressSequence addresses;
    AddressTest test;
    ShouldStop shouldStop;
    PoolResult onResult;
    qsizetype next = 0;
    bool stopping = false;

    // Once it said true it stays so, whatever the caller's function says later.
    bool stopNow()
    {
        if (!stopping && shouldStop && shouldStop())
            stopping = true;
        return stopping;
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

QCoro::Task<> worker(Pool *pool)
{
    while (!pool->stopNow() && pool->next < pool->addresses.count) {
        const qsizetype index = pool->next++;
        auto running = pool->test(pool->addresses.at(index)); // own statement: g++ 12 and co_await temporaries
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
        pool->onResult(index, result);
    }
}

} // namespace

AddressSequence AddressSequence::of(QStringList addresses)
{
    const qsizetype count = addresses.size();
    return {count, [list = std::move(addresses)](qsizetype i) { return list[i]; }};
}

QCoro::Task<> testInOrder(AddressSequence addresses, int workers, AddressTest test, ShouldStop shouldStop,
                          PoolResult onResult)
{
    Pool pool{std::move(addresses), std::move(test), std::move(shouldStop), std::move(onResult)};
    const qsizetype count = std::min<qsizetype>(std::max(1, workers), pool.addresses.count);
    std::vector<QCoro::Task<>> running;
    for (qsizetype i = 0; i < count; ++i)
        running.push_back(worker(&pool));
    auto allFinished = awaitAll(std::move(running));
    co_await allFinished;
}

QCoro::Task<> testInOrderOnEngine(AddressSequence addresses, int workers, AddressTest test, ShouldStop shouldStop,
                                  PoolResult onResult)
{
    QObject home; // results are handed over through it, on this thread
    const QPointer<QObject> here = &home;
    const PoolResult relay = [here, shouldStop, onResult](qsizetype index, const ScanResult &result) {
        QMetaObject::invokeMethod(
            here.data(),
            [shouldStop, onResult, index, result] {
                if (!shouldStop || !shouldStop())
                    onResult(index, result);
            },
            Qt::QueuedConnection);
    };
    const std::function<QCoro::Task<>()> job = [=] { return testInOrder(addresses, workers, test, shouldStop, relay); };
    // The completion is queued behind every relayed result.
    auto onEngine = ScanEngine::instance().run(job);
    co_await onEngine;
}

} // namespace mosswick
