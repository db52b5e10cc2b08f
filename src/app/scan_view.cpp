#include "app/scan_view.h"

namespace mosswick {

QString scanDescription(ScanStatus status, const QString &statusLine, const QString &groupProgressLabel)
{
    switch (status) {
    case ScanStatus::Idle:
        if (statusLine != QStringLiteral("Ready — paste a VLESS config to begin."))
            return statusLine;
        return QStringLiteral("Paste a config, then start the scan");
    case ScanStatus::Scanning:
        if (!groupProgressLabel.isEmpty())
            return groupProgressLabel + QStringLiteral(" — testing each IP through a real tunnel…");
        return QStringLiteral("Testing each IP through a real tunnel…");
    case ScanStatus::Done:
        return QStringLiteral("Tap any IP to copy it");
    case ScanStatus::Stopped:
        return QStringLiteral("Stopped — tap resume to continue");
    }
    return {};
}

MainButtonFace mainButtonFace(ScanStatus status, int scanned)
{
    switch (status) {
    case ScanStatus::Scanning:
        return {QStringLiteral("Stop"), QStringLiteral("stop")};
    case ScanStatus::Done:
        return {QStringLiteral("Scan again"), QStringLiteral("play")};
    case ScanStatus::Stopped:
        if (scanned > 0)
            return {QStringLiteral("Resume scan"), QStringLiteral("play")};
        break;
    case ScanStatus::Idle:
        break;
    }
    return {QStringLiteral("Start scan"), QStringLiteral("play")};
}

QString statusPillLabel(ScanStatus status, int resultCount)
{
    switch (status) {
    case ScanStatus::Idle:
        return QStringLiteral("Ready");
    case ScanStatus::Scanning:
        return QStringLiteral("Scanning");
    case ScanStatus::Done:
        return QStringLiteral("Done · %1 clean").arg(resultCount);
    case ScanStatus::Stopped:
        return QStringLiteral("Paused");
    }
    return {};
}

} // namespace mosswick
