#pragma once

// Command dispatch of mosswick-scan, kept apart from main() so tests can run
// it in-process with captured streams.

#include <QStringList>
#include <QTextStream>

namespace mosswick::cli {

struct Streams {
    QTextStream &out;
    QTextStream &err;
    bool errIsTerminal = false; // progress is redrawn in place only on a terminal
};

// args excludes the program name. Returns the process exit code.
int run(const QStringList &args, Streams io);

// TEXT arguments: "-" reads standard input.
QString readText(const QString &arg);

} // namespace mosswick::cli
