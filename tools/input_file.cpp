#include "input_file.h"

#include "user_text.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace mosswick::cli {

QString shownPath(const QString &path)
{
    return path == u"-" ? QStringLiteral("standard input") : quoted(path);
}

std::optional<QByteArray> readInput(const QString &path, QString *error, qint64 limit)
{
    QFile file;
    if (path == u"-") {
        if (!file.open(stdin, QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read standard input");
            return std::nullopt;
        }
    } else {
        if (QFileInfo(path).isDir()) {
            *error = quoted(path) + QStringLiteral(" is a directory");
            return std::nullopt;
        }
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read ") + quoted(path) + QStringLiteral(": ") + file.errorString();
            return std::nullopt;
        }
    }
    // One byte past the limit tells a file that is too large from one that
    // fills it exactly; a device that never ends stops there too.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        *error = shownPath(path) + QStringLiteral(" holds more than ") + QString::number(limit >> 20)
                 + QStringLiteral(" MiB: not a file this command reads");
        return std::nullopt;
    }
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read ") + shownPath(path) + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> readText(const QString &arg, QString *error)
{
    if (arg != QStringLiteral("-"))
        return arg;
    const std::optional<QByteArray> bytes = readInput(arg, error);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

QString readText(const QString &arg)
{
    QString error;
    return readText(arg, &error).value_or(QString());
}

} // namespace mosswick::cli
