/*
 * Backs the history page: it lists the loaded server's past runs in a RunListModel, opens one
 * run's clean addresses into a ResultsModel, and re-checks the addresses the history calls
 * known-good. Every read goes through a HistoryWriter callback guarded by a QPointer, so a reply
 * that arrives after this object is gone does nothing. The raw summaries are kept in m_summaries
 * so the minute timer and a language switch can rebuild the rows with fresh ages and wording
 * without reading again. Language-dependent texts are kept both as strings and as functions, so
 * retranslate can word them again.
 */
#include "app/run_history.h"

#include "history/age_text.h"

#include <QCoro/QCoroSignal>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace mosswick {

namespace {

// Maps each run kind to its translated label; the empty string after the switch covers any value
// outside the three listed kinds.
QString kindLabel(history::RunKind kind)
{
    switch (kind) {
    case history::RunKind::scan:
        return QObject::tr("Scan");
    case history::RunKind::retest:
        return QObject::tr("Re-check");
    case history::RunKind::discovery:
        return QObject::tr("Discovery");
    }
    return {};
}

// A run with no valid finish time is dated by its start, so it still gets a date and an age.
QDateTime whenOf(const history::RunSummary &run)
{
    return run.finishedAt.isValid() ? run.finishedAt : run.startedAt;
}

} // namespace

// The names the views bind to; bestDelayMs carries -1 when a run had no clean address, as views()
// sets it.
QHash<int, QByteArray> RunListModel::roleNames() const
{
    return {{RunIdRole, "runId"},       {WhenRole, "when"},       {AgeRole, "age"},
            {RangeRole, "range"},       {KindRole, "kind"},       {CleanCountRole, "cleanCount"},
            {BestDelayRole, "bestDelayMs"}, {StoppedRole, "stopped"}};
}

// countChanged is emitted only when syncRecords returns true, so the count property is not
// re-notified by every age tick.
void RunListModel::sync(const QList<RunView> &next)
{
    if (syncRecords(next))
        emit countChanged();
}

// An unknown role yields an invalid QVariant.
QVariant RunListModel::valueOf(const RunView &row, int role) const
{
    switch (role) {
    case RunIdRole:
        return row.id;
    case WhenRole:
        return row.when;
    case AgeRole:
        return row.age;
    case RangeRole:
        return row.range;
    case KindRole:
        return row.kind;
    case CleanCountRole:
        return row.cleanCount;
    case BestDelayRole:
        return row.bestDelayMs;
    case StoppedRole:
        return row.stopped;
    }
    return {};
}

RunHistory::RunHistory(ServerIntake &intake, ProbeEngine &engine, QObject *parent)
    : QObject(parent)
    , m_intake(intake)
    , m_engine(engine)
    , m_runs(new RunListModel(this))
    , m_opened(new ResultsModel(this))
{
    // Ages are told in minutes at the finest: a tick a minute keeps them true.
    m_ageTimer.setInterval(60 * 1000);
    // refreshAges rebuilds every row from the kept summaries; the timer is only started once a
    // list or an opened run has been shown.
    connect(&m_ageTimer, &QTimer::timeout, this, &RunHistory::refreshAges);
    // Parsed links may mean another server, so the run list is read again each time the intake
    // parses links.
    connect(&intake, &ServerIntake::linksParsed, this, &RunHistory::refresh);
}

void RunHistory::setHistory(history::HistoryWriter *writer)
{
    // Only the writer is swapped and the views told; the list is not read here, so it stays as it
    // was until refresh runs.
    m_history = writer;
    emit changed();
}

bool RunHistory::available() const
{
    // Both a writer and a resolved base config are needed; emptyText names whichever is missing.
    return m_history && m_intake.resolveBase().config;
}

QString RunHistory::emptyText() const
{
    // Checked in the same order as available(), so the first missing piece is the one named; the
    // last message applies once the list was read.
    if (!m_history)
        return tr("No scan history is kept here");
    if (!m_intake.resolveBase().config)
        return tr("Load a server to see its past scans");
    if (!m_loaded)
        return tr("Reading the history…");
    return tr("No scans of this server yet");
}

QString RunHistory::openedAge() const
{
    // An invalid time means no run is opened; the age is worked out at each read from m_now, so
    // each changed signal from the timer brings it up to date.
    if (!m_openedAt.isValid())
        return {};
    return tr("from %1").arg(history::ageText(m_openedAt, m_now()));
}

