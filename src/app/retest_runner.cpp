/*
 * Re-tests the addresses of builder rows. testTask groups the rows by link and marks their keys as
 * testing. It then probes one group at a time through probeGroup, which records each key's delay,
 * and its change against an earlier delay, in m_tested. Finally, measureSpeedsTask downloads
 * through the addresses still alive, filling m_speeds or m_speedFailed while m_speedPending marks
 * the downloads in flight. Each stage emits changed so the view can re-read the state.
 */
#include "app/retest_runner.h"

#include <QPointer>

namespace mosswick {

RetestRunner::RetestRunner(ServerIntake &intake, ScanSession &session, ProbeEngine &probeEngine,
                           const AppTimings &timings, QObject *parent)
    : QObject(parent)
    , m_intake(intake)
    , m_session(session)
    , m_probeEngine(probeEngine)
{
    // One shot per finished test: on timeout every shown delta is zeroed, so the change against
    // the earlier delay stays visible for deltaHold and then clears.
    m_deltaTimer.setSingleShot(true);
    m_deltaTimer.setInterval(timings.deltaHold);
    connect(&m_deltaTimer, &QTimer::timeout, this, [this] {
        for (Tested &t : m_tested)
            t.delta = 0;
        emit changed();
    });
}

QString RetestRunner::testKey(int configIndex, const QString &ip) const
{
    if (!several())
        return ip;
    return QString::number(configIndex) + u'|' + ip;
}

SpeedState RetestRunner::speedState(const QString &key) const
{
    // A running download outranks an earlier result, and a measured speed outranks a failed one.
    if (m_speedPending.contains(key))
        return SpeedState::Measuring;
    if (m_speeds.contains(key))
        return SpeedState::Measured;
    if (m_speedFailed.contains(key))
        return SpeedState::Failed;
    return SpeedState::None;
}

void RetestRunner::clear()
{
    m_tested.clear();
    m_speeds.clear();
    m_speedFailed.clear();
}

QList<RetestRunner::Group> RetestRunner::groupsOf(const QList<ConfigRow> &rows) const
{
    // Grouped by link in order of first appearance; one group is probed at a time.
    QList<Group> groups;
    QHash<int, qsizetype> groupAt;
    QSet<QString> keys;
    for (const ConfigRow &row : rows) {
        // Rows without an address are skipped, and a key seen before is tested only once. Example:
        // rows (0,A), (1,B), (0,C), (0,A) give group 0 with A and C, then group 1 with B.
        if (!row.ip)
            continue;
        const QString key = testKey(row.configIndex, *row.ip);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        if (!groupAt.contains(row.configIndex)) {
            groupAt.insert(row.configIndex, groups.size());
            groups.append(Group{row.configIndex, {}});
        }
        groups[groupAt.value(row.configIndex)].jobs.append({*row.ip, key});
    }
    return groups;
}

std::optional<ProbeTarget> RetestRunner::targetOf(int configIndex, const std::optional<ProbeTarget> &single) const
{
    if (single)
        return single;
    // An index past the current links yields no target, and testTask then reports the test as
    // failed.
    if (configIndex >= m_intake.configs().size())
        return std::nullopt;
    return ServerIntake::probeTargetOf(m_intake.configs().at(configIndex));
}

DelayMap RetestRunner::knownDelays(int configIndex, bool severalLinks) const
{
    // With one link, delays are compared with the session's scan results. With several links they
    // are compared with the results held for that link's group, and an unknown index gives an
    // empty map.
    if (!severalLinks)
        return WorkbenchModel::delayByIp(m_session.results());
    const QList<VlessConfig> &configs = m_intake.configs();
    if (configIndex < 0 || configIndex >= configs.size())
        return {};
    return WorkbenchModel::delayByIp(m_session.groupResults().value(groupKeyOf(configs.at(configIndex))));
}

QCoro::Task<> RetestRunner::testTask(QList<ConfigRow> rows)
{
    // While a test runs, a second call returns at once without touching any state.
    if (m_testing)
        co_return;
    QList<Group> groups = groupsOf(rows);
    if (groups.isEmpty()) {
        emit toast(tr("Nothing to test yet"));
        co_return;
    }
    // With several links each group goes through its own link.
    std::optional<ProbeTarget> single;
    if (!several()) {
        single = m_intake.probeTarget();
        if (!single) {
            emit toast(tr("No config loaded — paste a VLESS link first."));
            co_return;
        }
    }

    m_testing = true;
    m_testingKeys.clear();
    for (const Group &group : std::as_const(groups)) {
        for (const Job &job : group.jobs) {
            m_testingKeys.insert(job.key);
            // Earlier speed outcomes of the keys about to be tested are dropped so that they do
            // not show beside the new delays.
            m_speeds.remove(job.key);
            m_speedFailed.remove(job.key);
        }
    }
    emit changed();

    // The runner can be destroyed during any await; after each await a null `self` ends the
    // coroutine before any member is touched.
    QPointer<RetestRunner> self(this);
    for (const Group &group : std::as_const(groups)) {
        // The links can be replaced while an earlier group is probed.
        const std::optional<ProbeTarget> target = targetOf(group.configIndex, single);
        bool probed = false;
        if (target) {
            auto probe = probeGroup(group, *target, knownDelays(group.configIndex, !single));
            probed = co_await probe;
            if (!self)
                co_return;
        }
        if (!probed) {
            emit toast(tr("Test failed"));
            // With groups cleared, the speed pass below does nothing, yet the tail that resets
            // m_testing is still reached.
            groups.clear(); // nothing more to measure
            break;
        }
    }

    // The delays are in: show them, then what the clean addresses carry.
    m_testingKeys.clear();
    emit changed();
    auto speeds = measureSpeedsTask(groups, single);
    co_await speeds;
    if (!self)
        co_return;

    m_testing = false;
    m_testingKeys.clear();
    emit changed();
    m_deltaTimer.start(); // restarts a pending one
}

QCoro::Task<bool> RetestRunner::probeGroup(Group group, ProbeTarget target, DelayMap known)
{
    QHash<QString, std::optional<int>> previous;
    QStringList addresses;
    for (const Job &job : std::as_const(group.jobs)) {
        // Against the last re-test while it found the address alive, else the scan.
        const auto t = m_tested.constFind(job.key);
        // The baseline is read before the probe overwrites m_tested: the last re-test's delay
        // while that test found the address alive, else the scan's delay, else none.
        if (t != m_tested.constEnd() && !t->dead)
            previous.insert(job.key, t->ms);
        else
            previous.insert(job.key, known.contains(job.ip) ? std::optional<int>(known.value(job.ip)) : std::nullopt);
        addresses.append(job.ip);
    }

    QPointer<RetestRunner> self(this);
    QHash<QString, ScanResult> results;
    bool failed = false;
    try {
        auto probe = m_probeEngine.testIps(target, addresses);
        results = co_await probe;
    } catch (...) {
        failed = true; // a genuine engine error, told as a failed test
    }
    if (!self || failed)
        co_return false;

    for (const Job &job : std::as_const(group.jobs)) {
        const auto r = results.constFind(job.ip);
        // An address missing from the results, or present but not ok, is recorded as dead.
        if (r == results.constEnd() || !r->ok) {
            m_tested.insert(job.key, kDeadTested);
            continue;
        }
        const std::optional<int> before = previous.value(job.key);
        // The delta is the earlier delay minus the new one, so a positive value means faster: 180
        // ms before and 150 ms now gives 30. Without a baseline the delta is 0.
        m_tested.insert(job.key, Tested{r->delayMs, before ? *before - r->delayMs : 0, false});
    }
    co_return true;
}

QCoro::Task<> RetestRunner::measureSpeedsTask(QList<Group> groups, std::optional<ProbeTarget> single)
{
    QPointer<RetestRunner> self(this);
    for (const Group &group : std::as_const(groups)) {
        const std::optional<ProbeTarget> target = targetOf(group.configIndex, single);
        if (!target)
            break; // the links were replaced meanwhile
        QStringList addresses;
        QStringList keys;
        for (const Job &job : group.jobs) {
            const auto t = m_tested.constFind(job.key);
            if (t == m_tested.constEnd() || t->dead)
                continue; // a dead address has nothing to carry
            addresses.append(job.ip);
            keys.append(job.key);
        }
        if (addresses.isEmpty())
            continue;
        for (const QString &key : std::as_const(keys))
            m_speedPending.insert(key);
        emit changed();
        QHash<QString, double> measured;
        try {
            auto measure = m_probeEngine.measureSpeeds(*target, addresses);
            measured = co_await measure;
        } catch (...) {
            // Reported per row below: no speed is a failed download.
        }
        if (!self)
            co_return;
        QHash<QString, double> counted;
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            m_speedPending.remove(keys[i]);
            // A download that carried nothing measured no speed.
            if (measured.value(addresses[i], 0.0) > 0) {
                m_speeds.insert(keys[i], measured.value(addresses[i]));
                counted.insert(addresses[i], measured.value(addresses[i]));
            } else {
                m_speedFailed.insert(keys[i]);
            }
        }
        emit changed();
        // Sent only with one link and only for the addresses that carried something, keyed by bare
        // address.
        if (!several() && !counted.isEmpty())
            emit speedsMeasured(counted);
    }
}

} // namespace mosswick
