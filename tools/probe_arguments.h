#pragma once

// What `probe` and `scan` share: the server taken from TEXT, the --ca roots,
// and the test each address gets.

#include "cli_options.h"
#include "streams.h"

#include "engine/probe_pool.h"
#include "engine/vless_config.h"
#include "engine/vless_scanner.h"

#include <optional>

namespace mosswick::cli {

// The first valid link of TEXT ("-" reads stdin), path "/" when empty, after
// installing the --ca roots (when caFile is not empty). None after a message
// on io.err that starts with `prefix`.
std::optional<VlessConfig> loadServer(const QString &prefix, const QString &text, const QString &caFile, Streams io);

// --connect-timeout DURATION in milliseconds, or the engine's own bound for
// a test's connect when not given.
NumberOrError connectTimeoutMs(const ParsedOptions &options);

// The options of the commands that sweep before they test: --connects N and
// --connect-timeout DURATION.
std::vector<OptionRule> sweepOptionRules();

// Reads them into `scan`: the sweep's connects in flight (0: no sweep) and
// its limit; a --connect-timeout given also limits each test's own connect.
// An error message naming the option, or empty.
QString readSweepOptions(const ParsedOptions &options, ScanOptions &scan);

// The engine's three-probe test of one address against `config`.
AddressTest tunnelTest(const VlessConfig &config, ScanAbortPtr abort, ScanOptions options);

} // namespace mosswick::cli
