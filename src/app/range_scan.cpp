#include "app/range_scan.h"

#include "engine/scan_engine.h"
#include "engine/scan_range.h"

#include <algorithm>

namespace mosswick {

QCoro::Task<QList<ScanResult>> scanRangeOnEngine(QString range, ProbeTarget target, ScanAbortPtr abort,
                                                 ScanEvents events)
{
    const RangeOrProblem parsed = parseScanRange(range);
    if (!parsed.range || parsed.range->block.prefix == 24 || parsed.range->discovered()) {
        auto one = scanSubnetOnEngine(range, target, abort, events);
        co_return co_await one;
    }
    const quint32 network = parsed.range->block.network;
    const int total = parsed.range->subnetCount() * kHostsPerSubnet;
    // Computed per index: a /16's 65,024 addresses are never listed.
    const AddressSequence hosts{total, [network](qsizetype i) {
                                    const quint32 subnet = network + (quint32(i / kHostsPerSubnet) << 8);
                                    return Ipv4Address(subnet + quint32(i % kHostsPerSubnet) + 1).text();
                                }};
    const ScanOptions options;
    const AddressTest test = [target, abort, options](QString ip) {
        return testIpRealDelay(std::move(ip), target, abort, options);
    };
    int finished = 0;
    QList<ScanResult> clean;
    const PoolResult onResult = [&](qsizetype, const ScanResult &result) {
        ++finished;
        if (result.ok)
            clean << result;
        if (events.onProgress)
            events.onProgress(finished, total, result);
    };
    // Asked on the engine thread too: only the abort is safe to read there,
    // and a stop in the window aborts it.
    const ShouldStop stop = [abort] { return abort->isAborted(); };
    auto pool = testInOrderOnEngine(hosts, options.workers, test, stop, onResult,
                                    SweepOptions::of(target.port, options, abort));
    co_await pool;
    std::stable_sort(clean.begin(), clean.end(), [](const ScanResult &a, const ScanResult &b) {
        return a.delayMs < b.delayMs;
    });
    co_return clean;
}

QCoro::Task<DiscoveryOutcome> discoverRangeOnEngine(QList<quint32> subnets, ProbeTarget target, ScanAbortPtr abort,
                                                    DiscoveryEvents events)
{
    const ScanOptions options;
    const AddressTest test = [target, abort, options](QString ip) {
        return testIpRealDelay(std::move(ip), target, abort, options);
    };
    DiscoveryOptions discovery;
    discovery.sweep = SweepOptions::of(target.port, options, abort);
    // Asked on the engine thread too: only the abort is safe to read there.
    events.shouldStop = [abort] { return abort->isAborted(); };
    auto run = discoverOnEngine(std::move(subnets), test, discovery, std::move(events));
    co_return co_await run;
}

} // namespace mosswick
