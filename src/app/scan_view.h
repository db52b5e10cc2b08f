#pragma once

// What the scan panel and the status pill say for a state of the scan: the
// description line, the main button's label and icon, and the pill's label.

#include "app/view_kinds.h"

#include <QCoreApplication>
#include <QString>

namespace mosswick {

// Context of the translated texts of these free functions.
struct ScanView {
    Q_DECLARE_TR_FUNCTIONS(ScanView)
};

// Which server of several a scan is on; none when `count` is 0.
struct GroupPass {
    int number = 0; // from 1
    int count = 0;
};

struct MainButtonFace {
    QString label;
    QString icon; // "play" or "stop"
};

// The controller's line while no message is set.
QString readyStatusLine();
// "Server 2 of 3", empty for no pass.
QString groupProgressLabel(GroupPass pass);
// `statusLine` is the controller's line (readyStatusLine() unless a message is set).
QString scanDescription(ScanStatus status, const QString &statusLine, GroupPass pass);
MainButtonFace mainButtonFace(ScanStatus status, int scanned);
QString statusPillLabel(ScanStatus status, int resultCount);

} // namespace mosswick
