#include "probe_commands.h"

namespace mosswick::cli {

// Placeholder until the probing engine lands.
int probeCommand(const QStringList &, Streams io)
{
    io.err << "mosswick-scan probe: not available yet\n";
    return 2;
}

int scanCommand(const QStringList &, Streams io)
{
    io.err << "mosswick-scan scan: not available yet\n";
    return 2;
}

} // namespace mosswick::cli
