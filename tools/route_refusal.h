#pragma once

// The commands that probe refuse to run when their addresses' route leaves
// through a tunnel-like interface (a VPN, a proxy's tun device), unless given
// --through-tunnel: delays measured through a tunnel are the tunnel's, and
// an address clean through it may be blocked on the network itself.

#include "cli_options.h"
#include "scan_cli.h"
#include "targets.h"

#include <QList>

#include <vector>

namespace mosswick::cli {

// --through-tunnel, for a command's option table.
std::vector<OptionRule> tunnelOptionRules();

// The addresses whose route is asked for: the first of each /24 seen, out of
// at most some tens of thousands looked at across the list.
QList<quint32> routeSamplesOf(const AddressList &addresses);

// What to tell when `samples` to `port` would leave through a tunnel; empty
// when they would not. A lookup the kernel refused makes a warning instead
// (*warning), since the probes may well work.
QString tunnelRefusal(const QList<quint32> &samples, quint16 port, QString *warning);

// tunnelRefusal unless --through-tunnel was given: false after telling the
// refusal on io.err (the caller exits with the usage status).
bool routeAllowsProbing(const ParsedOptions &options, const QList<quint32> &samples, quint16 port,
                        const QString &prefix, Streams io);

} // namespace mosswick::cli
