#pragma once

#include <QString>

namespace mosswick {

// Why a probe did not pass, as far as the probe could see. Carried beside the
// result for people and scripts; it never changes ok or delayMs. In the order
// of the exchange: a kind from tlsUntrusted on came from the server's side.
enum class ProbeFailure {
    none,            // passed, or not probed
    badAddress,      // not four plain decimal octets: never connected
    badServerName,   // the server name is no host name: never connected
    refused,         // connection refused or network unreachable
    connectTimeout,  // the TCP handshake did not finish in time
    tlsUntrusted,    // certificate chain not trusted
    tlsWrongName,    // certificate does not name the server
    tlsExpired,      // certificate expired or not yet valid
    tlsTooOld,       // the server offers only TLS 1.1 or older
    tlsOther,        // any other TLS failure (handshake, alert, ALPN)
    upgradeRefused,  // the WebSocket upgrade got another answer (see detail)
    tunnelSilent,    // upgraded, but no 204 came back through the tunnel
    downloadFailed,  // a download through the tunnel got no full answer (see detail)
    aborted,         // the scan was stopped
};

// The outcome for one address. delayMs means something only when ok is true.
struct ScanResult {
    QString ip;
    bool ok = false;
    int delayMs = 0;
    ProbeFailure failure = ProbeFailure::none;
    QString failureDetail = {}; // e.g. the upgrade's status line
    int port = 0;               // the server's port it was probed on (0: not told)

    // Two results are the same outcome whatever the diagnosis says.
    friend bool operator==(const ScanResult &a, const ScanResult &b)
    {
        return a.ip == b.ip && a.ok == b.ok && a.delayMs == b.delayMs;
    }
};

} // namespace mosswick