QList<RunView> RunHistory::views(const QList<history::RunSummary> &runs) const
{
    // One clock reading serves every row, so all ages of one pass are measured from the same
    // moment.
    const QDateTime now = m_now();
    QList<RunView> out;
    out.reserve(runs.size());
    for (const history::RunSummary &r : runs) {
        const QDateTime when = whenOf(r);
        // An empty range list is shown as known-good addresses, which is what a re-check records;
        // a missing best delay becomes -1, and any end other than finished marks the run stopped.
        out << RunView{r.id,
                       QLocale().toString(when.toLocalTime(), QLocale::ShortFormat),
                       history::ageText(when, now),
                       r.ranges.isEmpty() ? tr("known-good addresses") : r.ranges.join(QStringLiteral(", ")),
                       kindLabel(r.kind),
                       r.cleanCount,
                       r.bestDelayMs.value_or(-1),
                       r.end != history::RunEnd::finished};
    }
    return out;
}

void RunHistory::refresh()
{
    const ServerIntake::BaseConfig base = m_intake.resolveBase();
    // Without a writer or a loaded server the list is emptied at once rather than left showing an
    // earlier server's runs.
    if (!m_history || !base.config) {
        m_summaries.clear();
        m_runs->sync({});
        emit changed();
        return;
    }
    QPointer<RunHistory> self(this);
    // At most kListed runs are asked for, keyed by the server key of the base config.
    m_history->runs(history::serverKeyOf(*base.config), kListed, this, [self](QList<history::RunSummary> runs) {
        if (!self)
            return;
        self->m_summaries = runs;
        self->m_loaded = true;
        self->m_runs->sync(self->views(runs));
        // Starting the timer again only restarts its interval.
        self->m_ageTimer.start();
        emit self->changed();
    });
}

void RunHistory::open(qint64 runId)
{
    const ServerIntake::BaseConfig base = m_intake.resolveBase();
    if (!m_history || !base.config)
        return;
    QPointer<RunHistory> self(this);
    m_history->scanById(history::serverKeyOf(*base.config), runId, this,
                        [self](std::optional<history::StoredScan> scan) {
                            // A missing scan leaves any opened run as it was.
                            if (!self || !scan)
                                return;
                            // Only clean outcomes are kept, rebuilt as passing ScanResults with
                            // their delay.
                            QList<ScanResult> clean;
                            for (const history::Outcome &o : scan->outcomes)
                                if (o.clean)
                                    clean.append({o.ip, true, o.delayMs});
                            history::RunSummary summary;
                            // The stored header is copied into a summary so views() words the
                            // range exactly as the list does.
                            static_cast<history::RunHeader &>(summary) = *scan;
                            const QString range = self->views({summary}).first().range;
                            // kind and range are captured by value, so the title can be worded
                            // again on a language switch without reading the scan again.
                            const history::RunKind kind = scan->kind;
                            self->showOpened(
                                whenOf(summary), [kind, range] { return kindLabel(kind) + QStringLiteral(" · ") + range; },
                                clean);
                        });
}

void RunHistory::showOpened(const QDateTime &at, std::function<QString()> title, QList<ScanResult> clean)
{
    // Equal delays keep the stored order: delays 80, 40, 40 become 40, 40, 80 with the two 40s in
    // their original order.
    std::stable_sort(clean.begin(), clean.end(), [](const ScanResult &a, const ScanResult &b) {
        return a.delayMs < b.delayMs;
    });
    m_opened->reset(clean);
    m_openedAt = at;
    // Worded now and the function kept, so retranslate can call it again.
    m_openedTitle = title();
    m_titleWording = std::move(title);
    // Keeps the opened age ticking even when no list has been read.
    m_ageTimer.start();
    emit changed();
}

void RunHistory::closeRun()
{
    // An invalid m_openedAt is what hasOpened reads as closed.
    m_opened->reset({});
    m_openedAt = {};
    m_openedTitle.clear();
    m_titleWording = nullptr;
    emit changed();
}

void RunHistory::refreshAges()
{
    m_runs->sync(views(m_summaries)); // only the ages that changed move
    emit changed();
}

