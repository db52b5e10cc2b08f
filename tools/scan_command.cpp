// `scan`: every address of the targets through the real tunnel, the clean ones
// ranked by delay, optionally re-tested for median, jitter and loss.

#include "cli_options.h"
#include "command_help.h"
#include "commands.h"
#include "exit_codes.h"
#include "failure_text.h"
#include "interrupt_watch.h"
#include "probe_arguments.h"
#include "progress_line.h"
#include "result_output.h"
#include "speed_test.h"
#include "targets.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <atomic>

namespace mosswick::cli {

namespace {

const QString kCommand = QStringLiteral("scan");
const QString kPrefix = QStringLiteral("mosswick-scan scan: ");
constexpr int kDefaultWorkers = 12;
constexpr int kMostWorkers = 64;
constexpr int kRetestWorkers = 8;
constexpr int kMostRounds = 100;
constexpr int kMostMs = 600000;
constexpr int kMostSpeedTests = 1000;

struct ScanSettings {
    VlessConfig config;
    QStringList addresses;
    bool json = false;
    bool links = false;
    bool quiet = false;
    int workers = kDefaultWorkers;
    int rounds = 0;
    int top = 0;      // 0: all
    int maxDelay = 0; // 0: no limit
    int connectTimeoutMs = 0;
    QString outputPath;
    FileFormat format = FileFormat::text;
    SpeedSettings speed;
};

// Reads and checks everything before anything is probed. None after a message
// (exitCode then holds the status: usage error, or 0 for --help).
std::optional<ScanSettings> readSettings(const QStringList &args, Streams io, int *exitCode)
{
    *exitCode = kExitUsage;
    std::vector<OptionRule> rules = {{"ca", {}, true},
                                     {"json", {}, false},
                                     {"links", {}, false},
                                     {"output", u'o', true},
                                     {"format", {}, true},
                                     {"top", {}, true},
                                     {"max-delay", {}, true},
                                     {"rounds", {}, true},
                                     {"from", {}, true},
                                     {"quiet", u'q', false},
                                     {"workers", {}, true},
                                     {"connect-timeout", {}, true},
                                     {"speed", {}, true},
                                     {"help", u'h', false}};
    for (OptionRule &rule : speedOptionRules())
        rules.push_back(std::move(rule));
    const auto parsed = parseOptions(args, rules);
    const auto fail = [&](const QString &message) {
        usageError(io, kPrefix + message, kCommand);
        return std::nullopt;
    };
    if (!parsed.options)
        return fail(parsed.error);
    const ParsedOptions &options = *parsed.options;
    if (options.has("help")) {
        io.out << commandHelp(kCommand);
        *exitCode = kExitClean;
        return std::nullopt;
    }

    ScanSettings s;
    s.json = options.has("json");
    s.links = options.has("links");
    s.quiet = options.has("quiet");
    if (s.json && s.links)
        return fail(QStringLiteral("--json and --links cannot be combined"));
    struct Bounded {
        const char *name;
        int *target;
        int fallback, min, max;
    };
    for (const Bounded &b : {Bounded{"workers", &s.workers, kDefaultWorkers, 1, kMostWorkers},
                             Bounded{"rounds", &s.rounds, 0, 0, kMostRounds},
                             Bounded{"top", &s.top, 0, 1, 1000000},
                             Bounded{"max-delay", &s.maxDelay, 0, 1, kMostMs}}) {
        const NumberOrError n = boundedNumber(options, QString::fromLatin1(b.name), b.fallback, b.min, b.max);
        if (!n.error.isEmpty())
            return fail(n.error);
        *b.target = n.value;
    }
    const NumberOrError connectTimeout = connectTimeoutMs(options);
    if (!connectTimeout.error.isEmpty())
        return fail(connectTimeout.error);
    s.connectTimeoutMs = connectTimeout.value;
    const NumberOrError speedCount = boundedNumber(options, QStringLiteral("speed"), 0, 1, kMostSpeedTests);
    if (!speedCount.error.isEmpty())
        return fail(speedCount.error);
    s.speed.count = speedCount.value;
    if (const QString error = readSpeedOptions(options, s.speed); !error.isEmpty())
        return fail(error);
    if (s.speed.count == 0 && (s.speed.sortBySpeed || s.speed.minSpeed > 0))
        return fail(QStringLiteral("--sort speed and --min-speed need --speed N"));
    s.outputPath = options.value("output");
    if (options.has("format")) {
        if (s.outputPath.isEmpty())
            return fail(QStringLiteral("--format shapes the results file: give -o FILE too"));
        const auto format = fileFormatNamed(options.value("format"));
        if (!format)
            return fail(QStringLiteral("--format is csv, json or text, not '%1'").arg(options.value("format")));
        s.format = *format;
    } else {
        s.format = fileFormatFor(s.outputPath);
    }

    if (options.positional.isEmpty())
        return fail(QStringLiteral("expected TEXT and at least one TARGET (or --from FILE)"));
    QStringList targets = options.positional.mid(1);
    for (const QString &path : options.values("from")) {
        QString error;
        const auto fromFile = readTargetFile(path, &error);
        if (!fromFile)
            return fail("--from: " + error);
        targets << *fromFile;
    }
    if (targets.isEmpty())
        return fail(QStringLiteral("expected at least one TARGET (or --from FILE with targets)"));
    TargetsOrError expanded = expandTargets(targets);
    if (!expanded.error.isEmpty())
        return fail(expanded.error);
    s.addresses = std::move(expanded.addresses);

    const auto config = loadServer(kPrefix, options.positional.first(), options.value("ca"), io);
    if (!config)
        return std::nullopt;
    s.config = *config;
    return s;
}

ProgressLine::Mode progressMode(const ScanSettings &s, Streams io)
{
    if (s.quiet)
        return ProgressLine::Mode::quiet;
    return io.errIsTerminal ? ProgressLine::Mode::live : ProgressLine::Mode::steps;
}

// Ranked by delay; equal delays keep their order (finishing order, or the
// rank before a re-test).
void rankByDelay(QList<RankedAddress> &ranked)
{
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const RankedAddress &a, const RankedAddress &b) { return a.delayMs < b.delayMs; });
}

