#pragma once

// The tunnel probe (TCP -> TLS -> WebSocket upgrade -> one VLESS frame carrying
// an HTTP request for a 204 page), the three-probe test, and the /24 scan.

#include "engine/ipv4_address.h"
#include "engine/probe_pool.h"
#include "engine/probe_target.h"
#include "engine/scan_abort.h"
#include "engine/tls_context.h" // addTrustedRoots, for the probes' roots
#include "engine/scan_options.h"
#include "engine/scan_result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace mosswick {

// Every entry takes the address it tests, then the server it goes through,
// then the scan's abort handle (none: nothing else can cut it short), then
// the options.

// One tunnel exchange. Never throws: every failure is a result with ok == false.
QCoro::Task<ScanResult> runSingleProbe(QString ip, ProbeTarget target, ScanAbortPtr abort = nullptr,
                                       ScanOptions options = {});

// Three probes in a row; clean only when all three pass, delay = truncated mean.
QCoro::Task<ScanResult> testIpRealDelay(QString ip, ProbeTarget target, ScanAbortPtr abort = nullptr,
                                        ScanOptions options = {});

using ScanProgress = std::function<void(int finished, int total, const ScanResult &result)>;

struct ScanEvents {
    // Each finished address, in finishing order (may be null).
    ScanProgress onProgress;
    // Asked before each address and after it: once it says true no address
    // is taken and a result finishing afterwards is dropped (null: never).
    ShouldStop shouldStop;
};

// Tests .1 to .254 of `subnet` ("a.b.c" or "a.b.c.") with `options.workers`
// workers (twelve unless told), on each of `options.ports` in turn (the
// target's own port unless told), and returns the passed addresses ranked by
// delay (ties in finishing order): one row per address and port.
QCoro::Task<QList<ScanResult>> scanSubnet(QString subnet, ProbeTarget target, ScanAbortPtr abort, ScanOptions options,
                                          ScanEvents events);

} // namespace mosswick
