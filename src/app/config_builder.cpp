#include "app/config_builder.h"

#include "app/typed_pick.h"


namespace mosswick {

ConfigBuilder::ConfigBuilder(const PrefsStore &prefs, ProbeEngine &probeEngine, ServerIntake &intake,
                             ScanSession &session, const AppTimings &timings, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_intake(intake)
    , m_session(session)
    , m_rowsModel(new ConfigRowsModel(this))
    , m_pickerModel(new ResultsModel(this))
    , m_retest(new RetestRunner(intake, session, probeEngine, timings, this))
{
    m_genSaveDebounce.setSingleShot(true);
    m_genSaveDebounce.setInterval(timings.builderSaveDelay);
    connect(&m_genSaveDebounce, &QTimer::timeout, this, [this] {
        m_prefs.merge({{"gen_count", m_genCount}, {"gen_mode", buildModeKey(m_genMode).toStdString()}});
    });
    // The chips and speeds follow the re-test.
    connect(m_retest, &RetestRunner::changed, this, &ConfigBuilder::notify);
    connect(m_retest, &RetestRunner::toast, this, &ConfigBuilder::toast);
    // What the re-test downloaded shows in the list, which re-ranks by it when it goes by speed.
    connect(m_retest, &RetestRunner::speedsMeasured, &session, &ScanSession::addSpeeds);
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
    if (remeasured)
        m_retest->clear();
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
        const QString key = row.ip ? m_retest->testKey(row.configIndex, *row.ip) : QString();
        ConfigRowView view;
        view.ip = row.ip.value_or(QString());
        view.overridden = row.overridden;
        view.pickStale = row.pickStale;
        view.configIndex = row.configIndex;
        view.name = named ? configs.value(row.configIndex).name : QString();
        view.chipKind = chip.kind;
        view.chipMs = chip.ms.value_or(-1);
        view.chipDelta = chip.delta;
        view.speedState = row.ip ? m_retest->speedState(key) : SpeedState::None;
        view.speedMbps = m_retest->speeds().value(key, 0.0);
        out.append(view);
    }
    return out;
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
    const RetestRunner &retest = *m_retest;
    if (m_intake.configs().size() < 2 || !row.ip)
        return WorkbenchModel::chipFor(WorkbenchModel::delayByIp(m_session.results()), row.ip, retest.tested(),
                                       retest.testing(), retest.testingKeys());
    const QString key = retest.testKey(row.configIndex, *row.ip);
    QHash<QString, Tested> outcome;
    if (const auto it = retest.tested().constFind(key); it != retest.tested().constEnd())
        outcome.insert(*row.ip, *it);
    const QSet<QString> measuring = retest.testingKeys().contains(key) ? QSet<QString>{*row.ip} : QSet<QString>{};
    return WorkbenchModel::chipFor(delaysForConfig(row.configIndex), row.ip, outcome, retest.testing(), measuring);
}

void ConfigBuilder::testThese()
{
    testTheseTask();
}

QCoro::Task<> ConfigBuilder::testTheseTask()
{
    return m_retest->testTask(m_rows);
}

} // namespace mosswick
