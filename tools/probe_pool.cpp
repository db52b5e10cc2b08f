#include "probe_pool.h"

#include "engine/await_all.h"
#include "engine/scan_engine.h"

#include <QPointer>

#include <vector>

namespace mosswick::cli {

namespace {

// The addresses in order: their count and the one at an index.
struct Addresses {
    qsizetype count = 0;
    std::function<QString(qsizetype)> at;
};

Addresses fromList(QStringList list)
{
    const qsizetype count = list.size();
    return {count, [list = std::move(list)](qsizetype i) { return list[i]; }};
}

Addresses fromList(AddressList list)
{
    const qsizetype count = list.size();
    return {count, [list = std::move(list)](qsizetype i) { return list.at(i); }};
}

// Shared by the workers of one call, changed only between two awaits.
struct Pool {
    Addresses addresses;
    qsizetype next = 0;
    AddressTest test;
    std::function<bool()> shouldStop;
    ResultSink onResult;
};

QCoro::Task<> poolWorker(Pool *pool)
{
    while (pool->next < pool->addresses.count && !pool->shouldStop()) {
        const QString ip = pool->addresses.at(pool->next++);
        auto running = pool->test(ip); // own statement: g++ 12 and co_await temporaries
        const ScanResult result = co_await running;
        if (pool->shouldStop())
            co_return;
        pool->onResult(result);
    }
}

QCoro::Task<> runPool(Addresses addresses, int workers, AddressTest test, std::function<bool()> shouldStop,
                      ResultSink onResult)
{
    Pool pool{std::move(addresses), 0, std::move(test), std::move(shouldStop), std::move(onResult)};
    std::vector<QCoro::Task<>> running;
    for (qsizetype i = 0; i < std::min<qsizetype>(workers, pool.addresses.count); ++i)
        running.push_back(poolWorker(&pool));
    auto allFinished = awaitAll(std::move(running));
    co_await allFinished;
}

// The engine hands back a value; a pool has none of its own.
QCoro::Task<int> poolOnEngine(Addresses addresses, int workers, AddressTest test, std::function<bool()> shouldStop,
                              ResultSink onResult)
{
    auto pool = runPool(std::move(addresses), workers, std::move(test), std::move(shouldStop), std::move(onResult));
    co_await pool;
    co_return 0;
}

QCoro::Task<> runOnEngine(Addresses addresses, int workers, AddressTest test, std::function<bool()> shouldStop,
                          ResultSink onResult)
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

} // namespace

QCoro::Task<> testInOrder(QStringList addresses, int workers, AddressTest test, std::function<bool()> shouldStop,
                          ResultSink onResult)
{
    return runPool(fromList(std::move(addresses)), workers, std::move(test), std::move(shouldStop), std::move(onResult));
}

QCoro::Task<> testInOrderOnEngine(QStringList addresses, int workers, AddressTest test,
                                  std::function<bool()> shouldStop, ResultSink onResult)
{
    return runOnEngine(fromList(std::move(addresses)), workers, std::move(test), std::move(shouldStop),
                       std::move(onResult));
}

QCoro::Task<> testInOrderOnEngine(AddressList addresses, int workers, AddressTest test,
                                  std::function<bool()> shouldStop, ResultSink onResult)
{
    return runOnEngine(fromList(std::move(addresses)), workers, std::move(test), std::move(shouldStop),
                       std::move(onResult));
}

} // namespace mosswick::cli
