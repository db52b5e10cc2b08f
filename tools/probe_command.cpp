// `probe`: the three-probe test of a few named addresses.

#include "commands.h"

#include "cli_options.h"
#include "command_help.h"
#include "exit_codes.h"
#include "failure_text.h"
#include "interrupt_watch.h"
#include "probe_arguments.h"
#include "result_output.h"
#include "targets.h"

#include "engine/ipv4_address.h"
#include "engine/scan_engine.h"

#include <QCoro/QCoroTask>
#include <QHash>

#include <atomic>

namespace mosswick::cli {

namespace {

QString resultLine(const ScanResult &r, bool json, bool verbose)
{
    if (json) {
        nlohmann::ordered_json object = {{"ip", r.ip.toStdString()}, {"ok", r.ok}, {"delay_ms", r.delayMs}};
        object["reason"] = r.ok ? nlohmann::ordered_json() : nlohmann::ordered_json(failureToken(r).toStdString());
        if (!r.failureDetail.isEmpty())
            object["detail"] = r.failureDetail.toStdString();
        addDeprecatedKeys(object);
        return compactJson(object);
    }
    if (r.ok)
        return r.ip + QStringLiteral(" ok ") + QString::number(r.delayMs) + QStringLiteral("ms");
    return verbose ? r.ip + QStringLiteral(" fail: ") + failureLabel(r) : r.ip + QStringLiteral(" fail");
}

} // namespace

int probeCommand(const QStringList &args, Streams io)
{
    const QString prefix = QStringLiteral("mosswick-scan probe: ");
    const auto parsed = parseOptions(args, {{"ca", {}, true},
                                            {"json", {}, false},
                                            {"verbose", u'v', false},
                                            {"connect-timeout", {}, true},
                                            {"help", u'h', false}});
    if (!parsed.options)
        return usageError(io, prefix + parsed.error, QStringLiteral("probe"));
    const ParsedOptions &options = *parsed.options;
    if (options.has("help")) {
        io.out << commandHelp(QStringLiteral("probe"));
        return kExitClean;
    }
    if (options.positional.size() < 2)
        return usageError(io, prefix + "expected TEXT and at least one IP", QStringLiteral("probe"));
    const NumberOrError connectTimeout = connectTimeoutMs(options);
    if (!connectTimeout.error.isEmpty())
        return usageError(io, prefix + connectTimeout.error, QStringLiteral("probe"));
    const QStringList ips = options.positional.mid(1);
    for (const QString &ip : ips)
        if (!isPlainIpv4(ip))
            return usageError(io, prefix + notAnAddress(ip), QStringLiteral("probe"));
    const auto config = loadServer(prefix, options.positional.first(), options.value("ca"), io);
    if (!config)
        return kExitUsage;

    ScanOptions scanOptions;
    scanOptions.connectTimeout = std::chrono::milliseconds(connectTimeout.value);
    const auto abort = std::make_shared<ScanAbort>();
    std::atomic<bool> stop = false; // asked on the engine thread too
    const InterruptWatch interrupt([&] {
        stop = true;
        abort->abort();
    });
    QHash<QString, ScanResult> results;
    QCoro::waitFor(testInOrderOnEngine(AddressSequence::of(ips), kDefaultWorkers, tunnelTest(*config, abort, scanOptions),
                                       [&] { return stop.load(); },
                                       [&](qsizetype, const ScanResult &r) { results.insert(r.ip, r); }));

    QList<ScanResult> failed;
    bool anyClean = false;
    for (const QString &ip : ips) {
        if (!results.contains(ip))
            continue; // stopped before its test finished
        const ScanResult &r = results[ip];
        io.out << resultLine(r, options.has("json"), options.has("verbose")) << "\n";
        anyClean = anyClean || r.ok;
        if (!r.ok)
            failed << r;
    }
    if (interrupt.interrupted())
        return interrupt.exitCode();
    if (anyClean)
        return kExitClean;
    io.err << prefix << "not clean:\n";
    for (const QString &line : failureTally(failed, *config))
        io.err << line << "\n";
    return kExitNothingClean;
}

} // namespace mosswick::cli
