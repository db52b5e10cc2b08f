#pragma once

#include <QDateTime>
#include <QString>

namespace mosswick::history {

// How long ago `then` was, as people say it: "just now", "5 min ago",
// "2 h ago", "3 d ago" (whole units, rounded down).
QString ageText(const QDateTime &then, const QDateTime &now);

} // namespace mosswick::history
