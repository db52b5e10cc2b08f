#pragma once

// The commands of mosswick-scan. Each takes the arguments after its name and
// returns the exit status.

#include "streams.h"

namespace mosswick::cli {

int parseCommand(const QStringList &args, Streams io);
int linkCommand(const QStringList &args, Streams io);
int probeCommand(const QStringList &args, Streams io);
int scanCommand(const QStringList &args, Streams io);
int discoverCommand(const QStringList &args, Streams io);
int speedCommand(const QStringList &args, Streams io);
int recheckCommand(const QStringList &args, Streams io);
int historyCommand(const QStringList &args, Streams io);
int serveCommand(const QStringList &args, Streams io);

// `scan`, or with `recheck` set, the re-test of the known-good addresses.
int runScan(const QStringList &args, Streams io, bool recheck);

} // namespace mosswick::cli
