#include "app/probe_engine.h"

#include "engine/await_all.h"
#include "engine/scan_engine.h"

#include <QQueue>

#include <vector>

namespace mosswick {

namespace {

constexpr int kRetestWorkers = 8;

// Shared by the workers of one call; changed only between two awaits.
struct RetestState {
    VlessConfig config;
    QString path;
    QQueue<QString> queue;
    QHash<QString, ScanResult> results;
};

QCoro::Task<> retestWorker(RetestState *state)
{
    while (!state->queue.isEmpty()) {
        const QString ip = state->queue.dequeue();
        const VlessConfig &c = state->config;
        // Made in its own statement: g++ 12 mishandles the argument copies
        // inside a co_await expression.
        auto test = testIpRealDelay(ip, c.domain, c.uuid, state->path, c.port);
        const ScanResult result = co_await test;
        state->results.insert(ip, result); // a later result for the same address replaces it
    }
}

// Runs on the engine thread.
QCoro::Task<QHash<QString, ScanResult>> retest(VlessConfig config, QStringList ips)
{
    RetestState state;
    state.config = config;
    state.path = config.path.isEmpty() ? QStringLiteral("/") : config.path;
    for (const QString &ip : std::as_const(ips))
        state.queue.enqueue(ip);

    std::vector<QCoro::Task<>> workers;
    for (int i = 0; i < std::min<int>(kRetestWorkers, ips.size()); ++i)
        workers.push_back(retestWorker(&state));
    auto allFinished = awaitAll(std::move(workers));
    co_await allFinished;
    co_return state.results;
}

} // namespace

RealProbeEngine::RealProbeEngine()
{
    ScanEngine::instance();
}

QCoro::Task<QHash<QString, ScanResult>> RealProbeEngine::testIps(VlessConfig config, QStringList ips)
{
    const std::function<QCoro::Task<QHash<QString, ScanResult>>()> job = [config, ips] {
        return retest(config, ips);
    };
    auto results = ScanEngine::instance().run(job);
    co_return co_await results;
}

} // namespace mosswick
