#pragma once

#include "scan_cli.h"

namespace mosswick::cli {

int probeCommand(const QStringList &args, Streams io);
int scanCommand(const QStringList &args, Streams io);

} // namespace mosswick::cli
