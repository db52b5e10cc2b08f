#pragma once

// An address's repeated tests summed up: median delay, jitter and loss.
// One sample is one full test (three probes in a row), clean or not.

#include <QList>
#include <QString>

#include <optional>

namespace mosswick {

struct Stability {
    int probes = 0;      // tests run
    int received = 0;    // tests that came back clean
    int medianMs = 0;    // of the clean tests; the middle two averaged, truncated
    int jitterMs = 0;    // mean absolute change between consecutive clean tests, truncated
    double lossPercent = 0;
};

// `delays` holds one entry per test: the delay, or none when it failed.
Stability summarise(const QList<std::optional<int>> &delays);

} // namespace mosswick
