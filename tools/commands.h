#pragma once

// The commands of mosswick-scan. Each takes the arguments after its name and
// returns the exit status.

#include "scan_cli.h"

namespace mosswick::cli {

int parseCommand(const QStringList &args, Streams io);
int linkCommand(const QStringList &args, Streams io);
int probeCommand(const QStringList &args, Streams io);
int scanCommand(const QStringList &args, Streams io);
int discoverCommand(const QStringList &args, Streams io);

} // namespace mosswick::cli
