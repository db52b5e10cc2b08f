#pragma once

// Which server a run belongs to: the domain, path and port the probes used and
// the user's UUID. Only a keyed digest of the UUID is ever written: two users
// of one CDN name (or one user's two ids) stay apart, and the file cannot hand
// the UUID, which is the server's password, to whoever reads it.

#include "engine/vless_config.h"

#include <QByteArray>
#include <QString>

namespace mosswick::history {

struct ServerKey {
    QString domain;
    QString path;
    int port = 443;
    QString uuid; // in memory only

    friend bool operator==(const ServerKey &, const ServerKey &) = default;
};

ServerKey serverKeyOf(const VlessConfig &config);

// Domains compare without case (paths as ProbeTarget::pathOf has them).
QString normalisedDomain(const QString &domain);

// HMAC-SHA-256 of the UUID (lower-cased, trimmed) under the file's own random
// salt, cut to 16 bytes. The salt keeps one file's digests useless for
// recognising a UUID in another, and makes a precomputed table pointless.
QByteArray uuidDigest(const QByteArray &salt, const QString &uuid);

} // namespace mosswick::history