// Tests the clean addresses `rounds` more times, eight at a time, then ranks
// them by the median of all their tests.
void retest(QList<RankedAddress> &ranked, const ScanSettings &s, const AddressTest &test,
            const std::function<bool()> &stop, Streams io)
{
    QHash<QString, QList<std::optional<int>>> delays;
    QStringList ips;
    for (const RankedAddress &a : std::as_const(ranked)) {
        ips << a.ip;
        delays[a.ip] << a.delayMs;
    }
    for (int round = 1; round <= s.rounds && !stop(); ++round) {
        ProgressLine progress(io.err, progressMode(s, io), QStringLiteral("round %1/%2: tested").arg(round).arg(s.rounds));
        int done = 0;
        int clean = 0;
        QCoro::waitFor(testInOrderOnEngine(ips, kRetestWorkers, test, stop, [&](const ScanResult &r) {
            delays[r.ip] << (r.ok ? std::optional<int>(r.delayMs) : std::nullopt);
            clean += r.ok ? 1 : 0;
            progress.update(++done, int(ips.size()), clean);
        }));
    }
    for (RankedAddress &a : ranked) {
        a.stability = summarise(delays[a.ip]);
        a.delayMs = a.stability.medianMs;
    }
    rankByDelay(ranked);
}

// The best `count` addresses (within --max-delay) get a download each, one
// after another.
void measureBest(QList<RankedAddress> &ranked, const ScanSettings &s, ScanAbortPtr abort, Streams io)
{
    QStringList best;
    for (const RankedAddress &a : std::as_const(ranked))
        if (best.size() < s.speed.count && (s.maxDelay == 0 || a.delayMs <= s.maxDelay))
            best << a.ip;
    QHash<QString, DownloadResult> speeds;
    for (const DownloadResult &d : measureSpeeds(best, s.config, s.speed, abort, io, progressMode(s, io)))
        speeds.insert(d.ip, d);
    for (RankedAddress &a : ranked)
        if (speeds.contains(a.ip))
            a.speed = speeds.value(a.ip);
}

QList<RankedAddress> filtered(QList<RankedAddress> ranked, const ScanSettings &s)
{
    if (s.maxDelay > 0)
        ranked.removeIf([&](const RankedAddress &a) { return a.delayMs > s.maxDelay; });
    if (s.speed.minSpeed > 0)
        ranked.removeIf([&](const RankedAddress &a) { return !a.speed || !meetsMinSpeed(*a.speed, s.speed.minSpeed); });
    // Fastest download first; failed and unmeasured ones after, by delay.
    if (s.speed.sortBySpeed)
        std::stable_sort(ranked.begin(), ranked.end(), [](const RankedAddress &a, const RankedAddress &b) {
            const double x = a.speed && a.speed->ok ? a.speed->mbPerSecond : -1;
            const double y = b.speed && b.speed->ok ? b.speed->mbPerSecond : -1;
            return x > y;
        });
    if (s.top > 0 && ranked.size() > s.top)
        ranked.resize(s.top);
    return ranked;
}

