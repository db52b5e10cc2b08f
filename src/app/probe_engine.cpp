#include "app/probe_engine.h"

namespace mosswick {

// Placeholder until the probing engine lands.
QCoro::Task<QHash<QString, ScanResult>> RealProbeEngine::testIps(VlessConfig, QStringList ips)
{
    QHash<QString, ScanResult> out;
    for (const auto &ip : ips)
        out.insert(ip, ScanResult{ip, false, 0});
    co_return out;
}

} // namespace mosswick
