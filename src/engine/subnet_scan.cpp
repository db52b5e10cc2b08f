#include "engine/vless_scanner.h"

#include "engine/port_list.h"
#include "engine/port_passes.h"

#include <algorithm>

namespace mosswick {

namespace {

constexpr int kHostCount = kHostsPerSubnet;

struct RankedResult {
    ScanResult result;
    int finishNumber; // ties in delay keep finishing order
};

void insertRanked(QList<RankedResult> &ranked, RankedResult entry)
{
    const auto slot = std::upper_bound(ranked.begin(), ranked.end(), entry, [](const auto &a, const auto &b) {
        return a.result.delayMs < b.result.delayMs
               || (a.result.delayMs == b.result.delayMs && a.finishNumber < b.finishNumber);
    });
    ranked.insert(slot, std::move(entry));
}

} // namespace

QCoro::Task<QList<ScanResult>> scanSubnet(QString subnet, ProbeTarget target, ScanAbortPtr abort, ScanOptions options,
                                          ScanEvents events)
{
    if (!subnet.endsWith(u'.'))
        subnet += u'.';
    const AddressSequence hosts{kHostCount, [subnet](qsizetype i) { return subnet + QString::number(i + 1); }};
    const QList<int> ports = portsOr(options.ports, target.port);
    const int total = kHostCount * int(ports.size());
    // Changed by the pool's workers between two awaits, on this event loop.
    int finished = 0;
    int passed = 0;
    QList<RankedResult> ranked;
    const PoolResult onResult = [&](qsizetype, const ScanResult &result) {
        ++finished;
        if (result.ok)
            insertRanked(ranked, {result, passed++});
        if (events.onProgress)
            events.onProgress(finished, total, result);
    };
    auto pool = testOnPorts(passesOf(hosts, ports), options.workers, PortProbing::tunnel(target, abort, options),
                            events.shouldStop, onResult);
    co_await pool;

    QList<ScanResult> results;
    for (const RankedResult &entry : std::as_const(ranked))
        results << entry.result;
    co_return results;
}

} // namespace mosswick
