#include "probe_arguments.h"

#include "ca_roots.h"
#include "failure_text.h"
#include "input_file.h"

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
    const VlessConfig config = *first.config;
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

namespace {

const QString kConnectTimeout = QStringLiteral("connect-timeout");

DurationOrError connectTimeout(const ParsedOptions &options, std::chrono::milliseconds fallback)
{
    using namespace std::chrono_literals;
    return boundedDuration(options, kConnectTimeout, fallback, 1ms, 600s);
}

} // namespace

NumberOrError connectTimeoutMs(const ParsedOptions &options)
{
    const DurationOrError limit = connectTimeout(options, ScanOptions{}.connectTimeout);
    return {int(limit.value.count()), limit.error};
}

std::vector<OptionRule> sweepOptionRules()
{
    return {{"connects", {}, true}, {kConnectTimeout, {}, true}};
}

QString readSweepOptions(const ParsedOptions &options, ScanOptions &scan)
{
    const NumberOrError connects = boundedNumber(options, QStringLiteral("connects"), kDefaultConnects, 0, kMostConnects);
    if (!connects.error.isEmpty())
        return connects.error;
    const DurationOrError limit = connectTimeout(options, kDefaultSweepTimeout);
    if (!limit.error.isEmpty())
        return limit.error;
    scan.connects = connects.value;
    scan.sweepTimeout = limit.value;
    if (options.has(kConnectTimeout))
        scan.connectTimeout = limit.value;
    return {};
}

AddressTest tunnelTest(const VlessConfig &config, ScanAbortPtr abort, ScanOptions options)
{
    return [target = ProbeTarget::of(config), abort, options](QString ip) {
        return testIpRealDelay(ip, target, abort, options);
    };
}

} // namespace mosswick::cli
