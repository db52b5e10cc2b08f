/*
 * Runs one scan at a time for the intake's server or groups: toggleScan either asks the running
 * scan to stop or checks the fields and subnet and starts scanServers, which runs scanRange or
 * discoverRange per target and then settles, measures and ranks the list. Results arrive through
 * onProgress, which sorts clean ones into m_results and marks them dirty; the view model follows
 * only when progress is published, at most once per throttle interval through a single-shot timer.
 * With several targets each group's list is kept in m_groupResults and the first group's is shown
 * at the end. Translated texts are kept as functions so retranslate can word them again.
 */
#include "app/scan_session.h"

#include "app/port_rows.h"
#include "engine/ipv4_address.h"
#include "engine/scan_options.h"

#include <QPointer>

namespace mosswick {

ScanSession::ScanSession(ServerIntake &intake, SubnetScan scan, const AppTimings &timings, QObject *parent)
    : QObject(parent)
    , m_intake(intake)
    , m_scan(std::move(scan))
    , m_resultsModel(new ResultsModel(this))
    , m_failures(new FailureSummary(this))
{
    // Single-shot as a throttle: the first tick publishes at once and opens the window, later ones
    // inside it only set m_progressDirty.
    m_progressTimer.setSingleShot(true);
    m_progressTimer.setInterval(timings.progressThrottle);
    m_progressTimer.setObjectName(QStringLiteral("progressTick")); // found by bench_home
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_progressDirty) {
            // Restart the window with this notification, so a result right
            // after it waits too: never more than one per throttle interval.
            m_progressDirty = false;
            publishProgress();
            m_progressTimer.start();
        }
    });
    connect(&intake, &ServerIntake::linksParsed, this, &ScanSession::onLinksParsed);
    connect(&intake, &ServerIntake::linksDropped, this, &ScanSession::onLinksDropped);
    connect(intake.subnetField(), &TextHolder::textChanged, this, [this] {
        m_subnetError.clear(); // the refusal spoke of the text before this edit
        emit stateChanged();
    });
}

int ScanSession::hostCount() const
{
    // Set per server pass; during a discovery it is the sum of both stages' planned tests.
    return m_runTotal;
}

bool ScanSession::publishResults()
{
    // The list view follows here, not per result, so the ring's count and
    // the rows shown always come from the same moment.
    if (!m_resultsDirty)
        return false;
    // m_remeasured is read and cleared in one step, so only the first publish after a
    // single-server result reports it.
    m_resultsDirty = false;
    m_resultsModel->sync(m_results);
    emit resultsChanged(std::exchange(m_remeasured, false));
    return true;
}

void ScanSession::notifyAll()
{
    // Results are synced before the signals, so views reading counts see the same list.
    publishResults();
    emit stateChanged();
    emit progressChanged();
    emit resultCountChanged();
}

void ScanSession::setStatusMessage(std::function<QString()> wording)
{
    m_statusMessage = wording();
    m_statusWording = std::move(wording);
}

void ScanSession::retranslate()
{
    // Each text is worded again only while it is still shown: a set message, a non-empty subnet
    // error or age.
    if (m_statusMessage && m_statusWording)
        m_statusMessage = m_statusWording();
    if (!m_subnetError.isEmpty() && m_subnetWording)
        m_subnetError = m_subnetWording();
    if (!m_resultsAge.isEmpty() && m_ageWording)
        m_resultsAge = m_ageWording();
    m_failures->publish();
    notifyAll();
}

QString ScanSession::statusLine() const
{
    // With no kept message the ready line of the current state is shown.
    return m_statusMessage.value_or(readyStatusLine());
}

QString ScanSession::scanDescription() const
{
    if (!m_subnetError.isEmpty())
        return m_subnetError; // beside the start button, whatever the last scan did
    // While scanning, the stage text, prefixed with the group label when several groups run, takes
    // the place of the general description.
    if (m_status == ScanStatus::Scanning && !m_stageText.isEmpty()) {
        const QString group = groupProgressLabel();
        return group.isEmpty() ? m_stageText : tr("%1 — %2").arg(group, m_stageText);
    }
    return mosswick::scanDescription(m_status, statusLine(), m_groupPass);
}

bool ScanSession::hasAnyResults() const
{
    // With one group only the shown list counts; with several, any group's kept list does.
    if (!m_intake.multiGroups())
        return hasResults();
    for (const auto &list : m_groupResults)
        if (!list.isEmpty())
            return true;
    return false;
}

void ScanSession::onLinksParsed()
{
    // New links void the kept group lists and selection; with two or more configs the shown
    // results are reset too, and resultsChanged(true) voids re-test figures.
    m_groupResults.clear();
    m_selectedGroup = 0;
    m_groupPass = {};
    if (m_intake.configs().size() >= 2) {
        replaceResults({});
        emit resultsChanged(true);
    }
    notifyAll();
}

