/*
 * Turns a scan state into the words the panel, main button and status pill show. Each function is
 * pure and is called again whenever the state, count or message changes. A controller message is
 * recognised only by comparing it with readyStatusLine(), so both must be translated in the same
 * language at the same moment.
 */
#include "app/scan_view.h"

namespace mosswick {

QString readyStatusLine()
{
    return ScanView::tr("Ready — paste a VLESS config to begin.");
}

QString groupProgressLabel(GroupPass pass)
{
    // A count of 0 means there is no group pass, so the label stays empty. For example, number 2
    // with count 3 gives "Server 2 of 3".
    return pass.count > 0 ? ScanView::tr("Server %1 of %2").arg(pass.number).arg(pass.count) : QString();
}

QString scanDescription(ScanStatus status, const QString &statusLine, GroupPass pass)
{
    switch (status) {
    case ScanStatus::Idle:
        // Any line other than the ready text is a message the controller set, such as a
        // restored-history notice, and it is shown as it stands.
        if (statusLine != readyStatusLine())
            return statusLine;
        return ScanView::tr("Paste a config, then start the scan");
    case ScanStatus::Scanning:
        if (pass.count > 0)
            return ScanView::tr("Server %1 of %2 — testing each IP through a real tunnel…")
                .arg(pass.number)
                .arg(pass.count);
        return ScanView::tr("Testing each IP through a real tunnel…");
    case ScanStatus::Done:
        return ScanView::tr("Tap any IP to copy it");
    case ScanStatus::Stopped:
        return ScanView::tr("Stopped — tap resume to continue");
    }
    // This is reached only by an enum value outside the four that are handled.
    return {};
}

MainButtonFace mainButtonFace(ScanStatus status, int scanned)
{
    switch (status) {
    case ScanStatus::Scanning:
        return {ScanView::tr("Stop"), QStringLiteral("stop")};
    case ScanStatus::Done:
        return {ScanView::tr("Scan again"), QStringLiteral("play")};
    case ScanStatus::Stopped:
        // A stopped scan that probed nothing falls through to "Start scan", since there is nothing
        // to resume.
        if (scanned > 0)
            return {ScanView::tr("Resume scan"), QStringLiteral("play")};
        break;
    case ScanStatus::Idle:
        break;
    }
    return {ScanView::tr("Start scan"), QStringLiteral("play")};
}

QString statusPillLabel(ScanStatus status, int resultCount)
{
    switch (status) {
    case ScanStatus::Idle:
        return ScanView::tr("Ready");
    case ScanStatus::Scanning:
        return ScanView::tr("Scanning");
    case ScanStatus::Done:
        // The %n form lets translations choose a plural form from resultCount.
        return ScanView::tr("Done · %n clean", nullptr, resultCount);
    case ScanStatus::Stopped:
        return ScanView::tr("Paused");
    }
    return {};
}

} // namespace mosswick
