#pragma once

// What the scan panel and the status pill say for a state of the scan: the
// description line, the main button's label and icon, and the pill's label.

#include "app/view_kinds.h"

#include <QString>

namespace mosswick {

struct MainButtonFace {
    QString label;
    QString icon; // "play" or "stop"
};

// `statusLine` is the controller's line ("Ready — …" unless a message is set).
QString scanDescription(ScanStatus status, const QString &statusLine, const QString &groupProgressLabel);
MainButtonFace mainButtonFace(ScanStatus status, int scanned);
QString statusPillLabel(ScanStatus status, int resultCount);

} // namespace mosswick
