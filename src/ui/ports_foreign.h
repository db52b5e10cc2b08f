#pragma once

// The ports setting by name for QML: the settings page takes it typed.

#include "app/port_setting.h"

#include <QtQml/qqmlregistration.h>

namespace mosswick {

struct PortSettingForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::PortSetting)
    QML_NAMED_ELEMENT(PortSetting)
    QML_UNCREATABLE("Owned by AppController.")
};

} // namespace mosswick
