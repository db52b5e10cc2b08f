// `discover`: which /24s of large blocks are clean, in two stages: a few
// random hosts of every /24, then the best /24s scanned whole.

#include "cli_options.h"
#include "command_help.h"
#include "commands.h"
#include "exit_codes.h"
#include "failure_text.h"
#include "interrupt_watch.h"
#include "output_choice.h"
#include "port_list.h"
#include "probe_arguments.h"
#include "progress_line.h"
#include "result_output.h"
#include "results_file.h"
#include "route_refusal.h"
#include "scan_history.h"
#include "targets.h"
#include "user_text.h"

#include "engine/discovery.h"
#include "engine/port_list.h"
#include "engine/probe_pacer.h"
#include "engine/route_check.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>

#include <atomic>

namespace mosswick::cli {

namespace {

const QString kCommand = QStringLiteral("discover");
const QString kPrefix = QStringLiteral("mosswick-scan discover: ");
constexpr int kMostSubnets = 65536; // a /8
constexpr int kMostRate = 100000;

struct DiscoverSettings {
    VlessConfig config;
    QList<quint32> subnets;
    DiscoveryOptions discovery;
    int rate = 0; // probes a second; 0: no limit
    ScanOptions probing; // the sweep's options and a test's connect limit
    OutputChoice output;
    QStringList blocks; // as named, for the history
    QList<int> ports;   // --ports; empty: the link's own
    HistorySettings history;
};

// A history run per port: a port's outcomes are its own, and a discovery
// tests its ports side by side, so each has its own writer.
class PortHistories
{
public:
    PortHistories(const DiscoverSettings &s, const QList<int> &ports)
    {
        for (const int port : ports) {
            auto kept = std::make_shared<ScanHistory>(s.history, s.config, kPrefix);
            kept->start(history::RunKind::discovery, s.blocks, port == s.config.port ? 0 : port);
            m_byPort.insert(port, kept);
        }
    }
    void add(const ScanResult &result)
    {
        if (const auto kept = m_byPort.value(result.port))
            kept->add(result);
    }
    void submit(history::RunEnd end)
    {
        for (const auto &kept : std::as_const(m_byPort))
            kept->submit(end);
    }
    void finish(Streams io)
    {
        for (const auto &kept : std::as_const(m_byPort))
            kept->finish(io);
    }

private:
    QMap<int, std::shared_ptr<ScanHistory>> m_byPort;
};

std::optional<QList<quint32>> readBlocks(const QList<Target> &texts, QString *error)
{
    QList<Ipv4Block> blocks;
    for (const Target &text : texts) {
        const BlockOrError parsed = parseBlock(text.text);
        if (!parsed.block) {
            *error = (text.origin.isEmpty() ? QString() : text.origin + QStringLiteral(": ")) + quoted(text.text)
                     + u' ' + parsed.error;
            return std::nullopt;
        }
        blocks << *parsed.block;
    }
    // Counted and stripped of repeats before a /24 is walked.
    const QList<Ipv4Block> added = newBlocksOnly(blocks);
    if (const qint64 count = subnetCount(added); count > kMostSubnets) {
        *error = QStringLiteral("the blocks hold %1 /24s; at most %2 (a /8) in one run").arg(count).arg(kMostSubnets);
        return std::nullopt;
    }
    return subnetsOf(added);
}

// Reads and checks everything before anything is probed. None after a message
// (exitCode then holds the status: usage error, or 0 for --help).
std::optional<DiscoverSettings> readSettings(const QStringList &args, Streams io, int *exitCode)
{
    *exitCode = kExitUsage;
    std::vector<OptionRule> rules = outputRules();
    rules.insert(rules.end(), {{"ca", {}, true},
                               {"from", {}, true},
                               {"per-24", {}, true},
                               {"top-24", {}, true},
                               {"workers", {}, true},
                               {"rate", {}, true},
                               {"ports", {}, true},
                               {"help", u'h', false}});
    for (OptionRule &rule : sweepOptionRules())
        rules.push_back(std::move(rule));
    rules.push_back(tunnelOptionRules().front());
    // Its finds count as known good, as a scan's do: recheck reads them.
    std::vector<OptionRule> history = historyRules();
    std::erase_if(history, [](const OptionRule &r) { return r.name == u"from-history" || r.name == u"last-scans"; });
    const auto parsed = parseOptions(args, rules, history);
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

    DiscoverSettings s;
    HistorySettings historySettings;
    QString error = readHistorySettings(options, &historySettings);
    if (!error.isEmpty())
        return fail(error);
    const auto output = readOutputChoice(options, &error);
    if (!output)
        return fail(error);
    s.output = *output;
    const DiscoveryOptions defaults;
    error = readBoundedNumbers(options, {{"per-24", &s.discovery.perSubnet, defaults.perSubnet, 1, 254},
                                         {"top-24", &s.discovery.topSubnets, defaults.topSubnets, 0, kMostSubnets},
                                         {"workers", &s.discovery.workers, defaults.workers, 1, kMostWorkers},
                                         {"rate", &s.rate, 0, 1, kMostRate}});
    if (!error.isEmpty())
        return fail(error);
    error = readSweepOptions(options, s.probing);
    if (!error.isEmpty())
        return fail(error);
    if (options.has("ports")) {
        PortsOrError ports = parsePortList(options.value("ports"));
        if (!ports.error.isEmpty())
            return fail(ports.error);
        s.ports = std::move(ports.ports);
    }

    if (options.positional.isEmpty())
        return fail(QStringLiteral("expected LINK and at least one BLOCK (or --from FILE)"));
    QList<Target> blocks;
    for (const QString &text : options.positional.mid(1))
        blocks << Target{text, {}};
    const QStringList fromFiles = options.values("from");
    if (fromFiles.count(QStringLiteral("-")) + (options.positional.first() == u"-" ? 1 : 0) > 1)
        return fail(QStringLiteral("standard input (\"-\") can feed only one of TEXT and --from"));
    for (const QString &path : fromFiles) {
        const auto fromFile = readTargets(path, &error);
        if (!fromFile)
            return fail("--from: " + error);
        blocks << *fromFile;
    }
    if (blocks.isEmpty())
        return fail(QStringLiteral("expected at least one BLOCK (or --from FILE with blocks)"));
    const auto subnets = readBlocks(blocks, &error);
    if (!subnets)
        return fail(error);
    s.subnets = *subnets;

    const auto config = loadServer(kPrefix, options.positional.first(), options.value("ca"), io);
    if (!config)
        return std::nullopt;
    s.config = *config;
    QList<quint32> firstHosts;
    for (const quint32 subnet : std::as_const(s.subnets))
        firstHosts << (subnet | 1);
    if (!routeAllowsProbing(options, routeSamples(firstHosts), quint16(portsOr(s.ports, s.config.port).first()),
                            kPrefix, io))
        return std::nullopt;
    for (const Target &block : std::as_const(blocks))
        s.blocks << block.text;
    s.history = historySettings;
    return s;
}

QString subnetText(const SubnetFinding &f)
{
    QString line = QStringLiteral("%1 %2/%3 samples clean, median %4ms")
                       .arg(subnetName(f.subnet))
                       .arg(f.cleanSamples())
                       .arg(f.sampled)
                       .arg(f.medianMs());
    if (f.scanned)
        line += QStringLiteral(", scanned whole: %1 clean").arg(f.scannedClean);
    return line;
}

QString subnetJson(const SubnetFinding &f)
{
    return compactJson({{"subnet", subnetName(f.subnet).toStdString()},
                        {"samples", f.sampled},
                        {"clean_samples", f.cleanSamples()},
                        {"median_ms", f.medianMs()},
                        {"scanned", f.scanned},
                        {"scanned_clean", f.scannedClean}});
}

// The /24 summary: JSON lines on stdout, or lines for people on stderr.
void printSubnets(const DiscoveryOutcome &outcome, const DiscoverSettings &s, Streams io)
{
    if (s.output.json) {
        for (const SubnetFinding &f : outcome.subnets)
            io.out << subnetJson(f) << "\n";
        return;
    }
    if (s.output.quiet)
        return;
    io.err << QStringLiteral("clean /24s: %1 of %2 sampled\n").arg(outcome.subnets.size()).arg(s.subnets.size());
    for (const SubnetFinding &f : outcome.subnets)
        io.err << "  " << subnetText(f) << "\n";
}

ProgressLine::Mode progressMode(const DiscoverSettings &s, Streams io)
{
    if (s.output.quiet)
        return ProgressLine::Mode::quiet;
    return io.errIsTerminal ? ProgressLine::Mode::live : ProgressLine::Mode::steps;
}

// One progress line per stage, its total shrinking when sampling skips /24s.
class StageProgress
{
public:
    StageProgress(const DiscoverSettings &s, Streams io) : m_settings(s), m_io(io) {}

