#include "app/range_scan.h"

#include "engine/port_passes.h"
#include "engine/scan_engine.h"
#include "engine/scan_range.h"

#include <algorithm>

namespace mosswick {

QCoro::Task<QList<ScanResult>> scanRangeOnEngine(QString range, ProbeTarget target, QList<int> ports,
                                                 ScanAbortPtr abort, ScanEvents events)
{
    const RangeOrProblem parsed = parseScanRange(range);
    if (!parsed.range || parsed.range->block.prefix == 24 || parsed.range->discovered()) {
        auto one = scanSubnetOnEngine(range, target, ports, abort, events);
        co_return co_await one;
    }
    const quint32 network = parsed.range->block.network;
    const int hostCount = parsed.range->subnetCount() * kHostsPerSubnet;
    // Computed per index: a /16's 65,024 addresses are never listed.
    const AddressSequence hosts{hostCount, [network](qsizetype i) {
                                    const quint32 subnet = network + (quint32(i / kHostsPerSubnet) << 8);
                                    return Ipv4Address(subnet + quint32(i % kHostsPerSubnet) + 1).text();
                                }};
    if (ports.isEmpty())
        ports = {target.port};
    const int total = hostCount * int(ports.size());
    const ScanOptions options;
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
    auto passes = testOnPortsOnEngine(passesOf(hosts, ports), options.workers,
                                      PortProbing::tunnel(target, abort, options), stop, onResult);
    co_await passes;
    std::stable_sort(clean.begin(), clean.end(), [](const ScanResult &a, const ScanResult &b) {
        return a.delayMs < b.delayMs;
    });
    co_return clean;
}

QCoro::Task<DiscoveryOutcome> discoverRangeOnEngine(QList<quint32> subnets, ProbeTarget target, QList<int> ports,
                                                    ScanAbortPtr abort, DiscoveryEvents events)
{
    const ScanOptions options;
    DiscoveryOptions discovery;
    discovery.ports = ports.isEmpty() ? QList<int>{target.port} : std::move(ports);
    // Asked on the engine thread too: only the abort is safe to read there.
    events.shouldStop = [abort] { return abort->isAborted(); };
    auto run = discoverOnEngine(std::move(subnets), PortProbing::tunnel(std::move(target), abort, options), discovery,
                                std::move(events));
    co_return co_await run;
}

} // namespace mosswick
