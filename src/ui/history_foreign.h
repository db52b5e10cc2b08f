#pragma once

// The history page's part of the controller, known to QML by name.

#include "app/run_history.h"

#include <QtQml/qqmlregistration.h>

namespace mosswick {

struct RunHistoryForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::RunHistory)
    QML_NAMED_ELEMENT(RunHistory)
    QML_UNCREATABLE("Owned by AppController.")
};

struct RunListModelForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::RunListModel)
    QML_NAMED_ELEMENT(RunListModel)
    QML_UNCREATABLE("Owned by RunHistory.")
};

} // namespace mosswick
