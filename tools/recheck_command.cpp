// `recheck`: the server's known-good addresses (clean in one of its last
// scans) tested again in one pass, ranked and recorded like a scan.

#include "commands.h"

namespace mosswick::cli {

int recheckCommand(const QStringList &args, Streams io)
{
    return runScan(args, io, true);
}

} // namespace mosswick::cli
