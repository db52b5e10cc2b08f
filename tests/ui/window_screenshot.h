#pragma once

// Keeps what a window shows under $MOSSWICK_ARTIFACTS/screens, for review;
// nothing without the variable.

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QString>

namespace mosswick::testing {

inline void keepScreenshot(QQuickWindow *window, const QString &name)
{
    if (const QString dirPath = qEnvironmentVariable("MOSSWICK_ARTIFACTS"); !dirPath.isEmpty()) {
        QDir().mkpath(dirPath + QStringLiteral("/screens"));
        window->grabWindow().save(dirPath + QStringLiteral("/screens/") + name + QStringLiteral(".png"));
    }
}

} // namespace mosswick::testing
