#pragma once

// The scan's tuning (extra rounds, speed test, list order) by name in QML.

#include "app/scan_tuning.h"

#include <QtQml/qqmlregistration.h>

namespace mosswick {

struct ScanTuningForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::ScanTuning)
    QML_NAMED_ELEMENT(ScanTuning)
    QML_UNCREATABLE("Owned by AppController.")
};

} // namespace mosswick
