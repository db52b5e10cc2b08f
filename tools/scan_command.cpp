// `scan`: every address of the targets through the real tunnel, the clean ones
// ranked by delay, optionally re-tested for median, jitter and loss.

#include "cli_options.h"
#include "command_help.h"
#include "commands.h"
#include "exit_codes.h"
#include "failure_text.h"
#include "interrupt_watch.h"
#include "port_list.h"
#include "probe_arguments.h"
#include "progress_line.h"
#include "result_output.h"
#include "results_file.h"
#include "route_refusal.h"
#include "speed_test.h"
#include "scan_history.h"
#include "targets.h"
#include "user_text.h"

#include "engine/port_passes.h"
#include "engine/scan_engine.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <sched.h>

namespace mosswick::cli {

namespace {

// `scan` and `recheck` differ only in their name and where their targets come from.
struct Variant {
    QString command;
    bool recheck = false;
    QString prefix() const { return QStringLiteral("mosswick-scan %1: ").arg(command); }
};
constexpr int kMostRounds = 100;
constexpr int kMostMs = 600000;
constexpr int kMostSpeedTests = 1000;

struct ScanSettings {
    VlessConfig config;
    AddressList addresses;
    bool json = false;
    bool links = false;
    bool quiet = false;
    int workers = kDefaultWorkers;
    int rounds = 0;
    int top = 0;      // 0: all; the screen only, the file gets every result
    int maxDelay = 0; // 0: no limit
    int minDelay = 0; // 0: no limit
    int maxLoss = 100;
    ScanOptions probing; // the sweep's options and a test's connect limit
    QString outputPath;
    FileFormat format = FileFormat::text;
    SpeedSettings speed;
    QStringList ranges; // the targets as named, for the history
    QList<int> ports;   // --ports; empty: the link's own
    std::shared_ptr<ScanHistory> history;
};

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, QThread::idealThreadCount());
}

// The most workers whose delays stay true. Every probe's TLS handshake and
// stopwatch run on the one engine thread, which shares the machine's cores
// with everything else; past a few workers per core the handshakes wait for
// each other and the wait is measured as delay (64 workers turned 1-5 ms into
// 47 ms and more on a small machine). Six per core keeps the default of
// twelve on two cores, the machine the scan benchmark checks delays on.
int honestWorkers()
{
    return std::max(kDefaultWorkers, 6 * usableCores());
}

