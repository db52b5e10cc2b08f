// `speed`: a download through the tunnel from each of a few named addresses,
// one after another.

#include "commands.h"

#include "cli_options.h"
#include "command_help.h"
#include "exit_codes.h"
#include "failure_text.h"
#include "interrupt_watch.h"
#include "probe_arguments.h"
#include "result_output.h"
#include "speed_test.h"
#include "targets.h"

#include "engine/ipv4_address.h"

namespace mosswick::cli {

namespace {

const QString kCommand = QStringLiteral("speed");

// The text form is the IP followed by speedText. The JSON form is one compact object with keys in
// the order written: "reason" is null for a working download and a failure token otherwise, and
// "detail" appears only when there is one.
QString resultLine(const DownloadResult &r, bool json)
{
    if (!json)
        return r.ip + u' ' + speedText(r);
    nlohmann::ordered_json object = {{"ip", r.ip.toStdString()},
                                     {"ok", r.ok},
                                     {"mb_per_s", r.mbPerSecond},
                                     {"bytes", r.bytes},
                                     {"seconds", r.seconds},
                                     {"first_byte_ms", r.firstByteMs},
                                     {"cut", r.cutByTimeLimit},
                                     {"short", r.shortBody}};
    object["reason"] = r.ok ? nlohmann::ordered_json() : nlohmann::ordered_json(failureToken(asProbeOutcome(r)).toStdString());
    if (!r.failureDetail.isEmpty())
        object["detail"] = r.failureDetail.toStdString();
    return compactJson(object);
}

} // namespace

int speedCommand(const QStringList &args, Streams io)
{
    const QString prefix = QStringLiteral("mosswick-scan speed: ");
    std::vector<OptionRule> rules = {{"ca", {}, true},
                                     {"json", {}, false},
                                     {"quiet", u'q', false},
                                     {"connect-timeout", {}, true},
                                     {"help", u'h', false}};
    for (OptionRule &rule : speedOptionRules())
        rules.push_back(std::move(rule));
    const auto parsed = parseOptions(args, rules);
    if (!parsed.options)
        return usageError(io, prefix + parsed.error, kCommand);
    const ParsedOptions &options = *parsed.options;
    if (options.has("help")) {
        io.out << commandHelp(kCommand);
        return kExitClean;
    }
    // At least TEXT plus one IP are needed, and every IP is checked as plain IPv4 before the
    // server link is loaded.
    if (options.positional.size() < 2)
        return usageError(io, prefix + "expected TEXT and at least one IP", kCommand);
    SpeedSettings settings;
    if (const QString error = readSpeedOptions(options, settings); !error.isEmpty())
        return usageError(io, prefix + error, kCommand);
    const QStringList ips = options.positional.mid(1);
    for (const QString &ip : ips)
        if (!isPlainIpv4(ip))
            return usageError(io, prefix + notAnAddress(ip), kCommand);
    const auto config = loadServer(prefix, options.positional.first(), options.value("ca"), io);
    if (!config)
        return kExitUsage;

    // The abort is shared with the downloads, so an interrupt can cut the download in progress and
    // stop the ones after it.
    const auto abort = std::make_shared<ScanAbort>();
    const InterruptWatch interrupt([&] { abort->abort(); });
    // --quiet wins. Otherwise a line redrawn in place is used when stderr is a terminal, and step
    // lines when it is not.
    const ProgressLine::Mode mode = options.has("quiet") ? ProgressLine::Mode::quiet
                                    : io.errIsTerminal   ? ProgressLine::Mode::live
                                                         : ProgressLine::Mode::steps;
    QList<DownloadResult> results = measureSpeeds(ips, *config, settings, abort, io, mode);
    if (interrupt.interrupted()) // a download cut by the stop is no measurement
        results.removeIf([](const DownloadResult &r) { return r.failure == ProbeFailure::aborted; });
    // A failed download ranks as -1, so it sinks below any speed, and stable_sort keeps input
    // order among equals: ok 5, failed, ok 12 becomes 12, 5, failed. With --sort delay or
    // stability the input order is kept.
    if (settings.sortBySpeed)
        std::stable_sort(results.begin(), results.end(), [](const DownloadResult &a, const DownloadResult &b) {
            return (a.ok ? a.mbPerSecond : -1) > (b.ok ? b.mbPerSecond : -1);
        });

    bool anyCounted = false;
    for (const DownloadResult &r : std::as_const(results)) {
        io.out << resultLine(r, options.has("json")) << "\n";
        // With no --min-speed the minimum is 0, so any working download counts.
        anyCounted = anyCounted || meetsMinSpeed(r, settings.minSpeed);
    }
    io.out.flush();
    // Results are printed before this check, so an interrupted run still shows what it measured.
    if (interrupt.interrupted())
        return interrupt.exitCode();
    if (anyCounted)
        return kExitClean;
    // When nothing counted, the reason and speedSummary's lines go to stderr and the status is
    // kExitNothingClean.
    io.err << prefix << (settings.minSpeed > 0 ? QStringLiteral("no download reached %1 MB/s:\n").arg(settings.minSpeed)
                                               : QStringLiteral("no download worked:\n"));
    for (const QString &line : speedSummary(results, *config))
        io.err << line << "\n";
    return kExitNothingClean;
}

} // namespace mosswick::cli
