#pragma once

// Arguments shared by `probe` and `scan`: TEXT, one target (an address or a
// subnet), optional --ca FILE and --json. Validation errors are printed.

#include "scan_cli.h"

#include "engine/vless_config.h"

#include <optional>

namespace mosswick::cli {

struct ProbeArguments {
    VlessConfig config; // first valid link of TEXT, path "/" when empty
    QString target;
    bool json = false;
};

enum class TargetKind { address, subnet };

// Also installs the --ca roots. None (after a message on io.err) on bad usage.
std::optional<ProbeArguments> parseProbeArguments(const QString &command, TargetKind kind, const QStringList &args,
                                                  Streams io);

} // namespace mosswick::cli
