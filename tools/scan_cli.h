#pragma once

// Command dispatch of mosswick-scan, kept apart from main() so tests can run
// it in-process with captured streams.

#include "streams.h"

#include <QStringList>

namespace mosswick::cli {

// args excludes the program name. Returns the process exit code.
int run(const QStringList &args, Streams io);

} // namespace mosswick::cli