    void planned(DiscoveryStage stage, int total)
    {
        if (!m_line || stage != m_stage) {
            m_line.reset();
            // At once, also in a pipe: the first step line may be minutes away.
            if (!m_settings.output.quiet)
                m_io.err << stageIntro(stage, total) << Qt::endl;
            m_line.emplace(m_io.err, progressMode(m_settings, m_io),
                           stage == DiscoveryStage::sampling ? QStringLiteral("sampled") : QStringLiteral("probed"),
                           m_io.errColumns);
            m_stage = stage;
            m_done = m_clean = 0;
        }
        m_total = total;
        m_line->update(m_done, m_total, m_clean);
    }
    void finished(const ScanResult &result)
    {
        m_clean += result.ok ? 1 : 0;
        if (m_line)
            m_line->update(++m_done, m_total, m_clean);
    }
    void end() { m_line.reset(); }
    DiscoveryStage stage() const { return m_stage; }

private:
    QString stageIntro(DiscoveryStage stage, int total) const
    {
        if (stage == DiscoveryStage::sampling)
            return QStringLiteral("stage 1: %1 random hosts of each of %2 /24s")
                .arg(m_settings.discovery.perSubnet)
                .arg(m_settings.subnets.size());
        const int subnets = total / 254;
        return subnets == 1 ? QStringLiteral("stage 2: the best /24 whole")
                            : QStringLiteral("stage 2: the best %1 /24s whole").arg(subnets);
    }

