#pragma once

// A list of the server's ports to probe each address on ("443,2053,8443"),
// for a CDN that answers on several TLS ports (443, 2053, 2083, 2087, 2096,
// 8443) where some are filtered on the way. The command line's --ports and
// the window's setting read it here; each words the error its own way.

#include <QList>
#include <QString>

namespace mosswick {

// A few ports; a longer list multiplies a scan's probes past any use.
inline constexpr int kMostPorts = 16;

struct PortList {
    enum class Error {
        none,
        tooMany,  // count: how many were given
        notAPort, // piece: the text that is no port 1-65535 (maybe empty)
        twice,    // port: the one named again
    };

    QList<int> ports; // in the order written; empty on an error
    Error error = Error::none;
    QString piece;
    int count = 0;
    int port = 0;

    bool ok() const { return error == Error::none; }
};

// Decimal 1-65535 joined by commas, each once, at most kMostPorts; no
// spaces, signs or leading zeros.
PortList parsePortList(const QString &text);

// The ports a scan probes: the list given, or the link's own port alone.
QList<int> portsOr(const QList<int> &ports, int own);

} // namespace mosswick
