#pragma once

// What a scan measured of its clean addresses beyond the delay: loss and
// jitter over the extra rounds, MB/s of the speed test. The list's order
// follows them, and slow or lossy addresses are marked in words.

#include "app/scan_tuning.h"
#include "engine/scan_result.h"
#include "engine/stability.h"

#include <QHash>
#include <QList>

#include <optional>

namespace mosswick {

struct AddressMeasure {
    std::optional<Stability> stability; // with extra rounds
    std::optional<double> mbPerSecond;  // downloaded
    bool speedFailed = false;           // a download was tried and failed

    bool lossy() const { return stability && stability->lossPercent > 0; }
};

using AddressMeasures = QHash<QString, AddressMeasure>;

// A download below this share of the fastest one in the list is slow: beside
// 49.7 MB/s, 1.0 MB/s is, and so is a failed download.
inline constexpr double kSlowShare = 0.25;

// Orders the results, taken in delay order, by `order`: speed puts the
// fastest downloads first and the unmeasured after them; stability the
// least loss, then the least jitter. Ties keep the delay order.
void rankBy(QList<ScanResult> &results, ScanTuning::Order order, const AddressMeasures &measures);

double fastestSpeed(const AddressMeasures &measures);
bool isSlow(const AddressMeasure &measure, double fastest);

} // namespace mosswick
