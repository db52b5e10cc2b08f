#pragma once

#include <QString>

namespace mosswick {

// The outcome for one address. delayMs means something only when ok is true.
struct ScanResult {
    QString ip;
    bool ok = false;
    int delayMs = 0;

    friend bool operator==(const ScanResult &, const ScanResult &) = default;
};

} // namespace mosswick
