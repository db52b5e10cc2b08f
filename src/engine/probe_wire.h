#pragma once

// The bytes a probe puts on the wire: the WebSocket upgrade request and the one
// masked frame carrying a VLESS request for the connectivity-check page, plus
// the tests applied to what comes back. Pure functions.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

namespace mosswick {

// Public host that answers "GET /generate_204" on port 80 with 204 No Content.
// It is the VLESS target and the Host of the request inside the tunnel.
inline constexpr char kConnectivityCheckHost[] = "www.gstatic.com";

// RFC 6455 section 1.3 sample key; the answer to it is never checked.
inline constexpr char kWebSocketKey[] = "dGhlIHNhbXBsZSBub25jZQ==";

// Any value serves: the server unmasks with the key the frame carries.
inline constexpr std::array<unsigned char, 4> kMaskingKey = {0x6d, 0x6f, 0x73, 0x73};

inline const QString kBadUuid = QStringLiteral("badly formed hexadecimal UUID string");

// The user id as 16 bytes: "urn:", "uuid:", surrounding braces and dashes are
// ignored; the rest must be exactly 32 hex digits. None otherwise.
std::optional<QByteArray> uuidBytes(const QString &uuid);

QByteArray upgradeRequest(const QString &domain, const QString &path);

// The first line of the upgrade reply (malformed UTF-8 replaced), empty when
// there is none.
QString upgradeStatusLine(const QByteArray &reply);

// A whole reply (ended by its blank line) whose status line has the code 101.
// A "101" anywhere else (a reason phrase, a header, a truncated reply) is no
// upgrade: whatever follows it never went through a tunnel.
bool upgradeAccepted(const QByteArray &reply);

// VLESS request header (version 0, TCP to the check host, port 80) followed by
// the HTTP request for /generate_204. `userId` holds the 16 uuid bytes.
QByteArray vlessPayload(const QByteArray &userId);

// A VLESS request header (version 0, no add-ons, TCP to `host`:`port` as a
// domain name of at most 255 bytes) followed by `data`, the first bytes sent
// to that host.
QByteArray vlessRequest(const QByteArray &userId, const QByteArray &host, quint16 port, const QByteArray &data);

// One FIN binary frame, masked with kMaskingKey; 7-bit or 16-bit length form.
QByteArray webSocketFrame(const QByteArray &payload);

// Whether the tunnelled bytes begin with an HTTP status line with the code
// 204: true or false once enough of `head` is known, none until then.
std::optional<bool> startsWithStatus204(QByteArrayView head);

// Bytes of the tunnel's head that settle startsWithStatus204.
inline constexpr qsizetype kStatusHeadBytes = 13; // "HTTP/1.1 204 "

} // namespace mosswick
