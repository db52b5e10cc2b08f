#pragma once

#include "engine/scan_result.h"
#include "engine/probe_target.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QStringList>

namespace mosswick {

// Re-tests a list of addresses for one server. Behind an interface so the
// controller can be tested with a scripted engine.
class ProbeEngine
{
public:
    virtual ~ProbeEngine() = default;
    // One entry per distinct address; may throw only on a genuine error.
    virtual QCoro::Task<QHash<QString, ScanResult>> testIps(ProbeTarget target, QStringList ips) = 0;
    // Download speed through the tunnel, one address after another (side by
    // side they would share the user's bandwidth): millions of bytes per
    // second for each address whose download could be measured.
    virtual QCoro::Task<QHash<QString, double>> measureSpeeds(ProbeTarget target, QStringList ips) = 0;
};

// Probes with the real tunnel exchange, at most eight addresses at a time, on
// the engine thread. Made at start-up, it starts that thread, which loads the
// TLS roots before any probe needs them.
class RealProbeEngine : public ProbeEngine
{
public:
    RealProbeEngine();
    QCoro::Task<QHash<QString, ScanResult>> testIps(ProbeTarget target, QStringList ips) override;
    // 5 MB from the default download host per address, at most 5 s each, so
    // a sheet of configs is measured in well under a minute.
    QCoro::Task<QHash<QString, double>> measureSpeeds(ProbeTarget target, QStringList ips) override;
};

} // namespace mosswick
