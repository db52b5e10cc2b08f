#pragma once

// Exposes the process-wide effect switches to QML as the singleton `Effects`
// (Effects.richShadows, Effects.liteRows). The object itself stays owned by C++.

#include "app/effect_switches.h"

#include <QJSEngine>
#include <QtQml/qqmlregistration.h>

namespace mosswick {

struct EffectsForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::EffectSwitches)
    QML_NAMED_ELEMENT(Effects)
    QML_SINGLETON

public:
    static EffectSwitches *create(QQmlEngine *, QJSEngine *)
    {
        EffectSwitches *switches = EffectSwitches::instance();
        QJSEngine::setObjectOwnership(switches, QJSEngine::CppOwnership);
        return switches;
    }
};

} // namespace mosswick
