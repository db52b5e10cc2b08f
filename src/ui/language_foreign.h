#pragma once

// The window's language setting, known to QML by name.

#include "app/ui_language.h"

#include <QtQml/qqmlregistration.h>

namespace mosswick {

struct UiLanguageForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::UiLanguage)
    QML_NAMED_ELEMENT(UiLanguage)
    QML_UNCREATABLE("Owned by AppController.")
};

} // namespace mosswick
