/*
 * Turns the history options into HistorySettings and wraps one command's use of the history
 * writer. start, add and submit bracket each run, with outcomes handed to the writer kBatch at a
 * time, and finish waits for the writer and reports its problem. knownGood reads the store on its
 * own, merging each port's known-good addresses in order. Without record there is no writer and
 * the run methods do nothing; any message about the history goes through tell, which prints at
 * most one per ScanHistory.
 */
#include "scan_history.h"

#include "engine/port_list.h"
#include "history/history_location.h"

#include <QSet>

namespace mosswick::cli {

std::vector<OptionRule> historyRules()
{
    return {{"no-history", {}, false},
            {"from-history", {}, false},
            {"last-scans", {}, true},
            {"keep-days", {}, true},
            {"keep-scans", {}, true}};
}

QString readHistorySettings(const ParsedOptions &options, HistorySettings *out)
{
    out->record = !options.has("no-history");
    out->fromHistory = options.has("from-history");
    struct Bounded {
        const char *name;
        int *target;
        int max;
    };
    for (const Bounded &b : {Bounded{"last-scans", &out->lastScans, 1000},
                             Bounded{"keep-days", &out->retention.days, 36500},
                             Bounded{"keep-scans", &out->retention.runsPerKind, 1000000}}) {
        // The field's current value is the fallback, so the HistorySettings defaults stand when an
        // option is absent; given values must lie from 1 to max, so --keep-days 0 is rejected.
        const NumberOrError n = boundedNumber(options, QString::fromLatin1(b.name), *b.target, 1, b.max);
        if (!n.error.isEmpty())
            return n.error;
        *b.target = n.value;
    }
    return {};
}

QString historyPath()
{
    return history::defaultHistoryPath();
}

ScanHistory::ScanHistory(HistorySettings settings, VlessConfig config, QString prefix)
    : m_settings(std::move(settings))
    , m_config(std::move(config))
    , m_prefix(std::move(prefix))
{
    // With --no-history no writer exists, which is what makes every later run method return at
    // once.
    if (m_settings.record)
        m_writer = std::make_unique<history::HistoryWriter>(historyPath(), m_settings.retention);
}

ScanHistory::~ScanHistory() = default;

QStringList ScanHistory::knownGood(Streams io, const QList<int> &ports)
{
    // Read here, before any probe starts: the targets depend on it.
    history::HistoryStore store(historyPath());
    QStringList good;
    QSet<QString> listed;
    bool otherNetwork = false;
    for (const int port : portsOr(ports, m_config.port)) {
        history::ServerKey server = history::serverKeyOf(m_config);
        server.port = port;
        QStringList onPort;
        bool elsewhere = false;
        // One failed read abandons every port, so addresses already found on earlier ports are
        // dropped too and the targets come back empty.
        if (!store.knownGood(server, m_settings.lastScans, &onPort, &elsewhere)) {
            tell(io, QStringLiteral("history unavailable (%1); going on without it").arg(store.error()));
            return {};
        }
        otherNetwork = otherNetwork || elsewhere;
        // An address known good on two ports is listed once, at its place among the first port's
        // addresses.
        for (const QString &ip : std::as_const(onPort))
            if (!listed.contains(ip)) {
                listed.insert(ip);
                good << ip;
            }
    }
    // The elsewhere flags of all the ports make a single note, not one per port.
    if (otherNetwork)
        io.err << m_prefix << "note: the known-good addresses were found on another network than this one\n";
    return good;
}

void ScanHistory::start(history::RunKind kind, QStringList ranges, int port)
{
    if (!m_writer)
        return;
    history::ScanRecord header;
    header.server = history::serverKeyOf(m_config);
    // Port 0 keeps the port that serverKeyOf took from the link.
    if (port != 0)
        header.server.port = port;
    header.kind = kind;
    header.ranges = std::move(ranges);
    header.startedAt = QDateTime::currentDateTimeUtc();
    m_writer->beginRun(std::move(header));
}

void ScanHistory::add(const ScanResult &result)
{
    if (!m_writer)
        return;
    if (const auto outcome = history::Outcome::from(result))
        m_batch << *outcome;
    // The 512th outcome triggers the hand-over; std::exchange leaves m_batch empty for the next
    // batch.
    if (m_batch.size() >= kBatch)
        m_writer->addOutcomes(std::exchange(m_batch, {}));
}

void ScanHistory::submit(history::RunEnd end)
{
    if (!m_writer)
        return;
    // The partial last batch goes over before endRun, so those outcomes count in this run rather
    // than the next.
    if (!m_batch.isEmpty())
        m_writer->addOutcomes(std::exchange(m_batch, {}));
    m_writer->endRun(end);
}

void ScanHistory::finish(Streams io)
{
    if (!m_writer)
        return;
    // Waiting first lets problem() reflect writes still queued when finish was called.
    m_writer->waitForIdle();
    const QString problem = m_writer->problem();
    if (!problem.isEmpty())
        tell(io, QStringLiteral("history not recorded (%1)").arg(problem));
}

void ScanHistory::tell(Streams io, const QString &what)
{
    // A message already told from knownGood also silences the one finish would tell.
    if (m_told)
        return;
    m_told = true;
    io.err << m_prefix << what << "\n";
    io.err.flush();
}

} // namespace mosswick::cli
