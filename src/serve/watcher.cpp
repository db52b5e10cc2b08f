/*
 * Runs the periodic re-check that keeps each watched server's served addresses clean. start or the
 * timer calls refresh, which walks the servers one after another through refreshServer. That
 * re-tests the served addresses, the spares and, in the first period, the history's known-good
 * addresses. It fills failed slots from the fastest passing spares, scans the ranges when slots
 * stay open, and swaps a working slot only for a clearly faster spare. All tests in a period share
 * one ScanAbort, so stop ends the whole period, and each server's outcomes go to a history run
 * through RunRecord.
 */
#include "serve/watcher.h"

#include "engine/scan_engine.h"
#include "engine/vless_scanner.h"
#include "history/history_writer.h"

#include <QEventLoop>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace mosswick::serve {

namespace {

// Spares kept per served address: enough to replace a few failures at once
// without a scan, few enough that re-checking them costs little.
constexpr int kSparesPerSlot = 1;
// Outcomes are handed to the history's thread this many at a time.
constexpr qsizetype kBatch = 512;

// The five TLS failures read alike in the log; any failure not listed reads "failed".
QString failureText(const ScanResult &r)
{
    switch (r.failure) {
    case ProbeFailure::refused: return QStringLiteral("refused");
    case ProbeFailure::connectTimeout: return QStringLiteral("no answer");
    case ProbeFailure::tlsUntrusted:
    case ProbeFailure::tlsWrongName:
    case ProbeFailure::tlsExpired:
    case ProbeFailure::tlsTooOld:
    case ProbeFailure::tlsOther: return QStringLiteral("TLS failed");
    case ProbeFailure::upgradeRefused: return QStringLiteral("upgrade refused");
    case ProbeFailure::tunnelSilent: return QStringLiteral("tunnel silent");
    default: return QStringLiteral("failed");
    }
}

// One run of the history, handed over in batches.
class RunRecord
{
public:
    RunRecord(history::HistoryWriter *writer, const VlessConfig &config, QStringList ranges)
        : m_writer(writer)
    {
        // Without a writer every method does nothing, which is how recording is turned off.
        if (!m_writer)
            return;
        history::ScanRecord header;
        header.server = history::serverKeyOf(config);
        header.kind = history::RunKind::watch;
        header.ranges = std::move(ranges);
        header.startedAt = QDateTime::currentDateTimeUtc();
        m_writer->beginRun(std::move(header));
    }
    void add(const ScanResult &r)
    {
        if (!m_writer)
            return;
        // A result that Outcome::from turns into nothing is kept out of the history.
        if (const auto outcome = history::Outcome::from(r))
            m_batch << *outcome;
        // With kBatch at 512, the 512th outcome sends the batch and starts a new one.
        if (m_batch.size() >= kBatch)
            m_writer->addOutcomes(std::exchange(m_batch, {}));
    }
    void end(history::RunEnd how)
    {
        if (!m_writer)
            return;
        if (!m_batch.isEmpty())
            m_writer->addOutcomes(std::exchange(m_batch, {}));
        m_writer->endRun(how);
        // Cleared so that a second end, including the destructor's, does nothing.
        m_writer = nullptr;
    }
    // A record left by an early co_return after an abort ends as partial.
    ~RunRecord() { end(history::RunEnd::partial); }

private:
    history::HistoryWriter *m_writer;
    QList<history::Outcome> m_batch;
};

void byDelay(QList<ScanResult> &results)
{
    // A stable sort keeps earlier entries first among equal delays.
    std::stable_sort(results.begin(), results.end(),
                     [](const ScanResult &a, const ScanResult &b) { return a.delayMs < b.delayMs; });
}

} // namespace

bool clearlyFaster(int candidateMs, int servedMs)
{
    // Both rules must hold. Served 100 ms and candidate 75 ms passes (25 ≥ 20, 300 ≤ 300). Served
    // 60 ms and candidate 45 ms fails (15 < 20). Served 400 ms and candidate 310 ms also fails
    // (1240 > 1200).
    return servedMs - candidateMs >= 20 && candidateMs * 4 <= servedMs * 3;
}