void printRanked(const QList<RankedAddress> &listed, const ScanSettings &s, Streams io)
{
    const bool withStability = s.rounds > 0;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const RankedAddress &a = listed[i];
        if (s.links)
            io.out << linkLine(s.config, a, int(i + 1)) << "\n";
        else if (s.json)
            io.out << jsonLine(a, withStability) << "\n";
        else
            io.out << textLine(a, withStability) << "\n";
    }
    io.out.flush();
}

QString seconds(const QElapsedTimer &clock)
{
    return QString::number(clock.elapsed() / 1000.0, 'f', 1);
}

} // namespace

int scanCommand(const QStringList &args, Streams io)
{
    int exitCode = kExitUsage;
    const std::optional<ScanSettings> settings = readSettings(args, io, &exitCode);
    if (!settings)
        return exitCode;
    const ScanSettings &s = *settings;

    // Opened before the scan, so a path that cannot be written is known at
    // once; the file is replaced only when the results are complete or stopped.
    QSaveFile output(s.outputPath);
    if (!s.outputPath.isEmpty() && !output.open(QIODevice::WriteOnly))
        return usageError(io, kPrefix + QStringLiteral("cannot write '%1': %2").arg(s.outputPath, output.errorString()),
                          kCommand);

    // Stops as the app does: no new address is taken, and the tests in flight
    // lose their sockets at once.
    const auto abort = std::make_shared<ScanAbort>();
    std::atomic<bool> stopping = false; // asked on the engine thread too
    const InterruptWatch interrupt([&] {
        stopping = true;
        abort->abort();
    });
    const std::function<bool()> stop = [&] { return stopping.load(); };
    ScanOptions options;
    options.workers = s.workers;
    options.connectTimeout = std::chrono::milliseconds(s.connectTimeoutMs);
    const AddressTest test = tunnelTest(s.config, abort, options);

    QElapsedTimer clock;
    clock.start();
    const int total = int(s.addresses.size());
    QList<RankedAddress> ranked;
    QList<ScanResult> failed;
    int finished = 0;
    {
        ProgressLine progress(io.err, progressMode(s, io), QStringLiteral("probed"));
        QCoro::waitFor(testInOrderOnEngine(s.addresses, s.workers, test, stop, [&](const ScanResult &r) {
            if (r.ok)
                ranked << RankedAddress{r.ip, r.delayMs, summarise({r.delayMs})};
            else
                failed << r;
            progress.update(++finished, total, int(ranked.size()));
        }));
    }
    rankByDelay(ranked);
    const int clean = int(ranked.size());
    if (s.rounds > 0 && clean > 0 && !stop())
        retest(ranked, s, test, stop, io);
    if (s.speed.count > 0 && clean > 0 && !stop())
        measureBest(ranked, s, abort, io);

    const QList<RankedAddress> listed = filtered(ranked, s);
    printRanked(listed, s, io);
    if (output.isOpen()) {
        output.write(fileContents(listed, s.format, s.rounds > 0));
        if (!output.commit())
            io.err << kPrefix << "cannot write '" << s.outputPath << "': " << output.errorString() << "\n";
    }

    if (interrupt.interrupted()) {
        io.err << QStringLiteral("interrupted: %1 clean of %2 probed (%3 named) in %4 s\n")
                      .arg(clean)
                      .arg(finished)
                      .arg(total)
                      .arg(seconds(clock));
        return interrupt.exitCode();
    }
    if (!s.quiet)
        io.err << QStringLiteral("%1 clean of %2 in %3 s\n").arg(clean).arg(total).arg(seconds(clock));
    if (!listed.isEmpty())
        return kExitClean;
    if (clean > 0) {
        io.err << kPrefix
               << QStringLiteral("%1 clean, but none within the limits (fastest %2ms)\n").arg(clean).arg(ranked.first().delayMs);
        QList<DownloadResult> speeds;
        for (const RankedAddress &a : std::as_const(ranked))
            if (a.speed)
                speeds << *a.speed;
        for (const QString &line : speedSummary(speeds, s.config))
            io.err << line << "\n";
        return kExitNothingClean;
    }
    io.err << kPrefix << QStringLiteral("no clean address among %1. What the probes saw:\n").arg(total);
    for (const QString &line : failureTally(failed, s.config))
        io.err << line << "\n";
    return kExitNothingClean;
}

} // namespace mosswick::cli