// Reads and checks everything before anything is probed. None after a message
// (exitCode then holds the status: usage error, or 0 for --help).
std::optional<ScanSettings> readSettings(const QStringList &args, Streams io, int *exitCode, const Variant &v)
{
    *exitCode = kExitUsage;
    std::vector<OptionRule> more = historyRules();
    for (OptionRule &rule : speedOptionRules())
        more.push_back(std::move(rule));
    for (OptionRule &rule : sweepOptionRules())
        more.push_back(std::move(rule));
    more.push_back(tunnelOptionRules().front());
    const auto parsed = parseOptions(args, {{"ca", {}, true},
                                            {"json", {}, false},
                                            {"links", {}, false},
                                            {"output", u'o', true},
                                            {"format", {}, true},
                                            {"top", {}, true},
                                            {"max-delay", {}, true},
                                            {"min-delay", {}, true},
                                            {"max-loss", {}, true},
                                            {"rounds", {}, true},
                                            {"from", {}, true},
                                            {"quiet", u'q', false},
                                            {"workers", {}, true},
                                            {"speed", {}, true},
                                            {"ports", {}, true},
                                            {"help", u'h', false}},
                                     more);
    const auto fail = [&](const QString &message) {
        usageError(io, v.prefix() + message, v.command);
        return std::nullopt;
    };
    if (!parsed.options)
        return fail(parsed.error);
    const ParsedOptions &options = *parsed.options;
    if (options.has("help")) {
        io.out << commandHelp(v.command);
        *exitCode = kExitClean;
        return std::nullopt;
    }

    ScanSettings s;
    HistorySettings history;
    if (const QString error = readHistorySettings(options, &history); !error.isEmpty())
        return fail(error);
    history.fromHistory = history.fromHistory || v.recheck;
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
                             Bounded{"max-delay", &s.maxDelay, 0, 1, kMostMs},
                             Bounded{"min-delay", &s.minDelay, 0, 1, kMostMs},
                             Bounded{"max-loss", &s.maxLoss, 100, 0, 100}}) {
        const NumberOrError n = boundedNumber(options, QString::fromLatin1(b.name), b.fallback, b.min, b.max);
        if (!n.error.isEmpty())
            return fail(n.error);
        *b.target = n.value;
    }
    if (s.maxDelay > 0 && s.minDelay > s.maxDelay)
        return fail(QStringLiteral("--min-delay is above --max-delay: no address could pass"));
    if (options.has("max-loss") && s.rounds == 0)
        return fail(QStringLiteral("--max-loss needs --rounds N: loss comes from the repeated tests"));
    if (const QString error = readSweepOptions(options, s.probing); !error.isEmpty())
        return fail(error);
    const NumberOrError speedCount = boundedNumber(options, QStringLiteral("speed"), 0, 1, kMostSpeedTests);
    if (!speedCount.error.isEmpty())
        return fail(speedCount.error);
    s.speed.count = speedCount.value;
    if (const QString error = readSpeedOptions(options, s.speed); !error.isEmpty())
        return fail(error);
    if (options.has("ports")) {
        PortsOrError ports = parsePortList(options.value("ports"));
        if (!ports.error.isEmpty())
            return fail(ports.error);
        s.ports = std::move(ports.ports);
    }
    if (s.speed.sortByStability && s.rounds == 0)
        return fail(QStringLiteral("--sort stability needs --rounds N: loss and jitter come from the repeated tests"));
    if (s.speed.count == 0 && (s.speed.sortBySpeed || s.speed.minSpeed > 0))
        return fail(QStringLiteral("--sort speed and --min-speed need --speed N"));
    s.outputPath = options.value("output");
    if (options.has("format")) {
        if (s.outputPath.isEmpty())
            return fail(QStringLiteral("--format shapes the results file: give -o FILE too"));
        const auto format = fileFormatNamed(options.value("format"));
        if (!format)
            return fail(QStringLiteral("--format is csv, json or text, not ") + quoted(options.value("format")));
        s.format = *format;
    } else {
        s.format = fileFormatFor(s.outputPath);
    }

    if (options.positional.isEmpty())
        return fail(v.recheck ? QStringLiteral("expected TEXT")
                              : QStringLiteral("expected TEXT and at least one TARGET (or --from FILE)"));
    if (v.recheck && (options.positional.size() > 1 || options.has("from")))
        return fail(QStringLiteral("takes no targets: it re-tests the known-good ones (scan --from-history adds others)"));
    QList<Target> targets;
    for (const QString &text : options.positional.mid(1))
        targets << Target{text, {}};
    const QStringList fromFiles = options.values("from");
    if (fromFiles.count(QStringLiteral("-")) + (options.positional.first() == u"-" ? 1 : 0) > 1)
        return fail(QStringLiteral("standard input (\"-\") can feed only one of TEXT and --from"));
    for (const QString &path : fromFiles) {
        QString error;
        const auto fromFile = readTargets(path, &error);
        if (!fromFile)
            return fail("--from: " + error);
        targets << *fromFile;
    }
    if (targets.isEmpty() && !history.fromHistory)
        return fail(QStringLiteral("expected at least one TARGET (or --from FILE with targets)"));
    AddressesOrError expanded = expandAddresses(targets);
    if (!expanded.error.isEmpty())
        return fail(expanded.error);
    s.addresses = std::move(expanded.addresses);

    const auto config = loadServer(v.prefix(), options.positional.first(), options.value("ca"), io);
    if (!config)
        return std::nullopt;
    s.config = *config;

    for (const Target &target : std::as_const(targets))
        s.ranges << target.text;
    s.history = std::make_shared<ScanHistory>(history, s.config, v.prefix());
    if (history.fromHistory) {
        const QStringList good = s.history->knownGood(io, s.ports);
        if (good.isEmpty() && s.addresses.size() == 0) {
            io.err << v.prefix() << "no known-good address for this server in the history yet: scan a range first\n";
            *exitCode = kExitNothingClean;
            return std::nullopt;
        }
        for (const QString &ip : good)
            targets << Target{ip, QStringLiteral("history")};
        s.addresses = expandAddresses(targets).addresses; // each address once, named ones first
        s.ranges << QStringLiteral("history");
    }
    const int honest = honestWorkers();
    if (s.workers > honest) {
        const int cores = usableCores();
        io.err << v.prefix() << "note: " << s.workers << " workers on " << cores << (cores == 1 ? " core" : " cores")
               << ": the delays will read higher than they are; at most " << honest << " keep them true here\n";
    }
    if (!routeAllowsProbing(options, routeSamplesOf(s.addresses), quint16(portsOr(s.ports, s.config.port).first()),
                            v.prefix(), io))
        return std::nullopt;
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

