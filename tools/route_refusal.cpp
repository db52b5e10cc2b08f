#include "route_refusal.h"

#include "engine/route_check.h"

#include <arpa/inet.h>

#include <algorithm>

namespace mosswick::cli {

namespace {

const QString kThroughTunnel = QStringLiteral("through-tunnel");
constexpr qsizetype kMostLooks = 65536;

} // namespace

std::vector<OptionRule> tunnelOptionRules()
{
    return {{kThroughTunnel, {}, false}};
}

QList<quint32> routeSamplesOf(const AddressList &addresses)
{
    // A /8's worth of addresses is 16 million: looking at every /254th of a
    // long list still meets each /24 of its blocks.
    const qsizetype step = std::max<qsizetype>(1, addresses.size() / kMostLooks);
    QList<quint32> looked;
    for (qsizetype i = 0; i < addresses.size(); i += step) {
        in_addr address{};
        if (::inet_pton(AF_INET, addresses.at(i).toLatin1().constData(), &address) == 1)
            looked << ntohl(address.s_addr);
    }
    return routeSamples(looked);
}

QString tunnelRefusal(const QList<quint32> &samples, quint16 port, QString *warning)
{
    const TunnelCheck check = findTunnelRoute(samples, port);
    if (!check.error.isEmpty())
        *warning = QStringLiteral("warning: the route could not be checked for a VPN (%1)").arg(check.error);
    if (!check.tunnel)
        return {};
    return QStringLiteral("the connections would leave through %1 (the route of %2), a tunnel such as a VPN: "
                          "the delays would be the tunnel's, and an address clean through it may be blocked "
                          "without it. Turn the VPN off and scan again, or give --through-tunnel to scan "
                          "through it anyway")
        .arg(check.tunnel->interfaceName, check.tunnel->address);
}

bool routeAllowsProbing(const ParsedOptions &options, const QList<quint32> &samples, quint16 port,
                        const QString &prefix, Streams io)
{
    if (options.has(kThroughTunnel))
        return true;
    QString warning;
    const QString refusal = tunnelRefusal(samples, port, &warning);
    if (!warning.isEmpty())
        io.err << prefix << warning << "\n";
    if (refusal.isEmpty())
        return true;
    io.err << prefix << refusal << "\n";
    return false;
}

} // namespace mosswick::cli