void ScanSession::onLinksDropped()
{
    // The shown results and the selected group stay; only the kept lists and the pass go.
    m_groupResults.clear();
    m_groupPass = {};
    notifyAll();
}

void ScanSession::selectGroup(int index)
{
    const QList<VlessConfig> leaders = m_intake.groupLeaders();
    // An out-of-range index or the current group does nothing; a group with no kept list shows an
    // empty list, since value() returns one.
    if (index < 0 || index >= leaders.size() || index == m_selectedGroup)
        return;
    m_selectedGroup = index;
    replaceResults(m_groupResults.value(groupKeyOf(leaders.at(index))));
    emit resultsChanged(false);
    notifyAll();
}

void ScanSession::toggleScan()
{
    toggleScanTask();
}

void ScanSession::beginScan()
{
    // A fresh abort token per scan, the failure summary published empty, and the restored age
    // cleared since the results shown are about to be replaced.
    m_statusMessage.reset();
    m_stopRequested = false;
    m_scanAbort = std::make_shared<ScanAbort>();
    m_status = ScanStatus::Scanning;
    m_failures->clear();
    m_failures->publish();
    m_resultsAge.clear();
}

void ScanSession::beginServerPass()
{
    m_scanned = 0;
    m_measures.clear();
    m_resultsModel->setMeasures(m_measures);
    const int subnets = m_range.subnetCount();
    m_stageText.clear();
    if (m_range.discovered()) {
        // Until the sampling stage plans its tests: the most both stages take.
        const DiscoveryOptions plan;
        m_samplingTotal = subnets * plan.perSubnet * m_portCount;
        m_scanningTotal = std::min(subnets, plan.topSubnets) * kHostsPerSubnet * m_portCount;
        m_runTotal = m_samplingTotal + m_scanningTotal;
    } else {
        // A /22 is four /24s: with two ports the run takes 4 × kHostsPerSubnet × 2 tests.
        m_runTotal = subnets * kHostsPerSubnet * m_portCount;
        if (subnets > 1)
            m_stageText = tr("Scanning %n /24s, each address through a real tunnel…", "", subnets);
    }
    replaceResults({});
    m_currentIp.reset();
    m_scanOutcomes.clear();
    m_scanStartedAt = QDateTime::currentDateTimeUtc();
}

QCoro::Task<> ScanSession::toggleScanTask()
{
    if (m_status == ScanStatus::Scanning) {
        // A stop request: the running scan winds down by itself.
        m_stopRequested = true;
        // The abort token is tripped as well as the flag, so work in flight can end early and no
        // further target starts.
        if (m_scanAbort)
            m_scanAbort->abort();
        notifyAll();
        co_return;
    }
    // Both the domain and the UUID fields must be filled before the subnet is looked at.
    if (trimField(m_intake.domainField()->text()).isEmpty() || trimField(m_intake.uuidField()->text()).isEmpty()) {
        emit toast(tr("Paste a VLESS config first to load your server"));
        setStatusMessage([] { return tr("Please paste a VLESS config above to load your server."); });
        notifyAll();
        co_return;
    }
    // A refused subnet has already set its message; a gate returning false holds the scan back
    // with nothing set here.
    if (!acceptSubnet() || (m_startGate && !m_startGate(m_range.firstSubnet(), m_intake.port())))
        co_return;
    auto scan = scanServers(m_intake.scanTargets());
    co_await scan;
}

