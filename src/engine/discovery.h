#pragma once

// Discovery: which /24s of large blocks are clean for the user's server, found
// in two stages instead of by scanning every address.
//   sampling  a few random hosts of every /24, the /24s in a shuffled order;
//             a /24 whose samples so far all timed out gets no more of them
//   scanning  the best /24s (clean samples, fastest median first) whole,
//             .1 to .254 each, with the three-probe test
// Every test is the caller's AddressTest (the engine's three-probe test in
// real runs), so failures are as cheap as the probe makes them.

#include "engine/discovery_sampling.h"
#include "engine/port_passes.h"
#include "engine/probe_pool.h"
#include "engine/scan_options.h"
#include "engine/scan_result.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>

namespace mosswick {

// What the engine learnt about one /24.
struct SubnetFinding {
    quint32 subnet = 0;
    int sampled = 0;       // samples tested
    int timedOut = 0;      // of those, connects that got no answer
    QList<int> cleanDelays; // of the clean samples, in finishing order
    bool scanned = false;  // chosen for the whole scan
    int scannedClean = 0;  // clean addresses the whole scan found so far

    int cleanSamples() const { return int(cleanDelays.size()); }
    // Of the clean samples: the middle one, or the middle two averaged and
    // truncated; 0 without any.
    int medianMs() const;
};

enum class DiscoveryStage { sampling, scanning };

struct DiscoveryOptions {
    int perSubnet = 2;  // samples of every /24
    int topSubnets = 5; // /24s scanned whole
    int workers = kDefaultWorkers; // tests at once
    // The reachability sweep before each pass's tests when given one test
    // (none by default: it needs the server's port).
    SweepOptions sweep;
    // When given PortProbing: the ports every sample and every address of
    // the best /24s are tested on, in this order.
    QList<int> ports;
};

struct DiscoveryEvents {
    // A stage's number of tests: when it starts, and again whenever it
    // shrinks (sampling skips /24s that only time out).
    std::function<void(DiscoveryStage stage, int total)> onPlanned;
    // Each finished test, in finishing order.
    std::function<void(DiscoveryStage stage, const ScanResult &result)> onResult;
    // Asked before each test and after it. Once it says true no test starts,
    // a result finishing afterwards is dropped, and scanning never begins.
    // Scanning does not begin either without a clean sample.
    std::function<bool()> shouldStop;
};

struct DiscoveryOutcome {
    // The /24s with a clean sample: fastest median first, then more clean
    // samples, then the one found first.
    QList<SubnetFinding> subnets;
    // Every address and port whose latest test passed, fastest first (ties
    // in finishing order): the whole scans' finds, and the clean samples of
    // /24s not scanned whole (or not yet, when stopped).
    QList<ScanResult> clean;
    bool stopped = false;
};

QCoro::Task<DiscoveryOutcome> discover(QList<quint32> subnets, PortProbing probing, DiscoveryOptions options,
                                       DiscoveryEvents events);
// One test on the port it goes to, swept with options.sweep.
QCoro::Task<DiscoveryOutcome> discover(QList<quint32> subnets, AddressTest test, DiscoveryOptions options,
                                       DiscoveryEvents events);

// discover on the probing engine's thread: `test` runs there, the events
// reach the calling thread in order, and shouldStop is asked on both (it must
// be safe to). Completes after every event has been delivered.
QCoro::Task<DiscoveryOutcome> discoverOnEngine(QList<quint32> subnets, PortProbing probing,
                                               DiscoveryOptions options, DiscoveryEvents events);
QCoro::Task<DiscoveryOutcome> discoverOnEngine(QList<quint32> subnets, AddressTest test, DiscoveryOptions options,
                                               DiscoveryEvents events);

} // namespace mosswick
