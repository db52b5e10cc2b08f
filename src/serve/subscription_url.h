#pragma once

// Where a phone finds the subscription: the listening place, and the URLs
// that name it.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace mosswick::serve {

// Not a well-known port, and above the ones distributions hand out to services.
inline constexpr quint16 kDefaultPort = 17517;

// The addresses a phone can reach a server listening on `listen` at: that
// address itself, or for "any" the IPv4 addresses of this machine's
// interfaces that are up (loopback left out; empty when there is none).
QList<QHostAddress> reachableAt(const QHostAddress &listen);

// http://HOST:PORT/TOKEN/sub
QString subscriptionUrl(const QHostAddress &host, quint16 port, const QByteArray &token);

} // namespace mosswick::serve
