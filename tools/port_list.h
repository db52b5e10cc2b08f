#pragma once

// --ports LIST: the ports each address is probed on, for a CDN that answers
// on several TLS ports (443, 2053, 2083, 2087, 2096, 8443) where some are
// filtered on the way.

#include <QList>
#include <QString>

namespace mosswick::cli {

// A few ports; a longer list multiplies a scan's probes past any use.
inline constexpr int kMostPorts = 16;

struct PortsOrError {
    QList<int> ports; // in the order written
    QString error;
};

// "443,2053,8443": decimal 1-65535, each once, at most kMostPorts.
PortsOrError parsePortList(const QString &text);

} // namespace mosswick::cli
