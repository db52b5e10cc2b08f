#include "probe_pool.h"

#include "engine/await_all.h"
#include "engine/scan_engine.h"

#include <QPointer>

#include <vector>

namespace mosswick::cli {

namespace {

// Shared by the workers of one call, changed only between two awaits.
struct Pool {
    QStringList addresses;
    qsizetype next = 0;
    AddressTest test;
    std::function<bool()> shouldStop;
    ResultSink onResult;
};

QCoro::Task<> poolWorker(Pool *pool)
{
    while (pool->next < pool->addresses.size() && !pool->shouldStop()) {
        const QString ip = pool->addresses[pool->next++];
        auto running = pool->test(ip); // own statement: g++ 12 and co_await temporaries
        const ScanResult result = co_await running;
        if (pool->shouldStop())
            co_return;
        pool->onResult(result);
    }
}

} // namespace

QCoro::Task<> testInOrder(QStringList addresses, int workers, AddressTest test, std::function<bool()> shouldStop,
                          ResultSink onResult)
{
    Pool pool{std::move(addresses), 0, std::move(test), std::move(shouldStop), std::move(onResult)};
    std::vector<QCoro::Task<>> running;
    for (qsizetype i = 0; i < std::min<qsizetype>(workers, pool.addresses.size()); ++i)
        running.push_back(poolWorker(&pool));
    auto allFinished = awaitAll(std::move(running));
    co_await allFinished;
}

namespace {

// The engine hands back a value; a pool has none of its own.
QCoro::Task<int> poolOnEngine(QStringList addresses, int workers, AddressTest test,
                              std::function<bool()> shouldStop, ResultSink onResult)
{
    auto pool = testInOrder(std::move(addresses), workers, std::move(test), std::move(shouldStop),
                            std::move(onResult));
    co_await pool;
    co_return 0;
}

} // namespace

QCoro::Task<> testInOrderOnEngine(QStringList addresses, int workers, AddressTest test,
                                  std::function<bool()> shouldStop, ResultSink onResult)
{
    QObject home; // results are handed over through it, on this thread
    const QPointer<QObject> here = &home;
    const ResultSink relay = [here, shouldStop, onResult](const ScanResult &result) {
        QMetaObject::invokeMethod(
            here.data(),
            [shouldStop, onResult, result] {
                if (!shouldStop())
                    onResult(result);
            },
            Qt::QueuedConnection);
    };
    const std::function<QCoro::Task<int>()> job = [=] {
        return poolOnEngine(addresses, workers, test, shouldStop, relay);
    };
    // The completion is queued behind every relayed result.
    auto onEngine = ScanEngine::instance().run(job);
    co_await onEngine;
}

} // namespace mosswick::cli
