/*
 * Works out where a client can reach the server: the listen address itself, or for a wildcard
 * every IPv4 address on interfaces that are up and not loopback. subscriptionUrl then builds the
 * subscription URL from one such host, the port and the token.
 */
#include "serve/subscription_url.h"

#include <QNetworkInterface>

namespace mosswick::serve {

QList<QHostAddress> reachableAt(const QHostAddress &listen)
{
    if (listen != QHostAddress::Any && listen != QHostAddress::AnyIPv4 && listen != QHostAddress::AnyIPv6)
        return {listen};
    QList<QHostAddress> found;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if (!(interface.flags() & QNetworkInterface::IsUp) || (interface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                found << entry.ip();
    }
    return found;
}

QString subscriptionUrl(const QHostAddress &host, quint16 port, const QByteArray &token)
{
    // An IPv6 host is put in brackets so that the port's colon stays apart, as in "[::1]".
    const QString name = host.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + host.toString() + u']' : host.toString();
    return QStringLiteral("http://%1:%2/%3/sub").arg(name).arg(port).arg(QString::fromLatin1(token));
}

} // namespace mosswick::serve