// The port a row was clean on.
int portOf(const RankedAddress &a, const ScanSettings &s)
{
    return a.port != 0 ? a.port : s.config.port;
}

QString rowKey(const QString &ip, int port)
{
    return ip + u':' + QString::number(port);
}

// The rows' addresses by port, the ports in the order of their first row.
QList<PortPass> passesOfRows(const QList<RankedAddress> &rows, const ScanSettings &s)
{
    QList<int> ports;
    QHash<int, QStringList> ips;
    for (const RankedAddress &a : rows) {
        const int port = portOf(a, s);
        if (!ips.contains(port))
            ports << port;
        ips[port] << a.ip;
    }
    QList<PortPass> passes;
    for (const int port : std::as_const(ports))
        passes << PortPass{port, AddressSequence::of(ips.value(port))};
    return passes;
}

// The history's run for each port a pass probes: the link's own is the
// server's, another is named.
PortProbing recordedPerPort(PortProbing probing, const ScanSettings &s, history::RunKind kind,
                            std::function<QStringList(int port)> ranges, const std::function<bool()> &stop)
{
    probing.onPassStart = [&s, kind, ranges](int port) {
        s.history->start(kind, ranges(port), port == s.config.port ? 0 : port);
    };
    probing.onPassEnd = [&s, stop](int) { s.history->submit(stop() ? history::RunEnd::stopped : history::RunEnd::finished); };
    return probing;
}

// Tests the clean rows `rounds` more times, eight at a time, each on the port
// it was clean on, then ranks them by the median of all their tests.
void retest(QList<RankedAddress> &ranked, const ScanSettings &s, const PortProbing &probing,
            const std::function<bool()> &stop, Streams io)
{
    QHash<QString, QList<std::optional<int>>> delays;
    for (const RankedAddress &a : std::as_const(ranked))
        delays[rowKey(a.ip, portOf(a, s))] << a.delayMs;
    const QList<PortPass> passes = passesOfRows(ranked, s);
    QHash<int, QStringList> ipsOn;
    for (const PortPass &pass : passes)
        for (qsizetype i = 0; i < pass.addresses.count; ++i)
            ipsOn[pass.port] << pass.addresses.at(i);
    const PortProbing recorded = recordedPerPort(
        probing, s, history::RunKind::retest, [ipsOn](int port) { return ipsOn.value(port); }, stop);
    for (int round = 1; round <= s.rounds && !stop(); ++round) {
        ProgressLine progress(io.err, progressMode(s, io),
                              QStringLiteral("round %1/%2: tested").arg(round).arg(s.rounds), io.errColumns);
        int done = 0;
        int clean = 0;
        const PoolResult onResult = [&](qsizetype, const ScanResult &r) {
            s.history->add(r);
            delays[rowKey(r.ip, r.port)] << (r.ok ? std::optional<int>(r.delayMs) : std::nullopt);
            clean += r.ok ? 1 : 0;
            progress.update(++done, int(ranked.size()), clean);
        };
        QCoro::waitFor(testOnPortsOnEngine(passes, kRetestWorkers, recorded, stop, onResult));
    }
    for (RankedAddress &a : ranked) {
        a.stability = summarise(delays[rowKey(a.ip, portOf(a, s))]);
        a.delayMs = a.stability.medianMs;
    }
    rankByDelay(ranked);
}

