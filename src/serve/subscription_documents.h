#pragma once

// What the subscription server hands out, made from the addresses served:
// the links (one a line), the same as standard base64 (what v2rayNG, Hiddify,
// NekoBox, Streisand and Shadowrocket read as a subscription), and a complete
// v2ray client configuration for the best address.

#include "engine/vless_config.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace mosswick::serve {

// One served address of one server, in its slot (1 = first).
struct ServedLink {
    VlessConfig config;
    QString ip;
    int rank = 1;
};

// "home #2": the link's own name and the slot, never the delay, so a client's
// list keeps its entries from one refresh to the next.
QString servedLinkName(const VlessConfig &config, int rank);
QString servedLink(const ServedLink &link);

// The client listens here for the applications of the machine it runs on.
inline constexpr quint16 kClientSocksPort = 10808;
inline constexpr quint16 kClientHttpPort = 10809;

struct SubscriptionDocuments {
    QByteArray links;        // the links, "\n" after each
    QByteArray subscription; // base64 of `links`
    QByteArray v2rayJson;    // empty when nothing is served
    int updateHours = 1;     // Profile-Update-Interval: whole hours, at least 1

    static SubscriptionDocuments of(const QList<ServedLink> &served, const ServedLink *best, int updateHours);
};

// A v2ray (4.x) client configuration through `link`: socks and http inbounds
// on loopback, the VLESS over WebSocket over TLS outbound.
QByteArray v2rayClientConfig(const ServedLink &link);

} // namespace mosswick::serve
