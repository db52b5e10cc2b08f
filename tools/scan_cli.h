#pragma once

// Command dispatch of mosswick-scan, kept apart from main() so tests can run
// it in-process with captured streams.

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

namespace mosswick::cli {

struct Streams {
    QTextStream &out;
    QTextStream &err;
    bool errIsTerminal = false; // progress is redrawn in place only on a terminal
    std::function<int()> errColumns; // the terminal's width now; empty or 0: unknown
};

// args excludes the program name. Returns the process exit code.
int run(const QStringList &args, Streams io);

// TEXT arguments: "-" reads standard input (at most kMostInputBytes). None
// when it cannot be read; `error` then says why.
std::optional<QString> readText(const QString &arg, QString *error);
// The same, reading anything unreadable as empty text.
QString readText(const QString &arg);

} // namespace mosswick::cli