// The best `count` rows within the delay and loss limits get a download
// each, one after another, through the port each was clean on.
void measureBest(QList<RankedAddress> &ranked, const ScanSettings &s, ScanAbortPtr abort, Streams io)
{
    QList<RankedAddress> best;
    for (const RankedAddress &a : std::as_const(ranked))
        if (best.size() < s.speed.count && (s.maxDelay == 0 || a.delayMs <= s.maxDelay) && a.delayMs >= s.minDelay
            && a.stability.lossPercent <= s.maxLoss)
            best << a;
    QHash<QString, DownloadResult> speeds;
    for (const PortPass &pass : passesOfRows(best, s)) {
        QStringList ips;
        for (qsizetype i = 0; i < pass.addresses.count; ++i)
            ips << pass.addresses.at(i);
        VlessConfig onPort = s.config;
        onPort.port = pass.port;
        for (const DownloadResult &d : measureSpeeds(ips, onPort, s.speed, abort, io, progressMode(s, io)))
            speeds.insert(rowKey(d.ip, pass.port), d);
    }
    for (RankedAddress &a : ranked)
        if (const auto found = speeds.constFind(rowKey(a.ip, portOf(a, s))); found != speeds.constEnd())
            a.speed = *found;
}

// The addresses within --min-delay, --max-delay and --max-loss: what the
// results file gets. --top cuts only what is printed.
QList<RankedAddress> withinLimits(QList<RankedAddress> ranked, const ScanSettings &s)
{
    ranked.removeIf([&](const RankedAddress &a) {
        return (s.maxDelay > 0 && a.delayMs > s.maxDelay) || a.delayMs < s.minDelay
               || a.stability.lossPercent > s.maxLoss
               || (s.speed.minSpeed > 0 && (!a.speed || !meetsMinSpeed(*a.speed, s.speed.minSpeed)));
    });
    // Least loss first, then least jitter, then the delay order kept.
    if (s.speed.sortByStability)
        std::stable_sort(ranked.begin(), ranked.end(), [](const RankedAddress &a, const RankedAddress &b) {
            if (a.stability.lossPercent != b.stability.lossPercent)
                return a.stability.lossPercent < b.stability.lossPercent;
            return a.stability.jitterMs < b.stability.jitterMs;
        });
    // Fastest download first; failed and unmeasured ones after, by delay.
    if (s.speed.sortBySpeed)
        std::stable_sort(ranked.begin(), ranked.end(), [](const RankedAddress &a, const RankedAddress &b) {
            const double x = a.speed && a.speed->ok ? a.speed->mbPerSecond : -1;
            const double y = b.speed && b.speed->ok ? b.speed->mbPerSecond : -1;
            return x > y;
        });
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
    return runScan(args, io, false);
}

