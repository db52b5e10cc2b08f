// The config builder: mode, count, hand picks, re-tests and row chips.

#include "app/controller.h"
#include "app/typed_pick.h"

#include <QPointer>

#include <stdexcept>

namespace mosswick {

void AppController::setMode(const QString &mode)
{
    if (mode == m_genMode)
        return;
    if (mode != kModeTop && mode != kModeBest && mode != kModeCustom)
        return;
    m_genMode = mode;
    refreshRows();
    persistGenSettings();
    notify();
}

void AppController::setCount(int count)
{
    const int clamped = std::clamp(count, 1, 20);
    if (clamped != m_genCount) {
        m_genCount = clamped;
        persistGenSettings();
    }
    refreshRows();
    notify();
}

void AppController::pickIp(int index, const QString &ip)
{
    m_customPicks.insert(index, ip);
    refreshRows();
    notify();
}

void AppController::persistGenSettings()
{
    // A burst of changes (a held stepper) writes the file once, with the values current then.
    m_genSaveDebounce.start();
}

QString AppController::testKey(int configIndex, const QString &ip) const
{
    if (m_configs.size() < 2)
        return ip;
    return QString::number(configIndex) + u'|' + ip;
}

QList<ScanResult> AppController::resultsForConfig(int index) const
{
    if (index < 0 || index >= m_configs.size())
        return {};
    return m_groupResults.value(groupKeyOf(m_configs.at(index)));
}

DelayMap AppController::delaysForConfig(int index) const
{
    return WorkbenchModel::delayByIp(resultsForConfig(index));
}

int AppController::shortageResultCount() const
{
    int smallest = 0;
    for (const VlessConfig &leader : groupLeaders()) {
        const int n = int(m_groupResults.value(groupKeyOf(leader)).size());
        if (n >= 1 && (smallest == 0 || n < smallest))
            smallest = n;
    }
    return smallest;
}

bool AppController::anyShortage() const
{
    if (m_genMode == kModeBest)
        return false;
    QHash<QString, int> linksPerGroup;
    for (const VlessConfig &c : m_configs)
        ++linksPerGroup[groupKeyOf(c)];
    for (const VlessConfig &leader : groupLeaders()) {
        const QString key = groupKeyOf(leader);
        const qsizetype n = m_groupResults.value(key).size();
        if (n >= 1 && n < linksPerGroup.value(key))
            return true;
    }
    return false;
}

QString AppController::shortageNotice() const
{
    if (m_configs.size() < 2) {
        const int n = int(m_results.size());
        return WorkbenchModel::shortage(m_genCount, m_genMode, n) ? WorkbenchModel::shortageText(n) : QString();
    }
    return anyShortage() ? shortageText() : QString();
}

QList<ScanResult> AppController::pickerResults(int rowIndex) const
{
    if (m_configs.size() < 2)
        return m_results;
    if (rowIndex < 0 || rowIndex >= m_rows.size())
        return {};
    return resultsForConfig(m_rows.at(rowIndex).configIndex);
}

QVariantList AppController::pickerChoices(int rowIndex) const
{
    QVariantList choices;
    for (const ScanResult &r : pickerResults(rowIndex))
        choices.append(QVariantMap{{QStringLiteral("ip"), r.ip}, {QStringLiteral("delayMs"), r.delayMs}});
    return choices;
}

QString AppController::pickTyped(int rowIndex, const QString &text)
{
    QStringList offered;
    for (const ScanResult &r : pickerResults(rowIndex))
        offered.append(r.ip);
    const TypedPick outcome = checkTypedPick(text, offered);
    if (outcome == TypedPick::accepted)
        pickIp(rowIndex, text.trimmed());
    return typedPickMessage(outcome);
}

ChipInfo AppController::chipForRow(const ConfigRow &row) const
{
    if (m_configs.size() < 2 || !row.ip)
        return WorkbenchModel::chipFor(WorkbenchModel::delayByIp(m_results), row.ip, m_tested, m_testing,
                                       m_testingKeys);
    const QString key = testKey(row.configIndex, *row.ip);
    QHash<QString, Tested> outcome;
    if (const auto it = m_tested.constFind(key); it != m_tested.constEnd())
        outcome.insert(*row.ip, *it);
    const QSet<QString> measuring = m_testingKeys.contains(key) ? QSet<QString>{*row.ip} : QSet<QString>{};
    return WorkbenchModel::chipFor(delaysForConfig(row.configIndex), row.ip, outcome, m_testing, measuring);
}

QVariantMap AppController::chipForRowIndex(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    static const char *const kinds[] = {"measuring", "dead", "stale", "latency"};
    const ChipInfo chip = chipForRow(m_rows.at(index));
    return {{"kind", QString::fromLatin1(kinds[int(chip.kind)])},
            {"ms", chip.ms ? QVariant(*chip.ms) : QVariant()},
            {"delta", chip.delta}};
}

void AppController::testThese()
{
    testTheseTask();
}

QCoro::Task<> AppController::testTheseTask()
{
    if (m_testing)
        co_return;

    struct Job {
        int configIndex;
        QString ip;
        QString key;
    };
    QList<Job> jobs;
    QSet<QString> keys;
    for (const ConfigRow &row : std::as_const(m_rows)) {
        if (!row.ip)
            continue;
        const QString key = testKey(row.configIndex, *row.ip);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        jobs.append({row.configIndex, *row.ip, key});
    }
    if (jobs.isEmpty()) {
        emit toast(QStringLiteral("Nothing to test yet"));
        co_return;
    }
    const bool multi = m_configs.size() >= 2;
    std::optional<VlessConfig> base;
    if (!multi) {
        const BaseConfig resolved = resolveBase();
        if (!resolved.config) {
            emit toast(*resolved.message);
            co_return;
        }
        base = resolved.config;
    }

    m_testing = true;
    m_testingKeys = keys;
    notify();

    // Jobs grouped by link, in order of first appearance; one group at a time.
    QList<int> order;
    QHash<int, QList<Job>> groups;
    for (const Job &job : std::as_const(jobs)) {
        if (!groups.contains(job.configIndex))
            order.append(job.configIndex);
        groups[job.configIndex].append(job);
    }

    QPointer<AppController> self(this);
    try {
        for (int index : std::as_const(order)) {
            const QList<Job> group = groups.value(index);
            // The links can be replaced while an earlier group is probed.
            if (multi && index >= m_configs.size())
                throw std::out_of_range("pasted link gone");
            const VlessConfig config = multi ? m_configs.at(index) : *base;
            const DelayMap known = multi ? delaysForConfig(index) : WorkbenchModel::delayByIp(m_results);
            QHash<QString, std::optional<int>> previous;
            QStringList addresses;
            for (const Job &job : group) {
                const auto t = m_tested.constFind(job.key);
                if (t != m_tested.constEnd() && !t->dead)
                    previous.insert(job.key, t->ms);
                else
                    previous.insert(job.key, known.contains(job.ip) ? std::optional<int>(known.value(job.ip))
                                                                    : std::nullopt);
                addresses.append(job.ip);
            }

            auto probe = m_probeEngine.testIps(config, addresses);
            const QHash<QString, ScanResult> results = co_await probe;
            if (!self)
                co_return;

            for (const Job &job : group) {
                const auto r = results.constFind(job.ip);
                if (r == results.constEnd() || !r->ok) {
                    m_tested.insert(job.key, kDeadTested);
                    continue;
                }
                const std::optional<int> before = previous.value(job.key);
                m_tested.insert(job.key, Tested{r->delayMs, before ? *before - r->delayMs : 0, false});
            }
        }
    } catch (...) {
        if (!self)
            co_return;
        emit toast(QStringLiteral("Test failed"));
    }

    m_testing = false;
    m_testingKeys.clear();
    notify();
    m_testTimer.start(); // restarts a pending one
}

} // namespace mosswick
