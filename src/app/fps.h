#pragma once

// Hands the frame-rate cap to the host over the "mosswick/fps" channel.

#include <QCoro/QCoroTask>
#include <QString>

namespace mosswick {

inline const QString kFpsChannel = QStringLiteral("mosswick/fps");
inline const QString kFpsSetMethod = QStringLiteral("set");

// Asks the host to cap redraws at `fps` frames per second (0: no cap).
// A missing handler or an error from the host is ignored.
QCoro::Task<> applyFpsLimit(int fps);

} // namespace mosswick
