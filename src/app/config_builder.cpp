#include "app/config_builder.h"

#include "app/typed_pick.h"

#include <QPointer>

#include <stdexcept>

namespace mosswick {

ConfigBuilder::ConfigBuilder(const PrefsStore &prefs, Clipboard &clipboard, ProbeEngine &probeEngine,
                             ServerIntake &intake, ScanSession &session, const AppTimings &timings,
                             QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_clipboard(clipboard)
    , m_probeEngine(probeEngine)
    , m_intake(intake)
    , m_session(session)
    , m_rowsModel(new ConfigRowsModel(this))
    , m_pickerModel(new ResultsModel(this))
    , m_timings(timings)
{
    m_genSaveDebounce.setSingleShot(true);
    m_genSaveDebounce.setInterval(timings.builderSaveDelay);
    m_testTimer.setSingleShot(true);
    m_testTimer.setInterval(timings.deltaHold);
    connect(&m_genSaveDebounce, &QTimer::timeout, this, [this] {
        m_prefs.merge({{"gen_count", m_genCount}, {"gen_mode", buildModeKey(m_genMode).toStdString()}});
    });
    connect(&m_testTimer, &QTimer::timeout, this, [this] {
        for (Tested &t : m_tested)
            t.delta = 0;
        notify();
    });
    connect(&session, &ScanSession::resultsChanged, this, &ConfigBuilder::onResultsChanged);
    // The link count and the rows' link names follow the pasted links.
    connect(&intake, &ServerIntake::changed, this, &ConfigBuilder::refresh);
}

void ConfigBuilder::load(const Json &prefs)
{
    const auto count = prefs.find("gen_count");
    if (count != prefs.end() && count->is_number_integer()) {
        const auto value = count->get<long long>();
        if (value >= 1 && value <= kMaxCount)
            m_genCount = int(value);
    }
    const auto mode = prefs.find("gen_mode");
    if (mode != prefs.end() && mode->is_string()) {
        if (const auto known = buildModeFromKey(QString::fromStdString(mode->get<std::string>())))
            m_genMode = *known;
    }
    m_rows = computeRows();
    m_rowsModel->sync(rowRecords());
}

void ConfigBuilder::notify()
{
    m_rowsModel->sync(rowRecords());
    if (m_pickerRow >= 0)
        m_pickerModel->sync(pickerResults(m_pickerRow));
    emit changed();
}

void ConfigBuilder::refresh()
{
    m_rows = computeRows();
    notify();
}

void ConfigBuilder::onResultsChanged(bool remeasured)
{
    if (remeasured) {
        m_tested.clear();
        m_speeds.clear();
        m_speedFailed.clear();
    }
    refresh();
}

QList<ConfigRow> ConfigBuilder::computeRows() const
{
    const QList<VlessConfig> &configs = m_intake.configs();
    if (configs.size() < 2)
        return WorkbenchModel::assignments(m_genCount, m_customPicks, m_genMode, m_session.results());
    return WorkbenchModel::assignmentsMulti(configs, m_customPicks, m_genMode, m_session.groupResults());
}

QList<ConfigRowView> ConfigBuilder::rowRecords() const
{
    const QList<VlessConfig> &configs = m_intake.configs();
    const bool named = configs.size() >= 2;
    QList<ConfigRowView> out;
    out.reserve(m_rows.size());
    for (const ConfigRow &row : m_rows) {
        const ChipInfo chip = chipForRow(row);
        const QString key = row.ip ? testKey(row.configIndex, *row.ip) : QString();
        ConfigRowView view;
        view.ip = row.ip.value_or(QString());
        view.overridden = row.overridden;
        view.pickStale = row.pickStale;
        view.configIndex = row.configIndex;
        view.name = named ? configs.value(row.configIndex).name : QString();
        view.chipKind = chip.kind;
        view.chipMs = chip.ms.value_or(-1);
        view.chipDelta = chip.delta;
        view.speedState = row.ip ? speedState(key) : SpeedState::None;
        view.speedMbps = m_speeds.value(key, 0.0);
        out.append(view);
    }
    return out;
}

SpeedState ConfigBuilder::speedState(const QString &key) const
{
    if (m_speedPending.contains(key))
        return SpeedState::Measuring;
    if (m_speeds.contains(key))
        return SpeedState::Measured;
    if (m_speedFailed.contains(key))
        return SpeedState::Failed;
    return SpeedState::None;
}

void ConfigBuilder::setMode(BuildMode mode)
{
    if (mode == m_genMode || int(mode) < 0 || int(mode) > int(BuildMode::Custom))
        return; // QML can hand in any number
    m_genMode = mode;
    persistGenSettings();
    refresh();
}

void ConfigBuilder::setCount(int count)
{
    const int clamped = std::clamp(count, 1, kMaxCount);
    if (clamped != m_genCount) {
        m_genCount = clamped;
        persistGenSettings();
    }
    refresh();
}

void ConfigBuilder::pickIp(int index, const QString &ip)
{
    m_customPicks.insert(index, ip);
    refresh();
}

void ConfigBuilder::persistGenSettings()
{
    // A burst of changes (a held stepper) writes the file once, with the values current then.
    m_genSaveDebounce.start();
}

QString ConfigBuilder::testKey(int configIndex, const QString &ip) const
{
    if (m_intake.configs().size() < 2)
        return ip;
    return QString::number(configIndex) + u'|' + ip;
}

QList<ScanResult> ConfigBuilder::resultsForConfig(int index) const
{
    const QList<VlessConfig> &configs = m_intake.configs();
    if (index < 0 || index >= configs.size())
        return {};
    return m_session.groupResults().value(groupKeyOf(configs.at(index)));
}

DelayMap ConfigBuilder::delaysForConfig(int index) const
{
    return WorkbenchModel::delayByIp(resultsForConfig(index));
}

int ConfigBuilder::shortageResultCount() const
{
    int smallest = 0;
    for (const VlessConfig &leader : m_intake.groupLeaders()) {
        const int n = int(m_session.groupResults().value(groupKeyOf(leader)).size());
        if (n >= 1 && (smallest == 0 || n < smallest))
            smallest = n;
    }
    return smallest;
}

bool ConfigBuilder::anyShortage() const
{
    if (m_genMode == BuildMode::Best)
        return false;
    QHash<QString, int> linksPerGroup;
    for (const VlessConfig &c : m_intake.configs())
        ++linksPerGroup[groupKeyOf(c)];
    for (const VlessConfig &leader : m_intake.groupLeaders()) {
        const QString key = groupKeyOf(leader);
        const qsizetype n = m_session.groupResults().value(key).size();
        if (n >= 1 && n < linksPerGroup.value(key))
            return true;
    }
    return false;
}

QString ConfigBuilder::shortageNotice() const
{
    if (m_intake.configs().size() < 2) {
        const int n = int(m_session.results().size());
        return WorkbenchModel::shortage(m_genCount, m_genMode, n) ? WorkbenchModel::shortageText(n) : QString();
    }
    return anyShortage() ? shortageText() : QString();
}

QList<ScanResult> ConfigBuilder::pickerResults(int rowIndex) const
{
    if (m_intake.configs().size() < 2)
        return m_session.results();
    if (rowIndex < 0 || rowIndex >= m_rows.size())
        return {};
    return resultsForConfig(m_rows.at(rowIndex).configIndex);
}

void ConfigBuilder::showPickerFor(int rowIndex)
{
    m_pickerRow = rowIndex;
    notify();
}

QString ConfigBuilder::pickTyped(int rowIndex, const QString &text)
{
    QStringList offered;
    for (const ScanResult &r : pickerResults(rowIndex))
        offered.append(r.ip);
    const TypedPick outcome = checkTypedPick(text, offered);
    if (outcome == TypedPick::accepted)
        pickIp(rowIndex, text.trimmed());
    return typedPickMessage(outcome);
}

ChipInfo ConfigBuilder::chipForRow(const ConfigRow &row) const
{
    if (m_intake.configs().size() < 2 || !row.ip)
        return WorkbenchModel::chipFor(WorkbenchModel::delayByIp(m_session.results()), row.ip, m_tested, m_testing,
                                       m_testingKeys);
    const QString key = testKey(row.configIndex, *row.ip);
    QHash<QString, Tested> outcome;
    if (const auto it = m_tested.constFind(key); it != m_tested.constEnd())
        outcome.insert(*row.ip, *it);
    const QSet<QString> measuring = m_testingKeys.contains(key) ? QSet<QString>{*row.ip} : QSet<QString>{};
    return WorkbenchModel::chipFor(delaysForConfig(row.configIndex), row.ip, outcome, m_testing, measuring);
}

void ConfigBuilder::testThese()
{
    testTheseTask();
}

QCoro::Task<> ConfigBuilder::testTheseTask()
{
    if (m_testing)
        co_return;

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
    const bool multi = m_intake.configs().size() >= 2;
    std::optional<VlessConfig> base;
    if (!multi) {
        const ServerIntake::BaseConfig resolved = m_intake.resolveBase();
        if (!resolved.config) {
            emit toast(*resolved.message);
            co_return;
        }
        base = resolved.config;
    }

    m_testing = true;
    m_testingKeys = keys;
    for (const QString &key : std::as_const(keys)) {
        m_speeds.remove(key);
        m_speedFailed.remove(key);
    }
    notify();

    // Jobs grouped by link, in order of first appearance; one group at a time.
    QList<int> order;
    QHash<int, QList<Job>> groups;
    for (const Job &job : std::as_const(jobs)) {
        if (!groups.contains(job.configIndex))
            order.append(job.configIndex);
        groups[job.configIndex].append(job);
    }

    QPointer<ConfigBuilder> self(this);
    try {
        for (int index : std::as_const(order)) {
            const QList<Job> group = groups.value(index);
            // The links can be replaced while an earlier group is probed.
            if (multi && index >= m_intake.configs().size())
                throw std::out_of_range("pasted link gone");
            const VlessConfig config = multi ? m_intake.configs().at(index) : *base;
            const DelayMap known = multi ? delaysForConfig(index) : WorkbenchModel::delayByIp(m_session.results());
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
        order.clear(); // nothing more to measure
    }

    // The delays are in: show them, then what the clean addresses carry.
    m_testingKeys.clear();
    notify();
    auto speeds = measureSpeedsTask(order, groups, base);
    co_await speeds;
    if (!self)
        co_return;

    m_testing = false;
    m_testingKeys.clear();
    notify();
    m_testTimer.start(); // restarts a pending one
}

QCoro::Task<> ConfigBuilder::measureSpeedsTask(QList<int> order, QHash<int, QList<Job>> groups,
                                               std::optional<VlessConfig> base)
{
    QPointer<ConfigBuilder> self(this);
    const bool multi = !base;
    for (int index : std::as_const(order)) {
        if (multi && index >= m_intake.configs().size())
            break; // the links were replaced meanwhile
        const VlessConfig config = multi ? m_intake.configs().at(index) : *base;
        QStringList addresses;
        QStringList keys;
        for (const Job &job : groups.value(index)) {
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
        notify();
        QHash<QString, double> measured;
        try {
            auto measure = m_probeEngine.measureSpeeds(config, addresses);
            measured = co_await measure;
        } catch (...) {
            // Reported per row below: no speed is a failed download.
        }
        if (!self)
            co_return;
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            m_speedPending.remove(keys[i]);
            // A download that carried nothing measured no speed.
            if (measured.value(addresses[i], 0.0) > 0)
                m_speeds.insert(keys[i], measured.value(addresses[i]));
            else
                m_speedFailed.insert(keys[i]);
        }
        notify();
    }
}

} // namespace mosswick