int runScan(const QStringList &args, Streams io, bool recheck)
{
    const Variant v{recheck ? QStringLiteral("recheck") : QStringLiteral("scan"), recheck};
    const QString kPrefix = v.prefix();
    int exitCode = kExitUsage;
    const std::optional<ScanSettings> settings = readSettings(args, io, &exitCode, v);
    if (!settings)
        return exitCode;
    const ScanSettings &s = *settings;

    // Opened before the scan, so a path that cannot be written is known at
    // once; the file is replaced only when the results are complete or stopped.
    ResultsFile output;
    QString outputError;
    if (!s.outputPath.isEmpty() && !output.open(s.outputPath, &outputError))
        return usageError(io, kPrefix + QStringLiteral("cannot write ") + quoted(s.outputPath) + QStringLiteral(": ")
                                  + outputError,
                          v.command);

    // Stops as the app does: no new address is taken, and the tests in flight
    // lose their sockets at once.
    const auto abort = std::make_shared<ScanAbort>();
    std::atomic<bool> stopping = false; // asked on the engine thread too
    const InterruptWatch interrupt([&] {
        stopping = true;
        abort->abort();
    });
    const std::function<bool()> stop = [&] { return stopping.load(); };
    ScanOptions options = s.probing;
    options.workers = s.workers;
    // Each address on each port, one port after another: an address keeps a
    // row for every port it was clean on, and each port has its history run.
    const PortProbing probing = PortProbing::tunnel(ProbeTarget::of(s.config), abort, options);
    const QList<int> ports = portsOr(s.ports, s.config.port);
    const bool portShown = !s.ports.isEmpty();

    QElapsedTimer clock;
    clock.start();
    const int total = int(s.addresses.size() * ports.size());
    QList<RankedAddress> ranked;
    FailureTally failed;
    int finished = 0;
    {
        ProgressLine progress(io.err, progressMode(s, io), QStringLiteral("probed"), io.errColumns);
        const PoolResult onResult = [&](qsizetype, const ScanResult &r) {
            s.history->add(r);
            if (r.ok)
                ranked << RankedAddress{r.ip, r.delayMs, summarise({r.delayMs}), {}, portShown ? r.port : 0};
            else
                failed.add(r);
            progress.update(++finished, total, int(ranked.size()));
        };
        const PortProbing recorded = recordedPerPort(
            probing, s, v.recheck ? history::RunKind::retest : history::RunKind::scan,
            [&s](int) { return s.ranges; }, stop);
        QCoro::waitFor(
            testOnPortsOnEngine(passesOf(s.addresses.sequence(), ports), s.workers, recorded, stop, onResult));
    }
    rankByDelay(ranked);
    const int clean = int(ranked.size());
    if (s.rounds > 0 && clean > 0 && !stop())
        retest(ranked, s, probing, stop, io);
    if (s.speed.count > 0 && clean > 0 && !stop())
        measureBest(ranked, s, abort, io);

    // The file first: a reader that closed stdout early loses nothing of it.
    const QList<RankedAddress> kept = withinLimits(ranked, s);
    const bool written = writeResults(output, fileContents(kept, s.format, s.rounds > 0), kPrefix, io.err);
    s.history->finish(io);
    const QList<RankedAddress> listed = s.top > 0 ? kept.first(std::min<qsizetype>(s.top, kept.size())) : kept;
    printRanked(listed, s, io);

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
    const auto status = [written](int code) { return written ? code : kExitNotWritten; };
    if (!listed.isEmpty())
        return status(kExitClean);
    if (clean > 0) {
        io.err << kPrefix
               << QStringLiteral("%1 clean, but none within the limits (fastest %2ms)\n").arg(clean).arg(ranked.first().delayMs);
        QList<DownloadResult> speeds;
        for (const RankedAddress &a : std::as_const(ranked))
            if (a.speed)
                speeds << *a.speed;
        for (const QString &line : speedSummary(speeds, s.config))
            io.err << line << "\n";
        return status(kExitNothingClean);
    }
    io.err << kPrefix << QStringLiteral("no clean address among %1. What the probes saw:\n").arg(total);
    for (const QString &line : failed.lines(s.config))
        io.err << line << "\n";
    return status(kExitNothingClean);
}

} // namespace mosswick::cli
