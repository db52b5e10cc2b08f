#pragma once

// The results file writer, created by the view that offers "Save results…".

#include "app/results_saver.h"

#include <QtQml/qqmlregistration.h>

namespace mosswick {

struct ResultsSaverForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::ResultsSaver)
    QML_NAMED_ELEMENT(ResultsSaver)
};

} // namespace mosswick
