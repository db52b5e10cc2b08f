#include "app/probe_engine.h"

#include "engine/probe_pool.h"
#include "engine/scan_engine.h"

namespace mosswick {

namespace {

constexpr int kRetestWorkers = 8;

// Runs on the engine thread.
QCoro::Task<QHash<QString, ScanResult>> retest(VlessConfig config, QStringList ips)
{
    ProbeTarget target = ProbeTarget::of(config);
    if (target.path.isEmpty())
        target.path = QStringLiteral("/");
    const AddressTest test = [target](QString ip) { return testIpRealDelay(std::move(ip), target); };
    QHash<QString, ScanResult> results;
    const PoolResult keep = [&results](qsizetype, const ScanResult &result) {
        results.insert(result.ip, result); // a later result for the same address replaces it
    };
    auto pool = testInOrder(AddressSequence::of(ips), kRetestWorkers, test, nullptr, keep);
    co_await pool;
    co_return results;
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
