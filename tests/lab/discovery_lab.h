#pragma once

// A block laid out for real on loopback (every 127.x address exists): nginx
// answers on every address with a certificate for another name, so TCP works
// and TLS fails, except on every address of a few clean /24s, where the lab's
// real server answers through the tunnel. Upgrades through the odd hosts of
// one of them are held back (clean, but slower).

#include "real_lab.h"

#include <QStringList>

namespace mosswick::lab {

class DiscoveryLab
{
public:
    // `cleanSubnets` as "a.b.c"; the one at `throttledIndex` (or none for -1)
    // is slowed on its odd hosts.
    DiscoveryLab(LabCa &ca, QStringList cleanSubnets, int throttledIndex = -1);

    bool start() { return m_lab.start(); }
    QString error() const { return m_lab.error(); }
    QString link() const { return m_lab.link(); }
    const QStringList &cleanSubnets() const { return m_clean; }
    RealLab &lab() { return m_lab; }

private:
    static RealLabSetup setupFor(const QStringList &cleanSubnets, int throttledIndex);

    QStringList m_clean;
    RealLab m_lab;
};

} // namespace mosswick::lab
