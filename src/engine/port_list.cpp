#include "engine/port_list.h"

#include "engine/ipv4_address.h"

namespace mosswick {

PortList parsePortList(const QString &text)
{
    PortList out;
    const QStringList parts = text.split(u',');
    if (parts.size() > kMostPorts) {
        out.error = PortList::Error::tooMany;
        out.count = int(parts.size());
        return out;
    }
    QList<int> ports;
    for (const QString &part : parts) {
        const std::optional<int> port = parsePlainNumber(part, 5);
        if (!port || *port < 1 || *port > 65535) {
            out.error = PortList::Error::notAPort;
            out.piece = part;
            return out;
        }
        if (ports.contains(*port)) {
            out.error = PortList::Error::twice;
            out.port = *port;
            return out;
        }
        ports << *port;
    }
    out.ports = std::move(ports);
    return out;
}

QList<int> portsOr(const QList<int> &ports, int own)
{
    return ports.isEmpty() ? QList<int>{own} : ports;
}

} // namespace mosswick
