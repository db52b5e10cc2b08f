#include "app/address_measures.h"

#include <algorithm>

namespace mosswick {

void rankBy(QList<ScanResult> &results, ScanTuning::Order order, const AddressMeasures &measures)
{
    std::stable_sort(results.begin(), results.end(),
                     [](const ScanResult &a, const ScanResult &b) { return a.delayMs < b.delayMs; });
    if (order == ScanTuning::Order::Speed) {
        const auto speed = [&](const ScanResult &r) {
            const AddressMeasure m = measures.value(r.ip);
            return m.mbPerSecond.value_or(-1);
        };
        std::stable_sort(results.begin(), results.end(),
                         [&](const ScanResult &a, const ScanResult &b) { return speed(a) > speed(b); });
    } else if (order == ScanTuning::Order::Stability) {
        const auto key = [&](const ScanResult &r) {
            const AddressMeasure m = measures.value(r.ip);
            // Unmeasured addresses after every measured one.
            return m.stability ? std::pair(m.stability->lossPercent, m.stability->jitterMs) : std::pair(101.0, 0);
        };
        std::stable_sort(results.begin(), results.end(),
                         [&](const ScanResult &a, const ScanResult &b) { return key(a) < key(b); });
    }
}

double fastestSpeed(const AddressMeasures &measures)
{
    double fastest = 0;
    for (const AddressMeasure &m : measures)
        fastest = std::max(fastest, m.mbPerSecond.value_or(0));
    return fastest;
}

bool isSlow(const AddressMeasure &measure, double fastest)
{
    if (measure.speedFailed)
        return true;
    return measure.mbPerSecond && *measure.mbPerSecond < kSlowShare * fastest;
}

} // namespace mosswick
