#pragma once

// The window's runs beyond one /24, on the engine thread: a block of whole
// /24s scanned address by address, and discovery over a larger block.

#include "engine/discovery.h"
#include "engine/probe_target.h"
#include "engine/scan_abort.h"
#include "engine/vless_scanner.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace mosswick {

// The subnet scan's seam widened to blocks: "a.b.c." scans that /24, and
// "a.b.c.d/N" (N from 16 to 23) every /24 of the block in order, .1 to .254
// each, on each of `ports` (empty: the target's own). `total` in the
// progress is the whole block's count of addresses times the ports.
QCoro::Task<QList<ScanResult>> scanRangeOnEngine(QString range, ProbeTarget target, QList<int> ports,
                                                 ScanAbortPtr abort, ScanEvents events);

// Discovery over the given /24s with the three-probe test on each of `ports`
// (empty: the target's own): the real one runs on the engine; tests script
// it. Stops once `abort` is aborted.
using RangeDiscovery = std::function<QCoro::Task<DiscoveryOutcome>(
    QList<quint32> subnets, ProbeTarget target, QList<int> ports, ScanAbortPtr abort, DiscoveryEvents events)>;

QCoro::Task<DiscoveryOutcome> discoverRangeOnEngine(QList<quint32> subnets, ProbeTarget target, QList<int> ports,
                                                    ScanAbortPtr abort, DiscoveryEvents events);

} // namespace mosswick
