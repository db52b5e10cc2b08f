#pragma once

// What the scan panel and the status pill say for a state of the scan: the
// description line, the main button's label and icon, and the pill's label.

#include <QString>

namespace mosswick {

enum class ScanStatusKind { idle, scanning, done, stopped };

struct MainButtonFace {
    QString label;
    QString icon; // "play" or "stop"
};

// `statusLine` is the controller's line ("Ready — …" unless a message is set).
QString scanDescription(ScanStatusKind status, const QString &statusLine, const QString &groupProgressLabel);
MainButtonFace mainButtonFace(ScanStatusKind status, int scanned);
QString statusPillLabel(ScanStatusKind status, int resultCount);

} // namespace mosswick
