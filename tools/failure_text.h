#pragma once

// Why addresses failed, in words: a stable token for scripts, a label and a
// hint for people, and the tally printed when a run finds nothing clean.

#include "engine/scan_result.h"
#include "engine/vless_config.h"

#include <QList>
#include <QMap>
#include <QString>

namespace mosswick::cli {

// "refused", "tls-untrusted", ...; empty for a clean result.
QString failureToken(const ScanResult &result);
// "TLS: certificate untrusted", with the detail where it helps
// ("upgrade refused: HTTP/1.1 404 Not Found").
QString failureLabel(const ScanResult &result);

// The failures of a run counted as they come, so a long scan keeps a count
// per kind instead of every result.
class FailureTally
{
public:
    void add(const ScanResult &failed);
    // Lines explaining a run without a clean address: the failures counted by
    // kind, most frequent first, each with what to check. `config` shapes the
    // hints.
    QStringList lines(const VlessConfig &config) const;

private:
    struct Entry {
        ProbeFailure failure;
        QString label;
        qint64 count = 0;
        int firstSeen = 0;
    };
    QMap<QString, Entry> m_entries; // by label
};

QStringList failureTally(const QList<ScanResult> &failed, const VlessConfig &config);

// Why the probe cannot carry this link at all (transport or security it does
// not speak), or empty when it can.
QString unsupportedLinkReason(const VlessConfig &config);

} // namespace mosswick::cli