QCoro::Task<> ScanSession::scanServers(QList<ScanTarget> targets)
{
    // One server is a list of one; several are scanned in turn, each group's
    // list kept, and the first group's shown at the end.
    const bool several = targets.size() >= 2;
    const QList<int> ports = m_ports ? m_ports() : QList<int>{};
    // No chosen ports counts as one, the link's own, for every total.
    m_portCount = std::max(1, int(ports.size()));
    beginScan();
    // With several targets each pass begins inside the loop; one target begins its only pass here.
    if (several) {
        m_groupResults.clear();
        m_selectedGroup = 0;
    } else {
        beginServerPass();
    }
    emit resultsChanged(true);
    notifyAll();

    const qsizetype n = targets.size();
    QPointer<ScanSession> self(this);
    QList<ScanResult> ranked;
    // The stop flag is checked between targets, so groups not yet scanned are skipped while the
    // running one winds down.
    for (qsizetype i = 0; i < n && !m_stopRequested; ++i) {
        const ScanTarget &target = targets.at(i);
        if (several) {
            m_selectedGroup = int(i);
            m_groupPass = {int(i + 1), int(n)};
            beginServerPass();
            emit resultsChanged(false);
            notifyAll();
        }
        // A row on the link's own port names no port, as before there were several.
        const int own = target.probe.port;
        auto scan = scanRange(target.probe, ports, !several);
        ranked = co_await scan;
        for (ScanResult &r : ranked)
            r = withoutOwnPort(r, own);
        // The object may have been destroyed during the await; nothing more is touched then.
        if (!self)
            co_return;
        // Each target's run is recorded, stopped or not.
        recordScan(target.probe, m_stopRequested);
        if (several) {
            // The view already shows this group's rows, so settling moves only the differences.
            m_groupResults.insert(target.groupKey, ranked);
            settleResults(ranked);
            emit resultsChanged(false);
            notifyAll();
        }
    }

    // Any deferred publish is dropped; notifyAll at the end publishes everything.
    flushProgress();
    if (several) {
        m_groupPass = {};
        const QList<ScanResult> first = m_groupResults.value(targets.first().groupKey);
        // If the first group is the one shown only differences move; otherwise its list replaces
        // the rows.
        if (m_selectedGroup == 0)
            settleResults(first);
        else
            replaceResults(first);
        m_selectedGroup = 0;
        emit resultsChanged(false);
    } else {
        settleResults(ranked);
        // Measuring runs only for one target whose scan was not stopped.
        if (!m_stopRequested && !targets.isEmpty()) {
            auto measuring = measureClean(targets.first().probe);
            co_await measuring;
            if (!self)
                co_return;
        }
        // Without tuning the list stays in delay order.
        if (m_tuning)
            rankBy(m_results, m_tuning->order(), m_measures);
        m_resultsModel->setMeasures(m_measures);
        settleResults(m_results);
        ranked = m_results;
        // Links parsed while the scan ran (a pending typed link) count too.
        if (!m_intake.configs().isEmpty())
            m_groupResults.insert(groupKeyOf(m_intake.groupLeaders().first()), ranked);
        emit resultsChanged(true);
    }
    // Stopped whenever a stop was asked during the run, even if the last target had finished.
    m_status = m_stopRequested ? ScanStatus::Stopped : ScanStatus::Done;
    m_statusMessage.reset();
    m_failures->publish();
    notifyAll();
}

bool ScanSession::acceptSubnet()
{
    // Empty: the default range stands in. "abc" or "010.1.1" would only make
    // every probe fail, and a block's host bits would name another block.
    const QString typed = trimField(m_intake.subnetField()->text());
    // An empty field falls back to kDefaultSubnet.
    const RangeOrProblem parsed = parseScanRange(typed.isEmpty() ? kDefaultSubnet : typed);
    if (parsed.range) {
        m_range = *parsed.range;
        m_subnetError.clear();
        return true;
    }
    // The wording captures the parse result so the reason can be worded again on a language
    // switch.
    m_subnetWording = [parsed] { return rangeProblemText(parsed); };
    m_subnetError = m_subnetWording();
    setStatusMessage(m_subnetWording);
    notifyAll();
    return false;
}

QString ScanSession::rangeProblemText(const RangeOrProblem &parsed)
{
    // none and notThreeOctets both fall through to the three-octet hint after the switch.
    switch (parsed.problem) {
    case RangeProblem::none:
    case RangeProblem::notThreeOctets:
        break;
    case RangeProblem::notBlock:
        return tr("Subnet: a block is written as its first address and size, like 104.16.0.0/12");
    case RangeProblem::tooLarge:
        return tr("Subnet: /%1 is too large; blocks from /8 to /24 only").arg(parsed.prefix);
    case RangeProblem::tooSmall:
        return tr("Subnet: /%1 is smaller than a /24; blocks from /8 to /24 only").arg(parsed.prefix);
    case RangeProblem::hostBits:
        return tr("Subnet: that block starts at %1").arg(parsed.blockStart);
    }
    return tr("Subnet: three numbers from 0 to 255, like 104.16.5");
}

QCoro::Task<QList<ScanResult>> ScanSession::scanRange(ProbeTarget server, QList<int> ports, bool singleServer)
{
    // A discovered block goes to the two-stage discovery; any other range is scanned whole by
    // m_scan.
    if (m_range.discovered()) {
        auto discovery = discoverRange(std::move(server), std::move(ports), singleServer);
        co_return co_await discovery;
    }
    QPointer<ScanSession> self(this);
    const int own = server.port;
    // Arguments built as named values first: g++ 12 mishandles non-trivial
    // temporaries inside a co_await expression.
    ScanProgress progress = [self, singleServer, own](int finished, int, const ScanResult &r) {
        if (self)
            self->onProgress(withoutOwnPort(r, own), finished, singleServer);
    };
    // The scan is told to stop when a stop was asked or this object is gone.
    ShouldStop shouldStop = [self] { return !self || self->m_stopRequested; };
    auto scan = m_scan(m_range.text(), std::move(server), std::move(ports), m_scanAbort,
                       ScanEvents{progress, shouldStop});
    co_return co_await scan;
}

