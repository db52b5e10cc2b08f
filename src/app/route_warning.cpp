#include "app/route_warning.h"

#include <arpa/inet.h>

namespace mosswick {

RouteWarning::RouteWarning(QObject *parent)
    : QObject(parent)
    , m_lookup(findTunnelRoute)
{
}

bool RouteWarning::allowsScan(const QString &subnet, int port)
{
    in_addr first{};
    const QString address = (subnet.endsWith(u'.') ? subnet : subnet + u'.') + u'1';
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &first) != 1)
        return true; // the scan itself refuses what is no subnet
    // A route the kernel could not be asked about stops nothing: the scan's
    // own results tell when the network is not there.
    const TunnelCheck check = m_lookup({ntohl(first.s_addr)}, quint16(port));
    if (!check.tunnel || check.tunnel->interfaceName == m_accepted)
        return true;
    m_interface = check.tunnel->interfaceName;
    m_shown = true;
    emit changed();
    return false;
}

QString RouteWarning::title() const
{
    return tr("A VPN or tunnel is in the way");
}

QString RouteWarning::text() const
{
    return tr("This scan would go out through %1, a tunnel such as a VPN or a proxy's network device. "
              "The delays would be the tunnel's, and an address that is clean through it may be blocked "
              "without it. Turn the VPN off and scan again for results that hold on this network.")
        .arg(m_interface);
}

QString RouteWarning::implausibleReason() const
{
    return tr("Suspect: answered in under 1 ms, faster than any path to the CDN. Likely a proxy or VPN on this "
              "machine answered for it.");
}

void RouteWarning::scanAnyway()
{
    m_accepted = m_interface;
    dismiss();
    emit startRequested();
}

void RouteWarning::dismiss()
{
    if (!m_shown)
        return;
    m_shown = false;
    emit changed();
}

} // namespace mosswick
