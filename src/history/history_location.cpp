#include "history/history_location.h"

#include <QDir>
#include <QStandardPaths>

namespace mosswick::history {

QString defaultHistoryPath()
{
    const QString chosen = qEnvironmentVariable("MOSSWICK_HISTORY");
    if (!chosen.isEmpty())
        return chosen;
    // mosswick-scan runs under its own application name, so the window's
    // folder is named here rather than taken from AppDataLocation.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("Mosswick/history.sqlite"));
}

} // namespace mosswick::history
