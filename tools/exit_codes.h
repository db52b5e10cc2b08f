#pragma once

#include "streams.h"

namespace mosswick::cli {

constexpr int kExitClean = 0;         // at least one clean address (or help, parse, link)
constexpr int kExitNothingClean = 1;  // the run worked, nothing passed
constexpr int kExitUsage = 2;         // bad arguments or input; nothing was probed
constexpr int kExitNotWritten = 3;    // the -o file could not be written (an earlier one is kept);
                                      // the results still went to stdout. Wins over 0 and 1.
// Interrupted runs exit with 128 + the signal number (130, 143).

// Prints `message` and a pointer to the command's help; returns kExitUsage.
int usageError(Streams io, const QString &message, const QString &command);

} // namespace mosswick::cli
