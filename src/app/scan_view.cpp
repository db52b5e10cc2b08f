#include "app/scan_view.h"

namespace mosswick {

QString scanDescription(ScanStatusKind status, const QString &statusLine, const QString &groupProgressLabel)
{
    switch (status) {
    case ScanStatusKind::idle:
        if (statusLine != QStringLiteral("Ready — paste a VLESS config to begin."))
            return statusLine;
        return QStringLiteral("Paste a config, then start the scan");
    case ScanStatusKind::scanning:
        if (!groupProgressLabel.isEmpty())
            return groupProgressLabel + QStringLiteral(" — testing each IP through a real tunnel…");
        return QStringLiteral("Testing each IP through a real tunnel…");
    case ScanStatusKind::done:
        return QStringLiteral("Tap any IP to copy it");
    case ScanStatusKind::stopped:
        return QStringLiteral("Stopped — tap resume to continue");
    }
    return {};
}

MainButtonFace mainButtonFace(ScanStatusKind status, int scanned)
{
    switch (status) {
    case ScanStatusKind::scanning:
        return {QStringLiteral("Stop"), QStringLiteral("stop")};
    case ScanStatusKind::done:
        return {QStringLiteral("Scan again"), QStringLiteral("play")};
    case ScanStatusKind::stopped:
        if (scanned > 0)
            return {QStringLiteral("Resume scan"), QStringLiteral("play")};
        break;
    case ScanStatusKind::idle:
        break;
    }
    return {QStringLiteral("Start scan"), QStringLiteral("play")};
}

QString statusPillLabel(ScanStatusKind status, int resultCount)
{
    switch (status) {
    case ScanStatusKind::idle:
        return QStringLiteral("Ready");
    case ScanStatusKind::scanning:
        return QStringLiteral("Scanning");
    case ScanStatusKind::done:
        return QStringLiteral("Done · %1 clean").arg(resultCount);
    case ScanStatusKind::stopped:
        return QStringLiteral("Paused");
    }
    return {};
}

} // namespace mosswick
