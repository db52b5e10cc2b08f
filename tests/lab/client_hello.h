#pragma once

// Reads the server name (SNI) and the ALPN list out of a TLS ClientHello, so
// the fake edge can show what the probe really sent.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace mosswick::lab {

struct ClientHello {
    QString serverName;        // empty when no SNI was sent
    QList<QByteArray> alpn;    // empty when no ALPN was offered
    // The hello asks to resume an earlier session: a TLS 1.3 pre-shared key,
    // or a TLS 1.2 session ticket handed back.
    bool offersResumption = false;
};

// Bytes needed before the first TLS record is complete (5-byte header first).
qsizetype firstRecordLength(const QByteArray &bytes);

// None when `bytes` does not start with a complete ClientHello record.
std::optional<ClientHello> parseClientHello(const QByteArray &bytes);

} // namespace mosswick::lab
