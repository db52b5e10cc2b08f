#include "app/probe_engine.h"

#include "engine/probe_pool.h"
#include "engine/scan_engine.h"
#include "engine/tunnel_download.h"

namespace mosswick {

namespace {

// Runs on the engine thread.
QCoro::Task<QHash<QString, ScanResult>> retest(ProbeTarget target, QStringList ips)
{
    const AddressTest test = [target](QString ip) { return testIpRealDelay(std::move(ip), target); };
    QHash<QString, ScanResult> results;
    const PoolResult keep = [&results](qsizetype, const ScanResult &result) {
        results.insert(result.ip, result); // a later result for the same address replaces it
    };
    // A list longer than the workers is swept first, as a scan is.
    auto pool = testInOrder(AddressSequence::of(ips), kRetestWorkers, test, nullptr, keep,
                            SweepOptions::of(target.port, ScanOptions{}, nullptr));
    co_await pool;
    co_return results;
}

} // namespace

RealProbeEngine::RealProbeEngine()
{
    ScanEngine::instance();
}

QCoro::Task<QHash<QString, ScanResult>> RealProbeEngine::testIps(ProbeTarget target, QStringList ips)
{
    const std::function<QCoro::Task<QHash<QString, ScanResult>>()> job = [target, ips] {
        return retest(target, ips);
    };
    auto results = ScanEngine::instance().run(job);
    co_return co_await results;
}

QCoro::Task<QHash<QString, double>> RealProbeEngine::measureSpeeds(ProbeTarget target, QStringList ips)
{
    VlessConfig config;
    config.domain = target.domain;
    config.uuid = target.uuid;
    config.path = target.path;
    config.port = target.port;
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
