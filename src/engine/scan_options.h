#pragma once

// Knobs of a scan that callers (the window, the command line, tests) may set.
// The defaults are the behaviour every caller gets without asking.

#include <QList>
#include <QtGlobal>

#include <chrono>
#include <memory>

namespace mosswick {

class ProbePacer;
class ScanAbort;
using ScanAbortPtr = std::shared_ptr<ScanAbort>;

// A subnet scan probes .1 to .254 of one /24.
inline constexpr int kHostsPerSubnet = 254;

// Connects of the reachability sweep in flight at once. A dropped address
// holds its slot for the whole limit, so this sets the pace on silent ranges:
// 512 at 2 s decide 256 addresses a second, a dropped /16 in under 5 minutes.
inline constexpr int kDefaultConnects = 512;
inline constexpr int kMostConnects = 4096;
// One SYN retransmission's worth (the first comes after 1 s).
inline constexpr std::chrono::milliseconds kDefaultSweepTimeout{2000};

// Addresses in test at once: a scan's and discovery's default, a re-test's
// of a few known addresses, and the most the command line takes.
inline constexpr int kDefaultWorkers = 12;
inline constexpr int kRetestWorkers = 8;
inline constexpr int kMostWorkers = 64;

struct ScanOptions {
    // Addresses in test at once.
    int workers = kDefaultWorkers;
    // A dropped SYN is retried after 1 s and again after 3 s: 5 s lets two be
    // lost, and keeps a filtered address from holding its worker for a minute.
    std::chrono::milliseconds connectTimeout{5000};
    // The reachability sweep before the test (lists longer than `workers`):
    // connects in flight (0: no sweep) and each one's limit.
    int connects = kDefaultConnects;
    std::chrono::milliseconds sweepTimeout = kDefaultSweepTimeout;
    // When set, every probe waits for its slot (a rate limit) and is counted.
    std::shared_ptr<ProbePacer> pacer;
    // The server's ports each address is probed on, in this order (see
    // port_passes.h); empty: the link's own.
    QList<int> ports;
};

// The reachability sweep of one pool: a bare connect to every address, many
// in flight, before the measured test.
struct SweepOptions {
    quint16 port = 0;  // 0: no sweep
    int connects = kDefaultConnects; // 0: no sweep
    std::chrono::milliseconds connectTimeout = kDefaultSweepTimeout;
    int connectsPerSecond = 0; // 0: no limit
    // Its abort() ends the sweep at once, from any thread.
    ScanAbortPtr abort;
    // Accepted addresses waiting for the test before the sweep waits too
    // (set by the pool): a range that answers everywhere is swept only a
    // little ahead of its tests, not all at once.
    int backlog = 24;

    bool enabled() const { return port != 0 && connects > 0; }

    // The sweep of a scan through `port` with the scan's options.
    static SweepOptions of(int port, const ScanOptions &options, ScanAbortPtr abort);
};

} // namespace mosswick
