#include "engine/route_check.h"

#include "engine/ipv4_address.h"
#include "engine/route_netlink.h"

#include <QHash>
#include <QSet>

#include <arpa/inet.h>
#include <linux/if_arp.h>
#include <unistd.h>

namespace mosswick {

bool isTunnelLike(const QString &name, int linkType, bool hasHardwareAddress)
{
    if (linkType == ARPHRD_LOOPBACK)
        return false;
    for (const char *prefix : {"tun", "tap", "wg", "ppp"})
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    switch (linkType) {
    case ARPHRD_NONE:
    case ARPHRD_PPP:
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case ARPHRD_IP6GRE:
        return true;
    default:
        return !hasHardwareAddress;
    }
}

TunnelCheck findTunnelRoute(const QList<quint32> &addresses, quint16 port)
{
    TunnelCheck check;
    RouteTable table;
    if (!table.openError().isEmpty()) {
        check.error = table.openError();
        return check;
    }
    QHash<int, bool> tunnelLike; // by interface index: each is named once
    QHash<int, QString> names;
    for (const quint32 address : addresses) {
        if (isLoopback(address))
            continue;
        bool unreachable = false;
        const auto route = table.lookup({address, port, quint32(::geteuid())}, &unreachable, &check.error);
        if (!route) {
            if (unreachable)
                continue; // the probes will say so; no tunnel takes it
            return check;
        }
        if (route->local)
            continue;
        const int index = route->interfaceIndex;
        if (!tunnelLike.contains(index)) {
            const auto link = table.link(index, &check.error);
            if (!link)
                return check;
            tunnelLike.insert(index, isTunnelLike(link->name, link->type, link->hasHardwareAddress));
            names.insert(index, link->name);
        }
        if (tunnelLike.value(index)) {
            check.tunnel = TunnelRoute{Ipv4Address(address).text(), names.value(index)};
            return check;
        }
    }
    return check;
}

bool implausiblyFast(quint32 address, int delayMs)
{
    return delayMs < kPlausibleFromMs && !isLoopback(address);
}

bool implausiblyFast(const QString &ip, int delayMs)
{
    in_addr address{};
    return ::inet_pton(AF_INET, ip.toLatin1().constData(), &address) == 1 && implausiblyFast(ntohl(address.s_addr), delayMs);
}

QList<quint32> routeSamples(const QList<quint32> &addresses, qsizetype most)
{
    QList<quint32> firsts;
    QSet<quint32> seen;
    for (const quint32 address : addresses)
        if (!seen.contains(address >> 8)) {
            seen.insert(address >> 8);
            firsts << address;
        }
    if (firsts.size() <= most)
        return firsts;
    QList<quint32> spread;
    for (qsizetype i = 0; i < most; ++i)
        spread << firsts.at(i * firsts.size() / most);
    return spread;
}

} // namespace mosswick
