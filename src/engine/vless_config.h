#pragma once

#include <QString>

namespace mosswick {

// One parsed vless:// link. Fields hold what the link said (or the defaults);
// only the server name is checked here (it must be a host name or an address):
// the probe and the scan start judge the rest.
struct VlessConfig {
    QString uuid;
    int port = 443;
    QString domain;
    QString path = QStringLiteral("/");
    QString security = QStringLiteral("tls");
    QString type = QStringLiteral("ws");
    QString name = QStringLiteral("Clean Quorvel");

    friend bool operator==(const VlessConfig &, const VlessConfig &) = default;
};

} // namespace mosswick