Watcher::Watcher(QList<WatchedServer> servers, WatchSettings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    for (WatchedServer &s : servers)
        m_watches.push_back({std::move(s), {}, {}, {}, false});
    // Only when recording is on and a path is given; otherwise every RunRecord gets a null writer.
    if (m_settings.record && !m_settings.historyPath.isEmpty())
        m_writer = std::make_unique<history::HistoryWriter>(m_settings.historyPath, m_settings.retention);
    // Single-shot, and scheduleNext arms it again after each period, so periods never overlap.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { refresh(); });
}

Watcher::~Watcher()
{
    stop();
    // The period's coroutine holds this object: let it see the abort and end.
    if (m_refreshing) {
        QEventLoop loop;
        connect(this, &Watcher::refreshed, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        // Runs the event loop for at most five seconds, so the aborted coroutine can reach its end
        // and emit refreshed.
        loop.exec();
    }
}

void Watcher::start()
{
    m_running = true;
    // A period already in flight is left alone; it schedules the next one itself when done.
    if (!m_refreshing)
        refresh();
}

void Watcher::stop()
{
    m_running = false;
    m_timer.stop();
    // Trips the abort that the period's probes and stop checks hold.
    if (m_abort)
        m_abort->abort();
}

void Watcher::scheduleNext()
{
    if (!m_running)
        return;
    // Counted from the start of the last period. With every at 15 min and a 4 min period, the next
    // period starts 11 min after this one ends; a period longer than every starts the next at
    // once.
    const qint64 left = m_settings.every.count() - m_sinceStart.elapsed();
    m_timer.start(std::chrono::milliseconds(std::max<qint64>(0, left)));
}

QString Watcher::named(const Watch &w) const
{
    return w.server.config.name + QStringLiteral(" (") + w.server.config.domain + u')';
}

QCoro::Task<> Watcher::refresh()
{
    // A second call while a period runs returns at once.
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    m_sinceStart.start();
    // A fresh abort each period, so an earlier stop does not leave later periods aborted.
    m_abort = std::make_shared<ScanAbort>();
    const QString tunnel = m_settings.tunnelHoldsRoute ? m_settings.tunnelHoldsRoute() : QString();
    // While a tunnel holds the route nothing is re-tested and the served addresses stay as they
    // are, yet the period is still counted and the next one scheduled.
    if (!tunnel.isEmpty()) {
        emit log(QStringLiteral("not re-checking: %1; serving the last known good").arg(tunnel));
    } else {
        // An abort between servers skips the ones left.
        for (size_t i = 0; i < m_watches.size() && !m_abort->isAborted(); ++i) {
            QCoro::Task<> server = refreshServer(i);
            co_await server;
        }
    }
    m_lastPeriod = QDateTime::currentDateTimeUtc();
    ++m_periods;
    // Cleared before scheduling and signalling, so a handler of refreshed can start another
    // period.
    m_refreshing = false;
    scheduleNext();
    emit refreshed();
}

void Watcher::firstPeriod(Watch &w, QStringList *candidates)
{
    // Runs once per server. Given ranges win, and the history's scanned ranges are used only when
    // none are given.
    w.started = true;
    w.ranges = w.server.ranges;
    if (m_settings.historyPath.isEmpty())
        return;
    history::HistoryStore store(m_settings.historyPath);
    const history::ServerKey key = history::serverKeyOf(w.server.config);
    QStringList good;
    // Without a history the watch goes on with the given ranges alone.
    if (!store.knownGood(key, m_settings.lastScans, &good)) {
        emit log(QStringLiteral("history unavailable (%1); going on without it").arg(store.error()));
        return;
    }
    // What this watcher served before it was restarted counts too.
    std::optional<history::StoredScan> newest;
    // Clean outcomes of the newest run are added only when that run was a watch.
    if (store.newestScan(key, &newest) && newest && newest->kind == history::RunKind::watch)
        for (const history::Outcome &o : std::as_const(newest->outcomes))
            if (o.clean && !good.contains(o.ip))
                good << o.ip;
    *candidates << good;
    if (w.ranges.isEmpty())
        store.scannedRanges(key, m_settings.lastScans, &w.ranges);
    emit log(QStringLiteral("%1: %2 known-good addresses in the history; ranges: %3")
                 .arg(named(w))
                 .arg(good.size())
                 .arg(w.ranges.isEmpty() ? QStringLiteral("none") : w.ranges.join(u' ')));
}

QCoro::Task<QList<ScanResult>> Watcher::testAll(VlessConfig config, AddressSequence addresses,
                                                std::function<void(const ScanResult &)> each)
{
    // Copied, so the probes keep this period's abort even after the next period replaces m_abort.
    const std::shared_ptr<ScanAbort> abort = m_abort;
    ScanOptions options = m_settings.probing;
    options.workers = m_settings.workers;
    const AddressTest test = [target = ProbeTarget::of(config), abort, options](QString ip) {
        return testIpRealDelay(ip, target, abort, options);
    };
    const SweepOptions sweep = SweepOptions::of(config.port, options, abort);
    QList<ScanResult> results;
    // results is captured by reference; testAll awaits the pool before returning, so it is never
    // used after.
    const PoolResult onResult = [&results, each](qsizetype, const ScanResult &r) {
        results << r;
        if (each)
            each(r);
    };
    QCoro::Task<> pool = testInOrderOnEngine(addresses, options.workers, test,
                                             [abort] { return abort->isAborted(); }, onResult, sweep);
    co_await pool;
    co_return results;
}

QCoro::Task<> Watcher::refreshServer(size_t index)
{
    Watch &w = m_watches[index];
    QStringList candidates;
    // In the first period, the history's known-good addresses join the candidates.
    if (!w.started)
        firstPeriod(w, &candidates);
    for (const ServedAddress &s : std::as_const(w.served))
        candidates << s.ip;
    for (const ScanResult &r : std::as_const(w.spares))
        candidates << r.ip;
    // An address that is both served and a spare, or also known good, is tested once.
    candidates.removeDuplicates();

    // The run's ranges start with "served", then the server's own ranges.
    RunRecord record(m_writer.get(), w.server.config, QStringList{QStringLiteral("served")} + w.ranges);
    QHash<QString, ScanResult> tested;
    const auto note = [&](const ScanResult &r) {
        // The first result for an address wins; the range scan can meet addresses that were
        // already re-checked.
        if (tested.contains(r.ip))
            return;
        tested.insert(r.ip, r);
        record.add(r);
    };
    if (!candidates.isEmpty()) {
        QCoro::Task<QList<ScanResult>> recheck = testAll(w.server.config, AddressSequence::of(candidates), note);
        co_await recheck;
    }
    if (m_abort->isAborted())
        co_return; // stopped: the record ends as partial, nothing served changes

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<ServedAddress> before = w.served;
    // Places whose address passed keep it, with its new delay.
    QList<std::optional<ServedAddress>> places;
    QSet<QString> inSlots;
    for (const ServedAddress &s : std::as_const(w.served)) {
        const ScanResult r = tested.value(s.ip);
        if (r.ok) {
            places << ServedAddress{s.ip, r.delayMs, now};
            inSlots.insert(s.ip);
        } else {
            places << std::nullopt;
            emit log(QStringLiteral("%1: %2 %3, replacing it").arg(named(w), s.ip, failureText(r)));
        }
    }
    // With count 5 and 3 served, two empty places are added; when more are served than count, none
    // are removed.
    while (places.size() < m_settings.count)
        places << std::nullopt;
    QList<ScanResult> spares;
    for (const ScanResult &r : std::as_const(tested))
        if (r.ok && !inSlots.contains(r.ip))
            spares << r;
    byDelay(spares);

    const auto openSlots = [&] {
        return int(std::count(places.cbegin(), places.cend(), std::nullopt));
    };
    const auto fill = [&] {
        // Holes are filled in slot order with the fastest spares first.
        for (auto &slot : places)
            if (!slot && !spares.isEmpty()) {
                const ScanResult r = spares.takeFirst();
                slot = ServedAddress{r.ip, r.delayMs, now};
                inSlots.insert(r.ip);
            }
    };
    fill();
    // A scan runs only if slots are still open after the spares, ranges are known and expandRanges
    // is set.
    if (openSlots() > 0 && !w.ranges.isEmpty() && m_settings.expandRanges) {
        emit log(QStringLiteral("%1: %2 of %3 pass; scanning %4")
                     .arg(named(w))
                     .arg(m_settings.count - openSlots())
                     .arg(m_settings.count)
                     .arg(w.ranges.join(u' ')));
        QCoro::Task<QList<ScanResult>> scan = testAll(w.server.config, m_settings.expandRanges(w.ranges), {});
        const QList<ScanResult> found = co_await scan;
        if (m_abort->isAborted())
            co_return;
        for (const ScanResult &r : found) {
            // Taken before note, because note inserts the address.
            const bool fresh = !tested.contains(r.ip);
            note(r);
            if (fresh && r.ok && !inSlots.contains(r.ip))
                spares << r;
        }
        byDelay(spares);
        fill();
    }
    // A working address gives its slot up only to one clearly faster.
    while (!spares.isEmpty()) {
        // fill leaves no hole while spares remain, so the result is the slowest served address;
        // the empty-place checks only guard.
        auto slowest = std::max_element(places.begin(), places.end(), [](const auto &a, const auto &b) {
            return a && b && a->delayMs < b->delayMs;
        });
        // With a served address at 100 ms and the fastest spare at 70 ms, they swap; the loop then
        // weighs the next spare against the new slowest.
        if (slowest == places.end() || !*slowest || !clearlyFaster(spares.first().delayMs, (*slowest)->delayMs))
            break;
        const ScanResult faster = spares.takeFirst();
        emit log(QStringLiteral("%1: %2 (%3 ms) in place of %4 (%5 ms)")
                     .arg(named(w), faster.ip)
                     .arg(faster.delayMs)
                     .arg((*slowest)->ip)
                     .arg((*slowest)->delayMs));
        // The displaced address becomes a spare in delay order, ready to come back if a served one
        // fails.
        spares << ScanResult{(*slowest)->ip, true, (*slowest)->delayMs};
        byDelay(spares);
        **slowest = ServedAddress{faster.ip, faster.delayMs, now};
    }
    record.end(history::RunEnd::finished);

    QList<ServedAddress> served;
    for (const auto &slot : std::as_const(places))
        if (slot)
            served << *slot;
    // The old list stays only when nothing passed and something was served; a first period that
    // finds nothing serves nothing.
    if (served.isEmpty() && !before.isEmpty()) {
        emit log(QStringLiteral("%1: nothing passed; still serving the last known good (%2)")
                     .arg(named(w))
                     .arg(before.size()));
    } else {
        if (served.size() < m_settings.count)
            emit log(QStringLiteral("%1: only %2 of %3 clean addresses found")
                         .arg(named(w))
                         .arg(served.size())
                         .arg(m_settings.count));
        w.served = served;
    }
    // With count 5 and one spare per slot, at most the five fastest spares are kept for the next
    // period.
    w.spares = spares.first(std::min<qsizetype>(spares.size(), qsizetype(kSparesPerSlot) * m_settings.count));
}

QList<ServedLink> Watcher::servedLinks() const
{
    QList<ServedLink> links;
    // Each server's ranks run from 1 on their own.
    for (const Watch &w : m_watches)
        for (qsizetype i = 0; i < w.served.size(); ++i)
            links << ServedLink{w.server.config, w.served[i].ip, int(i + 1)};
    return links;
}

std::optional<ServedLink> Watcher::bestLink() const
{
    std::optional<ServedLink> best;
    int bestMs = 0;
    for (const Watch &w : m_watches)
        for (qsizetype i = 0; i < w.served.size(); ++i)
            if (!best || w.served[i].delayMs < bestMs) {
                best = ServedLink{w.server.config, w.served[i].ip, int(i + 1)};
                bestMs = w.served[i].delayMs;
            }
    return best;
}

SubscriptionDocuments Watcher::documents() const
{
    const std::optional<ServedLink> best = bestLink();
    // Rounded up to whole hours: 15 min gives 1, 90 min gives 2.
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(m_settings.every + 59min).count();
    return SubscriptionDocuments::of(servedLinks(), best ? &*best : nullptr, int(hours));
}

} // namespace mosswick::serve
