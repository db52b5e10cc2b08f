#pragma once

// Every file the commands read (--from, --ca, TEXT "-"), with a bound: a
// wrong name such as /dev/zero or a log of gigabytes must end in a clear
// usage error, not in an allocation failure.

#include <QByteArray>
#include <QString>

#include <optional>

namespace mosswick::cli {

// 16 MiB: a million target lines, or a CA bundle eighty times the size of
// the system's, read in well under a second.
inline constexpr qint64 kMostInputBytes = qint64(16) << 20;

// How messages name a path: "-" is standard input.
QString shownPath(const QString &path);

// The bytes of `path` ("-" reads standard input) up to `limit`. None when it
// cannot be read or holds more; `error` then says which, naming the path.
std::optional<QByteArray> readInput(const QString &path, QString *error, qint64 limit = kMostInputBytes);

// TEXT arguments: "-" reads standard input (at most kMostInputBytes). None
// when it cannot be read; `error` then says why.
std::optional<QString> readText(const QString &arg, QString *error);
// The same, reading anything unreadable as empty text.
QString readText(const QString &arg);

} // namespace mosswick::cli
