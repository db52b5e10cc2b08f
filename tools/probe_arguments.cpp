#include "probe_arguments.h"

#include "ca_roots.h"
#include "failure_text.h"

#include "engine/scan_engine.h"
#include "engine/vless_parser.h"

namespace mosswick::cli {

std::optional<VlessConfig> loadServer(const QString &prefix, const QString &text, const QString &caFile, Streams io)
{
    QString error;
    const std::optional<QString> read = readText(text, &error);
    if (!read) {
        io.err << prefix << error << "\n";
        return std::nullopt;
    }
    const FirstParse first = parseFirst(*read);
    if (!first.config) {
        io.err << prefix << "no valid vless:// link found in TEXT\n";
        return std::nullopt;
    }
    VlessConfig config = *first.config;
    if (config.path.isEmpty())
        config.path = QStringLiteral("/");
    if (!caFile.isEmpty()) {
        const QString error = addCaFile(caFile);
        if (!error.isEmpty()) {
            io.err << prefix << error << "\n";
            return std::nullopt;
        }
    }
    ScanEngine::instance(); // its thread reads the roots while the rest is set up
    const QString unsupported = unsupportedLinkReason(config);
    if (!unsupported.isEmpty())
        io.err << prefix << "warning: " << unsupported << "\n";
    return config;
}

NumberOrError connectTimeoutMs(const ParsedOptions &options)
{
    constexpr int kMostMs = 600000;
    const int engineBound = int(ScanOptions{}.connectTimeout.count());
    return boundedNumber(options, QStringLiteral("connect-timeout"), engineBound, 1, kMostMs);
}

AddressTest tunnelTest(const VlessConfig &config, ScanAbortPtr abort, ScanOptions options)
{
    return [target = ProbeTarget::of(config), abort, options](QString ip) {
        return testIpRealDelay(ip, target, abort, options);
    };
}

} // namespace mosswick::cli
