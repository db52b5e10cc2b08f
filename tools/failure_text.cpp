#include "failure_text.h"

#include "engine/probe_target.h"

#include <algorithm>

namespace mosswick::cli {

namespace {

struct KindText {
    const char *token;
    const char *label;
};

KindText kindText(ProbeFailure failure)
{
    switch (failure) {
    case ProbeFailure::none: return {"unknown", "failed"};
    case ProbeFailure::badAddress: return {"bad-address", "not a plain IPv4 address"};
    case ProbeFailure::refused: return {"refused", "refused or unreachable"};
    case ProbeFailure::connectTimeout: return {"connect-timeout", "no answer to the TCP connect"};
    case ProbeFailure::tlsUntrusted: return {"tls-untrusted", "TLS: certificate untrusted"};
    case ProbeFailure::tlsWrongName: return {"tls-wrong-name", "TLS: certificate for another name"};
    case ProbeFailure::tlsExpired: return {"tls-expired", "TLS: certificate expired or not yet valid"};
    case ProbeFailure::tlsOther: return {"tls-other", "TLS: handshake failed"};
    case ProbeFailure::upgradeRefused: return {"upgrade-refused", "upgrade refused"};
    case ProbeFailure::tunnelSilent: return {"tunnel-silent", "tunnel silent (no 204 came back)"};
    case ProbeFailure::aborted: return {"aborted", "stopped"};
    case ProbeFailure::badServerName: return {"bad-server-name", "the link's server name is no host name"};
    case ProbeFailure::tlsTooOld: return {"tls-too-old", "TLS: protocol too old"};
    case ProbeFailure::downloadFailed: return {"download-failed", "download failed"};
    }
    return {"unknown", "failed"};
}

QString hint(ProbeFailure failure, const VlessConfig &config)
{
    switch (failure) {
    case ProbeFailure::refused:
        return QStringLiteral("nothing answers on port ") + QString::number(config.port)
               + QStringLiteral(" there: check the port and the range");
    case ProbeFailure::connectTimeout:
        return QStringLiteral("the addresses drop connections: try another range");
    case ProbeFailure::tlsUntrusted:
        return QStringLiteral("a private CA? pass --ca FILE with its root certificate");
    case ProbeFailure::tlsWrongName:
        return QStringLiteral("the certificate does not name ") + config.domain + QStringLiteral(": check the link's sni/host");
    case ProbeFailure::tlsExpired:
        return QStringLiteral("check the server certificate's dates and this machine's clock");
    case ProbeFailure::tlsTooOld:
        return QStringLiteral("the server offers only TLS 1.0/1.1: the front must offer TLS 1.2 or 1.3");
    case ProbeFailure::upgradeRefused:
        return QStringLiteral("check the link's path (") + ProbeTarget::pathOf(config.path) + QStringLiteral(") and that the front forwards WebSocket");
    case ProbeFailure::tunnelSilent:
        return QStringLiteral("check the link's UUID, and that the server can reach the internet");
    default:
        return {};
    }
}

} // namespace

QString failureToken(const ScanResult &result)
{
    return result.ok ? QString() : QString::fromLatin1(kindText(result.failure).token);
}

QString failureLabel(const ScanResult &result)
{
    if (result.ok)
        return {};
    QString label = QString::fromLatin1(kindText(result.failure).label);
    if (!result.failureDetail.isEmpty())
        label += ": " + result.failureDetail;
    return label;
}

void FailureTally::add(const ScanResult &r)
{
    // Upgrade refusals are told apart by their status line; other kinds by kind.
    const QString label = r.failure == ProbeFailure::upgradeRefused ? failureLabel(r)
                                                                    : QString::fromLatin1(kindText(r.failure).label);
    Entry &e = m_entries[label];
    if (e.count++ == 0) {
        e.failure = r.failure;
        e.label = label;
        e.firstSeen = int(m_entries.size());
    }
}

QStringList FailureTally::lines(const VlessConfig &config) const
{
    QList<Entry> sorted = m_entries.values();
    std::sort(sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) {
        return a.count != b.count ? a.count > b.count : a.firstSeen < b.firstSeen;
    });
    QStringList lines;
    for (const Entry &e : std::as_const(sorted)) {
        const QString advice = hint(e.failure, config);
        lines << QString::number(e.count).rightJustified(5) + u' ' + e.label + (advice.isEmpty() ? QString() : " - " + advice);
    }
    const QString unsupported = unsupportedLinkReason(config);
    if (!unsupported.isEmpty())
        lines << "note: " + unsupported;
    return lines;
}

QStringList failureTally(const QList<ScanResult> &failed, const VlessConfig &config)
{
    FailureTally tally;
    for (const ScanResult &r : failed)
        tally.add(r);
    return tally.lines(config);
}

QString unsupportedLinkReason(const VlessConfig &config)
{
    QStringList problems;
    if (config.type.compare(u"ws", Qt::CaseInsensitive) != 0)
        problems << QStringLiteral("type=") + config.type;
    if (config.security.compare(u"tls", Qt::CaseInsensitive) != 0)
        problems << QStringLiteral("security=") + config.security;
    if (problems.isEmpty())
        return {};
    return QStringLiteral("the link has ") + problems.join(u", ")
           + QStringLiteral(", but the probe speaks only WebSocket (type=ws) over TLS (security=tls), so no address can "
                            "pass with it");
}

} // namespace mosswick::cli
