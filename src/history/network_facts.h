#pragma once

// What tells one network from another, read from the machine: the default
// route's interface, its gateway and the gateway's hardware address (most
// home gateways share one address, not one hardware address), and the Wi-Fi
// network's name when NetworkManager reports one. Nothing is sent to the
// network; these stay in memory (network_identity keeps a digest only).

#include <QByteArray>
#include <QString>

namespace mosswick::history {

struct NetworkFacts {
    QString interfaceName;      // of the default route; empty: no network known
    QString gateway;            // dotted quad; empty for a route without one
    QByteArray gatewayHardware; // raw bytes; empty while not resolved
    QByteArray ssid;            // raw bytes; empty when not on Wi-Fi or not known

    bool known() const { return !interfaceName.isEmpty(); }
    friend bool operator==(const NetworkFacts &, const NetworkFacts &) = default;
};

// The kernel's default route and neighbour table, and NetworkManager over the
// system bus (skipped when there is none, or it does not answer at once).
NetworkFacts readNetworkFacts();

// The SSID NetworkManager reports for the interface's access point; empty
// without a system bus, without NetworkManager or off Wi-Fi.
QByteArray wifiNetworkName(const QString &interfaceName);

} // namespace mosswick::history
