#include "app/failure_summary.h"

#include <algorithm>

namespace mosswick {

namespace {

struct KindWords {
    const char *headline; // the reason, as a sentence
    const char *advice;   // what to check
    const char *label;    // the kind in a count line
};

KindWords wordsFor(ProbeFailure kind)
{
    switch (kind) {
    case ProbeFailure::tlsUntrusted:
        return {"The server's certificate is not trusted",
                "Check the server's certificate chain: it must lead to a root this computer trusts.",
                "certificate not trusted"};
    case ProbeFailure::tlsWrongName:
        return {"The certificate names another server",
                "Check the domain (SNI): the server's certificate must name it.", "certificate for another name"};
    case ProbeFailure::tlsExpired:
        return {"The certificate has expired or is not yet valid",
                "Check the certificate's dates and this computer's clock.", "certificate expired"};
    case ProbeFailure::tlsOther:
        return {"The TLS handshake failed", "Check that the server speaks TLS 1.2 or newer on this port.",
                "TLS handshake failed"};
    case ProbeFailure::upgradeRefused:
        return {"The WebSocket upgrade was refused",
                "Check the path: the front must pass it to your server as WebSocket.", "upgrade refused"};
    case ProbeFailure::tunnelSilent:
        return {"The tunnel stayed silent", "Check the UUID, and that your server can reach the internet.",
                "tunnel silent"};
    case ProbeFailure::refused:
        return {"The addresses refused the connection",
                "Check the range and the port: nothing answers there. Try another subnet.", "connection refused"};
    case ProbeFailure::connectTimeout:
        return {"The addresses did not answer", "Check the range: these addresses drop connections. Try another subnet.",
                "no answer"};
    case ProbeFailure::badAddress:
        return {"The subnet is not a valid range", "Check the subnet: three numbers from 0 to 255.", "not an address"};
    case ProbeFailure::none:
    case ProbeFailure::aborted:
        break;
    }
    return {"The probes failed", "Check the server's settings.", "failed"};
}

// Failures that came from the server's side of the exchange (a TLS answer or
// later). In a CDN range most addresses refuse or stay silent whatever the
// server does; one that got as far as TLS says what is wrong with the server.
bool reachedTheFront(ProbeFailure kind)
{
    return int(kind) >= int(ProbeFailure::tlsUntrusted) && kind != ProbeFailure::aborted;
}

} // namespace

void FailureSummary::add(const ScanResult &result)
{
    if (result.ok || result.failure == ProbeFailure::aborted)
        return;
    ++m_total;
    ++m_counts[result.failure];
    if (result.failure == ProbeFailure::upgradeRefused && !result.failureDetail.isEmpty())
        ++m_upgradeLines[result.failureDetail.left(120)];
}

void FailureSummary::clear()
{
    m_total = 0;
    m_counts.clear();
    m_upgradeLines.clear();
}

ProbeFailure FailureSummary::topKind() const
{
    const bool anyReached = std::any_of(m_counts.keyBegin(), m_counts.keyEnd(), reachedTheFront);
    ProbeFailure top = ProbeFailure::none;
    int most = 0;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) {
        if (anyReached && !reachedTheFront(it.key()))
            continue;
        // Ties go to the kind declared later, which got nearer the server and
        // says more (a TLS answer says more than silence at the TCP connect).
        if (it.value() > most || (it.value() == most && int(it.key()) > int(top))) {
            most = it.value();
            top = it.key();
        }
    }
    return top;
}

QString FailureSummary::topDetail() const
{
    QString line;
    int most = 0;
    for (auto it = m_upgradeLines.cbegin(); it != m_upgradeLines.cend(); ++it) {
        if (it.value() > most || (it.value() == most && it.key() < line)) {
            most = it.value();
            line = it.key();
        }
    }
    return line;
}

QString FailureSummary::headline() const
{
    if (!available())
        return {};
    const ProbeFailure kind = topKind();
    QString text = QString::fromUtf8(wordsFor(kind).headline);
    if (kind == ProbeFailure::upgradeRefused && !topDetail().isEmpty())
        text += QStringLiteral(" (") + topDetail() + u')';
    return text;
}

QString FailureSummary::advice() const
{
    return available() ? QString::fromUtf8(wordsFor(topKind()).advice) : QString();
}

QStringList FailureSummary::breakdown() const
{
    QList<std::pair<ProbeFailure, int>> kinds;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        kinds.append({it.key(), it.value()});
    std::sort(kinds.begin(), kinds.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : int(a.first) > int(b.first);
    });
    QStringList lines;
    for (const auto &[kind, count] : kinds) {
        QString line = QString::number(count) + u' ' + QString::fromUtf8(wordsFor(kind).label);
        if (kind == ProbeFailure::upgradeRefused && !topDetail().isEmpty())
            line += QStringLiteral(": ") + topDetail();
        lines.append(line);
    }
    return lines;
}

} // namespace mosswick
