#include "app/port_rows.h"

#include "engine/scan_options.h"

namespace mosswick {

ScanResult withoutOwnPort(ScanResult result, int ownPort)
{
    if (result.port == ownPort)
        result.port = 0;
    return result;
}

QString addressText(const ScanResult &result)
{
    return result.port != 0 ? result.ip + u':' + QString::number(result.port) : result.ip;
}

VlessConfig onCleanPort(VlessConfig config, const QString &ip, const QList<ScanResult> &results)
{
    // Ranked fastest first: the first row of the address is its best port.
    for (const ScanResult &r : results) {
        if (r.ip == ip) {
            if (r.port != 0)
                config.port = r.port;
            break;
        }
    }
    return config;
}

} // namespace mosswick
