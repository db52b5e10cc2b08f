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

    // The link's values as they are (an empty path stays empty).
    static ProbeTarget of(const VlessConfig &config)
    {
        return {config.domain, config.uuid, config.path, config.port};
    }

    friend bool operator==(const ProbeTarget &, const ProbeTarget &) = default;
};

} // namespace mosswick
