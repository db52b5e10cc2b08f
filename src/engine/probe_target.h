#pragma once

#include "engine/vless_config.h"

#include <QString>

namespace mosswick {

// The server a probe goes through: what every engine entry takes after the
// address it tests.
struct ProbeTarget {
    QString domain; // SNI, the certificate's name and the Host of the upgrade
    QString uuid;
    QString path = QStringLiteral("/");
    int port = 443;

    // The path the upgrade asks for: a link without one means the root.
    static QString pathOf(const QString &linkPath)
    {
        return linkPath.isEmpty() ? QStringLiteral("/") : linkPath;
    }

    static ProbeTarget of(const VlessConfig &config)
    {
        return {config.domain, config.uuid, pathOf(config.path), config.port};
    }

    friend bool operator==(const ProbeTarget &, const ProbeTarget &) = default;
};

} // namespace mosswick
