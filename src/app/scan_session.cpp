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
    return kHostsPerSubnet;
}

bool ScanSession::publishResults()
{
    // The list view follows here, not per result, so the ring's count and
    // the rows shown always come from the same moment.
    if (!m_resultsDirty)
        return false;
    m_resultsDirty = false;
    m_resultsModel->sync(m_results);
    emit resultsChanged(std::exchange(m_remeasured, false));
    return true;
}

void ScanSession::notifyAll()
{
    publishResults();
    emit stateChanged();
    emit progressChanged();
    emit resultCountChanged();
}

QString ScanSession::subnetErrorText()
{
    return tr("Subnet: three numbers from 0 to 255, like 104.16.5");
}

void ScanSession::setStatusMessage(std::function<QString()> wording)
{
    m_statusMessage = wording();
    m_statusWording = std::move(wording);
}

void ScanSession::retranslate()
{
    if (m_statusMessage && m_statusWording)
        m_statusMessage = m_statusWording();
    if (!m_subnetError.isEmpty())
        m_subnetError = subnetErrorText();
    if (!m_resultsAge.isEmpty() && m_ageWording)
        m_resultsAge = m_ageWording();
    m_failures->publish();
    notifyAll();
}

QString ScanSession::statusLine() const
{
    return m_statusMessage.value_or(readyStatusLine());
}

QString ScanSession::scanDescription() const
{
    if (!m_subnetError.isEmpty())
        return m_subnetError; // beside the start button, whatever the last scan did
    return mosswick::scanDescription(m_status, statusLine(), m_groupPass);
}

bool ScanSession::hasAnyResults() const
{
    if (!m_intake.multiGroups())
        return hasResults();
    for (const auto &list : m_groupResults)
        if (!list.isEmpty())
            return true;
    return false;
}

void ScanSession::onLinksParsed()
{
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
    m_groupResults.clear();
    m_groupPass = {};
    notifyAll();
}

void ScanSession::selectGroup(int index)
{
    const QList<VlessConfig> leaders = m_intake.groupLeaders();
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
        if (m_scanAbort)
            m_scanAbort->abort();
        notifyAll();
        co_return;
    }
    if (trimField(m_intake.domainField()->text()).isEmpty() || trimField(m_intake.uuidField()->text()).isEmpty()) {
        emit toast(tr("Paste a VLESS config first to load your server"));
        setStatusMessage([] { return tr("Please paste a VLESS config above to load your server."); });
        notifyAll();
        co_return;
    }
    if (!acceptSubnet() || (m_startGate && !m_startGate(m_intake.scanSubnet(), m_intake.port())))
        co_return;
    auto scan = scanServers(m_intake.scanTargets());
    co_await scan;
}

QCoro::Task<> ScanSession::scanServers(QList<ScanTarget> targets)
{
    // One server is a list of one; several are scanned in turn, each group's
    // list kept, and the first group's shown at the end.
    const bool several = targets.size() >= 2;
    beginScan();
    if (several) {
        m_groupResults.clear();
        m_selectedGroup = 0;
    } else {
        beginServerPass();
    }
    emit resultsChanged(true);
    notifyAll();

    const QString subnet = m_intake.scanSubnet();
    const QList<int> ports = m_ports ? m_ports() : QList<int>{};
    const qsizetype n = targets.size();
    QPointer<ScanSession> self(this);
    QList<ScanResult> ranked;
    for (qsizetype i = 0; i < n && !m_stopRequested; ++i) {
        const ScanTarget &target = targets.at(i);
        if (several) {
            m_selectedGroup = int(i);
            m_groupPass = {int(i + 1), int(n)};
            beginServerPass();
            emit resultsChanged(false);
            notifyAll();
        }
        // Arguments built as named values first: g++ 12 mishandles non-trivial
        // temporaries inside a co_await expression.
        // A row on the link's own port names no port, as before there were several.
        const int own = target.probe.port;
        ScanProgress progress = [self, several, own](int finished, int total, const ScanResult &r) {
            if (self)
                self->onProgress(withoutOwnPort(r, own), scaledToHosts(finished, total), !several);
        };
        ShouldStop shouldStop = [self] { return !self || self->m_stopRequested; };
        auto scan = m_scan(subnet, target.probe, ports, m_scanAbort, ScanEvents{progress, shouldStop});
        ranked = co_await scan;
        for (ScanResult &r : ranked)
            r = withoutOwnPort(r, own);
        if (!self)
            co_return;
        recordScan(target.probe, subnet, m_stopRequested);
        if (several) {
            m_groupResults.insert(target.groupKey, ranked);
            settleResults(ranked);
            emit resultsChanged(false);
            notifyAll();
        }
    }

    flushProgress();
    if (several) {
        m_groupPass = {};
        const QList<ScanResult> first = m_groupResults.value(targets.first().groupKey);
        if (m_selectedGroup == 0)
            settleResults(first);
        else
            replaceResults(first);
        m_selectedGroup = 0;
        emit resultsChanged(false);
    } else {
        settleResults(ranked);
        // Links parsed while the scan ran (a pending typed link) count too.
        if (!m_intake.configs().isEmpty())
            m_groupResults.insert(groupKeyOf(m_intake.groupLeaders().first()), ranked);
        emit resultsChanged(true);
    }
    m_status = m_stopRequested ? ScanStatus::Stopped : ScanStatus::Done;
    m_statusMessage.reset();
    m_failures->publish();
    notifyAll();
}

bool ScanSession::acceptSubnet()
{
    QString subnet = trimField(m_intake.subnetField()->text());
    if (subnet.isEmpty())
        return true; // the default range stands in
    if (!subnet.endsWith(u'.'))
        subnet += u'.';
    // Three plain octets and a host make a plain address; "abc", a CIDR block
    // or "010.1.1" do not, and would only make every probe fail.
    if (isPlainIpv4(QString(subnet + u'1'))) {
        m_subnetError.clear();
        return true;
    }
    m_subnetError = subnetErrorText();
    setStatusMessage(subnetErrorText);
    notifyAll();
    return false;
}

void ScanSession::onProgress(const ScanResult &result, int finished, bool singleServer)
{
    m_scanned = finished;
    m_currentIp = result.ip;
    m_failures->add(result);
    m_scanOutcomes.append(result);
    if (result.ok) {
        insertSorted(result);
        m_resultsDirty = true;
        m_remeasured = m_remeasured || singleServer;
    }
    notifyProgress();
}

void ScanSession::notifyProgress()
{
    if (!m_progressTimer.isActive()) {
        publishProgress();
        m_progressTimer.start();
    } else {
        m_progressDirty = true;
    }
}

void ScanSession::publishProgress()
{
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
    m_results.insert(at - m_results.cbegin(), result);
}

void ScanSession::replaceResults(const QList<ScanResult> &results)
{
    m_results = results;
    m_resultsDirty = false;
    m_remeasured = false;
    m_resultsModel->reset(results);
}

void ScanSession::settleResults(const QList<ScanResult> &results)
{
    m_results = results;
    m_resultsDirty = false;
    m_remeasured = false;
    m_resultsModel->sync(results);
}

} // namespace mosswick
