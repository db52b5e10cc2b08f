#include "app/probe_engine.h"

#include "engine/await_all.h"
#include "engine/scan_engine.h"
#include "engine/tunnel_download.h"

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

QCoro::Task<QHash<QString, double>> RealProbeEngine::measureSpeeds(VlessConfig config, QStringList ips)
{
    if (config.path.isEmpty())
        config.path = QStringLiteral("/");
    DownloadOptions options;
    options.bytes = 5'000'000;
    options.timeLimit = std::chrono::seconds(5);
    auto run = measureDownloadsOnEngine(ips, config, options);
    const QList<DownloadResult> results = co_await run;
    QHash<QString, double> speeds;
    for (const DownloadResult &r : results)
        if (r.ok)
            speeds.insert(r.ip, r.mbPerSecond);
    co_return speeds;
}

} // namespace mosswick
