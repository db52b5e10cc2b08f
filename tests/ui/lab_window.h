#pragma once

// Shared by the window tests that run against the loopback lab: the lab's
// server written into a preferences file the way a user's earlier session
// would have left it, scanning the lab's /24.

#include "app/prefs_store.h"

#include "real_lab.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace mosswick::lab {

// A lab whose front listens on `addresses`, its CA trusted by every later probe.
// Not started: the caller starts it and reports error() itself.
inline std::unique_ptr<RealLab> makeTrustedLab(LabCa &ca, const QStringList &addresses)
{
    addTrustedRoots(ca.roots());
    RealLabSetup setup;
    for (const QString &ip : addresses)
        setup.addresses << QHostAddress(ip);
    return std::make_unique<RealLab>(ca, setup);
}

inline void writeLabServerPrefs(const RealLab &lab, const QString &prefsPath)
{
    const RealLabSetup &s = lab.setup();
    PrefsStore(prefsPath).merge({{"domain", s.domain.toStdString()},
                                 {"uuid", s.uuid.toStdString()},
                                 {"path", s.path.toStdString()},
                                 {"port", lab.port()},
                                 {"subnet", "127.0.0."}});
}

} // namespace mosswick::lab