void RunHistory::retranslate()
{
    if (m_titleWording)
        m_openedTitle = m_titleWording();
    if (m_recheckWording)
        m_recheckStatus = m_recheckWording();
    refreshAges(); // the runs' kinds and ages too
}

void RunHistory::setRecheckStatus(std::function<QString()> wording)
{
    m_recheckStatus = wording();
    m_recheckWording = std::move(wording);
}

void RunHistory::recheckKnownGood()
{
    // The task is started and not awaited; it keeps running through its co_awaits after this
    // returns.
    recheckKnownGoodTask();
}

QCoro::Task<> RunHistory::recheckKnownGoodTask()
{
    const ServerIntake::BaseConfig base = m_intake.resolveBase();
    // m_rechecking makes a call while a re-check runs return at once.
    if (m_rechecking || !m_history || !base.config)
        co_return;
    // The server is copied before the first await, so a server loaded meanwhile does not change
    // what is re-checked or where it is recorded.
    const VlessConfig server = *base.config;
    QPointer<RunHistory> self(this);
    m_rechecking = true;
    m_recheckDone = 0;
    m_recheckTotal = 0;
    setRecheckStatus([] { return tr("Reading the known-good addresses…"); });
    emit changed();

    // The same addresses `mosswick-scan recheck` takes: clean in one of the
    // server's last scans.
    // The answer is queued to this thread, so it cannot come before the await.
    m_history->knownGood(history::serverKeyOf(server), history::kKnownGoodScans, this,
                         [this](QStringList list) { emit knownGoodRead(list); });
    auto read = qCoro(this, &RunHistory::knownGoodRead);
    const QStringList good = co_await read;
    // An empty list ends the re-check with a toast and records no run.
    if (good.isEmpty()) {
        m_rechecking = false;
        setRecheckStatus([] { return tr("No known-good addresses yet: scan first"); });
        emit changed();
        emit toast(m_recheckStatus);
        co_return;
    }

    // The re-check is recorded as a retest run with no ranges, which views() later words as
    // known-good addresses.
    history::ScanRecord record;
    record.server = history::serverKeyOf(server);
    record.kind = history::RunKind::retest;
    record.startedAt = QDateTime::currentDateTimeUtc();
    m_recheckTotal = int(good.size());
    setRecheckStatus([total = m_recheckTotal] { return tr("Re-checking %1 known-good addresses…").arg(total); });
    emit changed();
    QList<ScanResult> clean;
    for (qsizetype at = 0; at < good.size(); at += kRecheckBatch) {
        const QStringList batch = good.mid(at, kRecheckBatch);
        QHash<QString, ScanResult> found;
        // A throwing test leaves found empty, so the whole batch counts as not clean instead of
        // ending the re-check.
        try {
            auto test = m_engine.testIps(ServerIntake::probeTargetOf(server), batch);
            found = co_await test;
        } catch (const std::exception &) {
            // An address the engine could not test counts as not clean.
        }
        // The object may be gone after the await; the loop then stops and nothing is recorded.
        if (!self)
            co_return;
        for (const QString &ip : batch) {
            // An address missing from the engine's answer counts as a failed test with delay 0.
            const ScanResult r = found.value(ip, ScanResult{ip, false, 0});
            // Only results that Outcome::from accepts join the record; the clean list is filled
            // from r.ok alone.
            if (const auto outcome = history::Outcome::from(r))
                record.outcomes.append(*outcome);
            if (r.ok)
                clean.append(r);
        }
        // min caps the last batch: with 30 addresses progress reads 12, 24, then 30 rather than
        // 36.
        m_recheckDone = int(std::min(good.size(), at + kRecheckBatch));
        emit changed();
    }
    record.finishedAt = QDateTime::currentDateTimeUtc();
    // The record is written once, after every batch has been tested.
    m_history->record(record);

    m_rechecking = false;
    setRecheckStatus([still = clean.size(), total = m_recheckTotal] {
        return tr("Re-check done · %1 of %2 still clean").arg(still).arg(total);
    });
    // The re-check's clean addresses are opened like a stored run, fastest first.
    showOpened(record.finishedAt, [] { return tr("Re-check · known-good addresses"); }, clean);
    emit toast(m_recheckStatus);
    emit recheckFinished();
    // The list is read again so the new re-check run appears in it.
    refresh();
}

} // namespace mosswick
