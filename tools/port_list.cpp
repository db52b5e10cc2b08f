#include "port_list.h"

#include "user_text.h"

#include "engine/ipv4_address.h"

namespace mosswick::cli {

PortsOrError parsePortList(const QString &text)
{
    PortsOrError out;
    const QStringList parts = text.split(u',');
    if (parts.size() > kMostPorts) {
        out.error = QStringLiteral("--ports takes at most %1 ports, not %2").arg(kMostPorts).arg(parts.size());
        return out;
    }
    for (const QString &part : parts) {
        const std::optional<int> port = parsePlainNumber(part, 5);
        if (!port || *port < 1 || *port > 65535) {
            out.error = QStringLiteral("--ports is a list of ports 1-65535 joined by commas (443,2053,8443); ")
                        + quoted(part) + QStringLiteral(" is not a port");
            out.ports.clear();
            return out;
        }
        if (out.ports.contains(*port)) {
            out.error = QStringLiteral("--ports names %1 twice").arg(*port);
            out.ports.clear();
            return out;
        }
        out.ports << *port;
    }
    return out;
}

} // namespace mosswick::cli