    const DiscoverSettings &m_settings;
    Streams m_io;
    std::optional<ProgressLine> m_line;
    DiscoveryStage m_stage = DiscoveryStage::sampling;
    int m_total = 0;
    int m_done = 0;
    int m_clean = 0;
};

} // namespace

int discoverCommand(const QStringList &args, Streams io)
{
    int exitCode = kExitUsage;
    const std::optional<DiscoverSettings> settings = readSettings(args, io, &exitCode);
    if (!settings)
        return exitCode;
    const DiscoverSettings &s = *settings;

    ResultsFile output;
    QString outputError;
    if (!s.output.path.isEmpty() && !output.open(s.output.path, &outputError))
        return usageError(io, kPrefix + QStringLiteral("cannot write ") + quoted(s.output.path) + QStringLiteral(": ")
                                  + outputError,
                          kCommand);

    // Stops as a scan does: no new test starts, the tests in flight lose
    // their sockets at once, and probes waiting for their slot give it up.
    const auto abort = std::make_shared<ScanAbort>();
    std::atomic<bool> stopping = false; // asked on the engine thread too
    const InterruptWatch interrupt([&] {
        stopping = true;
        abort->abort();
    });
    ScanOptions options = s.probing;
    options.pacer = std::make_shared<ProbePacer>(s.rate);
    DiscoveryOptions discovery = s.discovery;
    discovery.ports = portsOr(s.ports, s.config.port);
    PortProbing probing = PortProbing::tunnel(ProbeTarget::of(s.config), abort, options);
    probing.sweepOn = [options, abort, rate = s.rate](int port) {
        SweepOptions sweep = SweepOptions::of(port, options, abort);
        sweep.connectsPerSecond = rate; // a thin link's limit holds for the sweep's connects too
        return sweep;
    };
    const bool portShown = !s.ports.isEmpty();
    PortHistories histories(s, discovery.ports);

    QElapsedTimer clock;
    clock.start();
    StageProgress progress(s, io);
    FailureTally failedSamples;
    int sampled = 0;
    DiscoveryEvents events;
    events.shouldStop = [&] { return stopping.load(); };
    events.onPlanned = [&](DiscoveryStage stage, int total) { progress.planned(stage, total); };
    events.onResult = [&](DiscoveryStage stage, const ScanResult &result) {
        // Every test is kept, samples included; an address tested again in
        // stage 2 keeps its later outcome.
        histories.add(result);
        if (stage == DiscoveryStage::sampling) {
            ++sampled;
            if (!result.ok)
                failedSamples.add(result);
        }
        progress.finished(result);
    };
    const DiscoveryOutcome outcome = QCoro::waitFor(discoverOnEngine(s.subnets, probing, discovery, events));
    progress.end();
    histories.submit(outcome.stopped ? history::RunEnd::stopped : history::RunEnd::finished);

    QList<RankedAddress> ranked;
    for (const ScanResult &r : outcome.clean)
        ranked << RankedAddress{r.ip, r.delayMs, summarise({r.delayMs}), {}, portShown ? r.port : 0};
    // The file first: a reader that closed stdout early loses nothing of it.
    const bool written = writeResults(output, fileContents(ranked, s.output.format, false), kPrefix, io.err);
    histories.finish(io);
    printSubnets(outcome, s, io);
    printRanked(ranked, s.output, s.config, false, io.out);

    const QString seconds = QString::number(clock.elapsed() / 1000.0, 'f', 1);
    const int probes = options.pacer->probesSent();
    if (interrupt.interrupted()) {
        io.err << QStringLiteral("interrupted in stage %1: %2 clean addresses in %3 clean /24s, %4 probes in %5 s\n")
                      .arg(progress.stage() == DiscoveryStage::sampling ? 1 : 2)
                      .arg(ranked.size())
                      .arg(outcome.subnets.size())
                      .arg(probes)
                      .arg(seconds);
        return interrupt.exitCode();
    }
    if (!s.output.quiet)
        io.err << QStringLiteral("%1 clean addresses in %2 clean /24s of %3, %4 probes in %5 s\n")
                      .arg(ranked.size())
                      .arg(outcome.subnets.size())
                      .arg(s.subnets.size())
                      .arg(probes)
                      .arg(seconds);
    const auto status = [written](int code) { return written ? code : kExitNotWritten; };
    if (!ranked.isEmpty())
        return status(kExitClean);
    io.err << kPrefix << QStringLiteral("no clean address among %1 samples. What they saw:\n").arg(sampled);
    for (const QString &line : failedSamples.lines(s.config))
        io.err << line << "\n";
    return status(kExitNothingClean);
}

} // namespace mosswick::cli
