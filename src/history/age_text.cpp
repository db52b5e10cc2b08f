#include "history/age_text.h"

#include <QCoreApplication>

namespace mosswick::history {

QString ageText(const QDateTime &then, const QDateTime &now)
{
    // Counts are worked out before the translate calls: lupdate 6.4 hangs on
    // a division inside one.
    const int minutes = int(then.secsTo(now) / 60);
    const int hours = minutes / 60;
    const int days = minutes / (24 * 60);
    if (minutes < 1)
        return QCoreApplication::translate("ageText", "just now");
    if (minutes < 60)
        return QCoreApplication::translate("ageText", "%n min ago", nullptr, minutes);
    if (minutes < 48 * 60)
        return QCoreApplication::translate("ageText", "%n h ago", nullptr, hours);
    return QCoreApplication::translate("ageText", "%n d ago", nullptr, days);
}

} // namespace mosswick::history
