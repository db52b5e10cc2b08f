/*
 * Follows the default route to its interface, then its gateway and that gateway's hardware
 * address, then the Wi-Fi name; a failed lookup returns what was gathered so far.
 */
#include "history/network_facts.h"

#include "engine/ipv4_address.h"
#include "engine/route_netlink.h"

namespace mosswick::history {

NetworkFacts readNetworkFacts()
{
    NetworkFacts facts;
    RouteTable table;
    QString error; // any failure leaves the network unknown, which is no fault
    const auto route = table.defaultRoute(&error);
    if (!route)
        return facts;
    const auto link = table.link(route->interfaceIndex, &error);
    // Without the route's link the facts stay empty, so known() is false.
    if (!link)
        return facts;
    facts.interfaceName = link->name;
    if (route->gateway) {
        facts.gateway = Ipv4Address(*route->gateway).text();
        facts.gatewayHardware = table.neighbourHardware(route->interfaceIndex, *route->gateway, &error);
    }
    facts.ssid = wifiNetworkName(facts.interfaceName);
    return facts;
}

} // namespace mosswick::history
