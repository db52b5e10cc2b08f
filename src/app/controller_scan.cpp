// Scan orchestration: start and stop, one server or every server group in
// turn, ranked results as they arrive, throttled progress notifications.

#include "app/controller.h"

#include "engine/ipv4_text.h"

#include <QPointer>

namespace mosswick {

namespace {

QString orSlash(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("/") : path;
}

} // namespace

void AppController::toggleScan()
{
    toggleScanTask();
}

QString AppController::scanSubnetText() const
{
    QString subnet = trimField(m_subnetField->text());
    if (subnet.isEmpty())
        subnet = kDefaultSubnet;
    if (!subnet.endsWith(u'.'))
        subnet += u'.';
    return subnet;
}

QCoro::Task<> AppController::toggleScanTask()
{
    if (m_status == ScanStatus::scanning) {
        // A stop request: the running scan winds down by itself.
        m_stopRequested = true;
        if (m_scanAbort)
            m_scanAbort->abort();
        notify();
        co_return;
    }
    if (trimField(m_domainField->text()).isEmpty() || trimField(m_uuidField->text()).isEmpty()) {
        emit toast(QStringLiteral("Paste a VLESS config first to load your server"));
        m_statusMessage = QStringLiteral("Please paste a VLESS config above to load your server.");
        notify();
        co_return;
    }
    if (!acceptSubnet())
        co_return;
    if (groupLeaders().size() >= 2) {
        auto groups = scanGroups();
        co_await groups;
        co_return;
    }

    m_statusMessage.reset();
    m_stopRequested = false;
    m_scanAbort = std::make_shared<ScanAbort>();
    m_status = ScanStatus::scanning;
    m_scanned = 0;
    replaceResults({});
    m_currentIp.reset();
    m_failures->clear();
    m_failures->publish();
    m_resultsAge.clear();
    m_scanOutcomes.clear();
    m_scanStartedAt = QDateTime::currentDateTimeUtc();
    onResultsChanged();
    notify();

    const bool fromLinks = !m_configs.isEmpty();
    const VlessConfig leader = fromLinks ? groupLeaders().first() : VlessConfig{};
    const QString domain = fromLinks ? leader.domain : trimField(m_domainField->text());
    const QString uuid = fromLinks ? leader.uuid : trimField(m_uuidField->text());
    const QString path = orSlash(fromLinks ? leader.path : trimField(m_pathField->text()));
    const int port = fromLinks ? leader.port : m_port;

    // Arguments built as named values first: g++ 12 mishandles non-trivial
    // temporaries inside a co_await expression.
    QPointer<AppController> self(this);
    ScanProgress progress = [self](int finished, int, const ScanResult &r) {
        if (self)
            self->onProgress(r, finished, true);
    };
    ShouldStop shouldStop = [self] { return !self || self->m_stopRequested; };
    const QString subnet = scanSubnetText();
    auto scan = m_scan(subnet, ProbeTarget{domain, uuid, path, port}, m_scanAbort, ScanEvents{progress, shouldStop});
    const QList<ScanResult> ranked = co_await scan;
    if (!self)
        co_return;
    VlessConfig scanned = fromLinks ? leader : VlessConfig{};
    scanned.domain = domain;
    scanned.uuid = uuid;
    scanned.path = path;
    scanned.port = port;
    recordScan(scanned, subnet, m_stopRequested);

    flushProgress();
    settleResults(ranked);
    // Links parsed while the scan ran (a pending typed link) count too.
    if (!m_configs.isEmpty())
        m_groupResults.insert(groupKeyOf(groupLeaders().first()), ranked);
    onResultsChanged();
    m_status = m_stopRequested ? ScanStatus::stopped : ScanStatus::done;
    m_statusMessage.reset();
    m_failures->publish();
    notify();
}

QCoro::Task<> AppController::scanGroups()
{
    const QList<VlessConfig> leaders = groupLeaders();
    m_statusMessage.reset();
    m_stopRequested = false;
    m_scanAbort = std::make_shared<ScanAbort>();
    m_status = ScanStatus::scanning;
    m_groupResults.clear();
    m_tested.clear();
    m_selectedGroup = 0;
    m_failures->clear();
    m_failures->publish();
    m_resultsAge.clear();
    notify();

    const QString subnet = scanSubnetText();
    const qsizetype n = leaders.size();
    QPointer<AppController> self(this);
    for (qsizetype i = 0; i < n && !m_stopRequested; ++i) {
        const VlessConfig &leader = leaders.at(i);
        m_selectedGroup = int(i);
        m_groupProgressLabel = QStringLiteral("Server %1 of %2").arg(i + 1).arg(n);
        m_scanned = 0;
        replaceResults({});
        m_currentIp.reset();
        m_scanOutcomes.clear();
        m_scanStartedAt = QDateTime::currentDateTimeUtc();
        refreshRows();
        notify();

        ScanProgress progress = [self](int finished, int, const ScanResult &r) {
            if (self)
                self->onProgress(r, finished, false);
        };
        ShouldStop shouldStop = [self] { return !self || self->m_stopRequested; };
        auto scan = m_scan(subnet, ProbeTarget{leader.domain, leader.uuid, orSlash(leader.path), leader.port},
                           m_scanAbort, ScanEvents{progress, shouldStop});
        const QList<ScanResult> ranked = co_await scan;
        if (!self)
            co_return;
        recordScan(leader, subnet, m_stopRequested);

        m_groupResults.insert(groupKeyOf(leader), ranked);
        settleResults(ranked);
        refreshRows();
        notify();
    }

    flushProgress();
    m_groupProgressLabel.clear();
    const QList<ScanResult> first = m_groupResults.value(groupKeyOf(leaders.first()));
    if (m_selectedGroup == 0)
        settleResults(first);
    else
        replaceResults(first);
    m_selectedGroup = 0;
    refreshRows();
    m_status = m_stopRequested ? ScanStatus::stopped : ScanStatus::done;
    m_statusMessage.reset();
    m_failures->publish();
    notify();
}

bool AppController::acceptSubnet()
{
    QString subnet = trimField(m_subnetField->text());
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
    m_subnetError = QStringLiteral("Subnet: three numbers from 0 to 255, like 104.16.5");
    m_statusMessage = m_subnetError;
    notify();
    return false;
}

void AppController::onProgress(const ScanResult &result, int finished, bool singleServer)
{
    m_scanned = finished;
    m_currentIp = result.ip;
    m_failures->add(result);
    m_scanOutcomes.append(result);
    if (result.ok) {
        insertSorted(result);
        if (singleServer)
            onResultsChanged();
    }
    notifyProgress();
}

void AppController::notifyProgress()
{
    if (!m_progressTimer.isActive()) {
        notify();
        m_progressTimer.start();
    } else {
        m_progressDirty = true;
    }
}

void AppController::flushProgress()
{
    m_progressTimer.stop();
    m_progressDirty = false;
}

void AppController::insertSorted(const ScanResult &result)
{
    // Equal delays keep finishing order: the newcomer goes after them.
    const auto at = std::find_if(m_results.cbegin(), m_results.cend(),
                                 [&](const ScanResult &r) { return r.delayMs > result.delayMs; });
    // The list view follows at the next notification (see notify()), so the
    // ring's count and the rows shown always come from the same moment.
    m_results.insert(at - m_results.cbegin(), result);
}

void AppController::replaceResults(const QList<ScanResult> &results)
{
    m_results = results;
    m_resultsModel->reset(results);
}

void AppController::settleResults(const QList<ScanResult> &results)
{
    m_results = results;
    m_resultsModel->sync(results);
}

void AppController::onResultsChanged()
{
    m_tested.clear();
    refreshRows();
}

void AppController::refreshRows()
{
    m_rows = computeRows();
}

QList<ConfigRow> AppController::computeRows() const
{
    if (m_configs.size() < 2)
        return WorkbenchModel::assignments(m_genCount, m_customPicks, m_genMode, m_results);
    return WorkbenchModel::assignmentsMulti(m_configs, m_customPicks, m_genMode, m_groupResults);
}

} // namespace mosswick
