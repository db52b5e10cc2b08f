#pragma once

// Rows of a scan over several ports as the window shows and uses them: a row
// on the link's own port names no port, one on another shows it beside the
// address, and a link built for an address goes through the port it was
// clean on.

#include "engine/scan_result.h"
#include "engine/vless_config.h"

#include <QList>
#include <QString>

namespace mosswick {

// The result with port 0 when it was probed on the link's own port.
ScanResult withoutOwnPort(ScanResult result, int ownPort);

// "104.16.5.7", or "104.16.5.7:2053" for a row on another port.
QString addressText(const ScanResult &result);

// `config` through the port of the fastest row of `ip` in `results`; the
// link's own port when no row names another.
VlessConfig onCleanPort(VlessConfig config, const QString &ip, const QList<ScanResult> &results);

} // namespace mosswick
