#include "discovery_lab.h"

namespace mosswick::lab {

DiscoveryLab::DiscoveryLab(LabCa &ca, QStringList cleanSubnets, int throttledIndex)
    : m_clean(cleanSubnets)
    , m_lab(ca, setupFor(cleanSubnets, throttledIndex))
{
}

RealLabSetup DiscoveryLab::setupFor(const QStringList &cleanSubnets, int throttledIndex)
{
    RealLabSetup setup;
    setup.answerEverywhere = true;
    for (qsizetype i = 0; i < cleanSubnets.size(); ++i) {
        for (int host = 1; host <= 254; ++host) {
            const QHostAddress address(cleanSubnets[i] + u'.' + QString::number(host));
            setup.addresses << address;
            if (i == throttledIndex && host % 2 == 1)
                setup.throttled << address;
        }
    }
    return setup;
}

} // namespace mosswick::lab
