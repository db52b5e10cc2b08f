#pragma once

// Knobs of a scan that callers (the window, the command line, tests) may set.
// The defaults are the behaviour every caller gets without asking.

#include <chrono>
#include <memory>

namespace mosswick {

class ProbePacer;

// A subnet scan probes .1 to .254 of one /24.
inline constexpr int kHostsPerSubnet = 254;

struct ScanOptions {
    // Addresses in test at once.
    int workers = 12;
    // A dropped SYN is retried after 1 s and again after 3 s: 5 s lets two be
    // lost, and keeps a filtered address from holding its worker for a minute.
    std::chrono::milliseconds connectTimeout{5000};
    // When set, every probe waits for its slot (a rate limit) and is counted.
    std::shared_ptr<ProbePacer> pacer;
};

} // namespace mosswick
