#include "app/failure_summary.h"

#include <QCoreApplication>

#include <algorithm>

namespace mosswick {

namespace {

struct KindWords {
    const char *headline; // the reason, as a sentence
    const char *advice;   // what to check
    const char *label;    // a count line of the kind
};

// The table is marked for lupdate and translated where read, so a language
// switch reads it again.
QString words(const char *text, int n = -1)
{
    return QCoreApplication::translate("FailureWords", text, nullptr, n);
}

KindWords wordsFor(ProbeFailure kind)
{
    switch (kind) {
    case ProbeFailure::tlsUntrusted:
        return {QT_TRANSLATE_NOOP("FailureWords", "The server's certificate is not trusted"),
                QT_TRANSLATE_NOOP("FailureWords",
                                  "Check the server's certificate chain: it must lead to a root this computer trusts."),
                QT_TRANSLATE_N_NOOP("FailureWords", "%n certificate not trusted")};
    case ProbeFailure::tlsWrongName:
        return {QT_TRANSLATE_NOOP("FailureWords", "The certificate names another server"),
                QT_TRANSLATE_NOOP("FailureWords", "Check the domain (SNI): the server's certificate must name it."),
                QT_TRANSLATE_N_NOOP("FailureWords", "%n certificate for another name")};
    case ProbeFailure::tlsExpired:
        return {QT_TRANSLATE_NOOP("FailureWords", "The certificate has expired or is not yet valid"),
                QT_TRANSLATE_NOOP("FailureWords", "Check the certificate's dates and this computer's clock."),
                QT_TRANSLATE_N_NOOP("FailureWords", "%n certificate expired")};
    case ProbeFailure::tlsTooOld:
        return {QT_TRANSLATE_NOOP("FailureWords", "The server speaks only an old TLS version"),
                QT_TRANSLATE_NOOP("FailureWords", "Check the server's TLS settings: it must offer TLS 1.2 or 1.3."),
                QT_TRANSLATE_N_NOOP("FailureWords", "%n TLS too old")};
    case ProbeFailure::badServerName:
        return {QT_TRANSLATE_NOOP("FailureWords", "The server name is not a valid host name"),
                QT_TRANSLATE_NOOP("FailureWords",
                                  "Check the domain (SNI): it must be a host name like my-app.example.com."),
                QT_TRANSLATE_N_NOOP("FailureWords", "%n bad server name")};
    case ProbeFailure::downloadFailed:
        return {QT_TRANSLATE_NOOP("FailureWords", "The download through the tunnel failed"),
                QT_TRANSLATE_NOOP("FailureWords", "Check that your server can reach the download host."),
                QT_TRANSLATE_N_NOOP("FailureWords", "%n download failed")};
    case ProbeFailure::tlsOther:
        return {QT_TRANSLATE_NOOP("FailureWords", "The TLS handshake failed"),
                QT_TRANSLATE_NOOP("FailureWords", "Check that the server speaks TLS 1.2 or newer on this port."),
                QT_TRANSLATE_N_NOOP("FailureWords", "%n TLS handshake failed")};
    case ProbeFailure::upgradeRefused:
        return {QT_TRANSLATE_NOOP("FailureWords", "The WebSocket upgrade was refused"),
                QT_TRANSLATE_NOOP("FailureWords",
                                  "Check the path: the front must pass it to your server as WebSocket."),
                QT_TRANSLATE_N_NOOP("FailureWords", "%n upgrade refused")};
    case ProbeFailure::tunnelSilent:
        return {QT_TRANSLATE_NOOP("FailureWords", "The tunnel stayed silent"),
                QT_TRANSLATE_NOOP("FailureWords", "Check the UUID, and that your server can reach the internet."),
                QT_TRANSLATE_N_NOOP("FailureWords", "%n tunnel silent")};
    case ProbeFailure::refused:
        return {QT_TRANSLATE_NOOP("FailureWords", "The addresses refused the connection"),
                QT_TRANSLATE_NOOP("FailureWords",
                                  "Check the range and the port: nothing answers there. Try another subnet."),
                QT_TRANSLATE_N_NOOP("FailureWords", "%n connection refused")};
    case ProbeFailure::connectTimeout:
        return {QT_TRANSLATE_NOOP("FailureWords", "The addresses did not answer"),
                QT_TRANSLATE_NOOP("FailureWords",
                                  "Check the range: these addresses drop connections. Try another subnet."),
                QT_TRANSLATE_N_NOOP("FailureWords", "%n no answer")};
    case ProbeFailure::badAddress:
        return {QT_TRANSLATE_NOOP("FailureWords", "The subnet is not a valid range"),
                QT_TRANSLATE_NOOP("FailureWords", "Check the subnet: three numbers from 0 to 255."),
                QT_TRANSLATE_N_NOOP("FailureWords", "%n not an address")};
    case ProbeFailure::none:
    case ProbeFailure::aborted:
        break;
    }
    return {QT_TRANSLATE_NOOP("FailureWords", "The probes failed"),
            QT_TRANSLATE_NOOP("FailureWords", "Check the server's settings."),
            QT_TRANSLATE_N_NOOP("FailureWords", "%n failed")};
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
    // The server's status line stays as it came.
    if (kind == ProbeFailure::upgradeRefused && !topDetail().isEmpty())
        return tr("The WebSocket upgrade was refused (%1)").arg(topDetail());
    return words(wordsFor(kind).headline);
}

QString FailureSummary::advice() const
{
    return available() ? words(wordsFor(topKind()).advice) : QString();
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
        if (kind == ProbeFailure::upgradeRefused && !topDetail().isEmpty())
            lines.append(tr("%n upgrade refused: %1", nullptr, count).arg(topDetail()));
        else
            lines.append(words(wordsFor(kind).label, count));
    }
    return lines;
}

} // namespace mosswick
