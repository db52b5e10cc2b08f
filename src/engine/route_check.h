#pragma once

// Before a scan: would its connections leave through a tunnel (a VPN, a
// proxy's tun device)? Then the delays measured would be the tunnel's, and
// an address "clean" through it may be blocked on the network itself. The
// kernel is asked which route each sampled address takes; nothing is sent.

#include <QList>
#include <QString>

#include <optional>

namespace mosswick {

// An interface that carries packets inside something else: by name (tun*,
// tap*, wg*, ppp*) or by a link type without a hardware address of its own
// (none, PPP, the IP-in-IP and GRE tunnels). Loopback is never one.
bool isTunnelLike(const QString &name, int linkType, bool hasHardwareAddress);

// 127.0.0.0/8: answered by this machine, whatever routes it has.
constexpr bool isLoopback(quint32 address)
{
    return address >> 24 == 127;
}

struct TunnelRoute {
    QString address;       // the sampled address whose route it is
    QString interfaceName; // "tun0"
};

struct TunnelCheck {
    std::optional<TunnelRoute> tunnel; // the first tunnel-like route met
    QString error; // the kernel could not be asked; tunnel is then empty
};

// Looks up the route of each address (host order) to `port` as this user's
// connect would take it, and stops at the first through a tunnel-like
// interface. Loopback addresses and addresses without a route are passed by.
TunnelCheck findTunnelRoute(const QList<quint32> &addresses, quint16 port);

// A clean answer faster than any path beyond this machine allows: under
// 1 ms from an address off loopback means something on this machine (a
// proxy, a VPN client) answered for it, and its delay says nothing of the
// address. Takes the address as text or in host order.
constexpr int kPlausibleFromMs = 1;
bool implausiblyFast(quint32 address, int delayMs);
bool implausiblyFast(const QString &ip, int delayMs);

// The addresses worth asking about among many: the first of each /24, at
// most `most` spread over the whole list (routes are rarely finer than that).
QList<quint32> routeSamples(const QList<quint32> &addresses, qsizetype most = 4096);

} // namespace mosswick
