#include "port_list.h"

#include "user_text.h"

namespace mosswick::cli {

PortsOrError parsePortList(const QString &text)
{
    const PortList list = mosswick::parsePortList(text);
    switch (list.error) {
    case PortList::Error::none:
        return {list.ports, {}};
    case PortList::Error::tooMany:
        return {{}, QStringLiteral("--ports takes at most %1 ports, not %2").arg(kMostPorts).arg(list.count)};
    case PortList::Error::notAPort:
        return {{}, QStringLiteral("--ports is a list of ports 1-65535 joined by commas (443,2053,8443); ")
                        + quoted(list.piece) + QStringLiteral(" is not a port")};
    case PortList::Error::twice:
        return {{}, QStringLiteral("--ports names %1 twice").arg(list.port)};
    }
    return {};
}

} // namespace mosswick::cli