QCoro::Task<QList<ScanResult>> ScanSession::discoverRange(ProbeTarget server, QList<int> ports, bool singleServer)
{
    QPointer<ScanSession> self(this);
    const int own = server.port;
    DiscoveryEvents events;
    events.onPlanned = [self](DiscoveryStage stage, int total) {
        if (self)
            self->onDiscoveryPlanned(stage, total);
    };
    // An address sampled and then scanned whole keeps its later result.
    events.onResult = [self, singleServer, own](DiscoveryStage stage, const ScanResult &r) {
        if (self)
            self->onProgress(withoutOwnPort(r, own), self->m_scanned + 1, singleServer,
                             stage == DiscoveryStage::scanning);
    };
    const QList<quint32> subnets = subnetsOf({m_range.block});
    auto discovery = m_discovery(subnets, std::move(server), std::move(ports), m_scanAbort, std::move(events));
    const DiscoveryOutcome outcome = co_await discovery;
    // A stopped discovery keeps its planned total, so the ring shows how far it got.
    if (self && !outcome.stopped) {
        // Done: the ring is full whatever the plan said.
        self->m_runTotal = self->m_scanned;
        self->m_stageText.clear();
    }
    co_return outcome.clean;
}

void ScanSession::onDiscoveryPlanned(DiscoveryStage stage, int total)
{
    if (stage == DiscoveryStage::sampling) {
        m_samplingTotal = total;
        m_stageText = tr("Step 1 of 2: sampling a few addresses of each of %n /24s…", "", m_range.subnetCount());
    } else {
        // By the scanning plan every sample is back, so the sampling total becomes what was
        // actually tested.
        m_samplingTotal = m_scanned; // every sample has come back
        m_scanningTotal = total;
        // Recovers the number of /24s: with two ports, a total of 3 × kHostsPerSubnet × 2 gives 3.
        const int best = total / (kHostsPerSubnet * m_portCount);
        m_stageText = best == 1 ? tr("Step 2 of 2: scanning the best /24 whole…")
                                : tr("Step 2 of 2: scanning the best %n /24s whole…", "", best);
    }
    m_runTotal = m_samplingTotal + m_scanningTotal;
    emit stateChanged();
    emit progressChanged();
}

void ScanSession::onProgress(const ScanResult &result, int finished, bool singleServer, bool replacing)
{
    m_scanned = finished;
    m_currentIp = result.ip;
    m_failures->add(result);
    m_scanOutcomes.append(result);
    // A replacing result first drops any earlier row for its address, which dirties the list even
    // when the new result is not clean.
    if (replacing && m_results.removeIf([&](const ScanResult &r) { return r.ip == result.ip; }) > 0)
        m_resultsDirty = true;
    if (result.ok) {
        insertSorted(result);
        m_resultsDirty = true;
        // Stays set until publishResults reads it.
        m_remeasured = m_remeasured || singleServer;
    }
    notifyProgress();
}

void ScanSession::notifyProgress()
{
    // Outside a window the tick publishes at once and opens one; inside, it waits for the timer's
    // timeout.
    if (!m_progressTimer.isActive()) {
        publishProgress();
        m_progressTimer.start();
    } else {
        m_progressDirty = true;
    }
}

void ScanSession::publishProgress()
{
    // resultCountChanged only when the list actually changed.
    if (publishResults())
        emit resultCountChanged();
    emit progressChanged();
}

void ScanSession::flushProgress()
{
    m_progressTimer.stop();
    m_progressDirty = false;
}

void ScanSession::insertSorted(const ScanResult &result)
{
    // Equal delays keep finishing order: the newcomer goes after them.
    const auto at = std::find_if(m_results.cbegin(), m_results.cend(),
                                 [&](const ScanResult &r) { return r.delayMs > result.delayMs; });
    // Delays 30, 50, 50, 80 and a newcomer of 50: it goes in at index 3, after both 50s and before
    // 80.
    m_results.insert(at - m_results.cbegin(), result);
}

void ScanSession::replaceResults(const QList<ScanResult> &results)
{
    m_results = results;
    // The view is reset to exactly this list, so nothing is left pending to publish.
    m_resultsDirty = false;
    m_remeasured = false;
    m_resultsModel->reset(results);
}

void ScanSession::settleResults(const QList<ScanResult> &results)
{
    m_results = results;
    m_resultsDirty = false;
    m_remeasured = false;
    // Syncing keeps unchanged rows in place; nothing is left pending to publish.
    m_resultsModel->sync(results);
}

} // namespace mosswick
