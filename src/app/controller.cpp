#include "app/controller.h"

#include "app/effect_switches.h"

namespace mosswick {

namespace {

QString stringPref(const Json &prefs, const char *key, const QString &fallback)
{
    const auto it = prefs.find(key);
    if (it == prefs.end() || !it->is_string())
        return fallback;
    return QString::fromStdString(it->get<std::string>());
}

// An integer (no fraction, no exponent) within [lo, hi], else none.
std::optional<int> intPref(const Json &prefs, const char *key, int lo, int hi)
{
    const auto it = prefs.find(key);
    if (it == prefs.end() || !it->is_number_integer())
        return std::nullopt;
    const auto value = it->get<long long>();
    if (value < lo || value > hi)
        return std::nullopt;
    return int(value);
}

bool boolPref(const Json &prefs, const char *key, bool fallback)
{
    const auto it = prefs.find(key);
    return it != prefs.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

} // namespace

AppController::AppController(ProbeEngine &probeEngine, PrefsStore prefs, Clipboard &clipboard, SubnetScan scan,
                             QObject *parent)
    : QObject(parent)
    , m_probeEngine(probeEngine)
    , m_prefs(std::move(prefs))
    , m_clipboard(clipboard)
    , m_scan(std::move(scan))
    , m_domainField(new TextHolder({}, this))
    , m_uuidField(new TextHolder({}, this))
    , m_pathField(new TextHolder({}, this))
    , m_subnetField(new TextHolder(kDefaultSubnet, this))
    , m_linkField(new TextHolder({}, this))
    , m_failures(new FailureSummary(this))
    , m_resultsModel(new ResultsModel(this))
    , m_leadersModel(new RowListModel({"name", "domain", "key"}, this))
    , m_rowsModel(new RowListModel({"ip", "hasIp", "overridden", "pickStale", "configIndex", "name", "chipKind",
                                    "chipMs", "chipDelta"},
                                   this))
{
    for (QTimer *timer : {&m_testTimer, &m_linkDebounce, &m_genSaveDebounce, &m_progressTimer})
        timer->setSingleShot(true);
    m_linkDebounce.setInterval(450);
    m_progressTimer.setInterval(90);
    m_progressTimer.setObjectName(QStringLiteral("progressTick")); // found by bench_home
    m_genSaveDebounce.setInterval(250);
    m_testTimer.setInterval(1900);
    connect(&m_linkDebounce, &QTimer::timeout, this, [this] { parseLink(m_pendingParse); });
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_progressDirty) {
            // Restart the window with this notification, so a result right
            // after it waits too: never more than one per 90 ms.
            m_progressDirty = false;
            notify();
            m_progressTimer.start();
        }
    });
    connect(&m_genSaveDebounce, &QTimer::timeout, this, [this] {
        m_prefs.merge({{"gen_count", m_genCount}, {"gen_mode", m_genMode.toStdString()}});
    });
    connect(&m_testTimer, &QTimer::timeout, this, [this] {
        for (Tested &t : m_tested)
            t.delta = 0;
        notify();
    });

    loadPreferences();

    // Attached after loading, so loading fires neither listener.
    connect(m_domainField, &TextHolder::textChanged, this, &AppController::domainChanged);
    connect(m_subnetField, &TextHolder::textChanged, this, &AppController::fieldChanged);
    connect(m_linkField, &TextHolder::userEdited, this, &AppController::onLinkChanged);

    m_configOpen = trimField(m_domainField->text()).isEmpty();
    m_leadersModel->sync(leaderRows());
    m_rowsModel->sync(configRows());
}

void AppController::notify()
{
    m_resultsModel->sync(m_results);
    m_leadersModel->sync(leaderRows());
    m_rowsModel->sync(configRows());
    emit changed();
}

AppController::~AppController()
{
    qDeleteAll(m_feedbackTimers);
}

void AppController::loadPreferences()
{
    const Json prefs = m_prefs.read();
    m_domainField->setText(stringPref(prefs, "domain", {}));
    m_uuidField->setText(stringPref(prefs, "uuid", {}));
    m_pathField->setText(stringPref(prefs, "path", {}));
    const QString subnet = stringPref(prefs, "subnet", {});
    m_subnetField->setText(subnet.isEmpty() ? kDefaultSubnet : subnet);
    m_port = intPref(prefs, "port", 1, 65535).value_or(443);

    m_fx.anim = boolPref(prefs, "aurora_anim", true);
    m_fx.blobs = boolPref(prefs, "fx_blobs", true);
    m_fx.washes = boolPref(prefs, "fx_washes", true);
    m_fx.dockBlur = boolPref(prefs, "fx_dock_blur", true);
    m_fx.buttonFlow = boolPref(prefs, "fx_button_flow", true);
    m_fx.ringGlow = boolPref(prefs, "fx_ring_glow", true);
    m_fx.rowAnim = boolPref(prefs, "fx_row_anim", true);
    m_fx.rich = boolPref(prefs, "fx_rich_shadows", true);
    m_fx.glowBlur = boolPref(prefs, "fx_glow_blur", true);
    m_fx.halfRes = boolPref(prefs, "fx_half_res", false);
    m_fx.liteRows = boolPref(prefs, "fx_lite_rows", true);

    const auto fps = intPref(prefs, "fps_limit", 0, 60);
    m_fpsLimit = fps && (*fps == 0 || *fps == 30 || *fps == 60) ? *fps : 0;
    m_genCount = intPref(prefs, "gen_count", 1, 20).value_or(m_genCount);
    const QString mode = stringPref(prefs, "gen_mode", {});
    if (mode == kModeTop || mode == kModeBest || mode == kModeCustom)
        m_genMode = mode;

    EffectSwitches::instance()->set(m_fx.rich, m_fx.liteRows);
    m_rows = computeRows();
}

void AppController::setHint(const QString &text, bool ok)
{
    m_parseHint = text;
    m_parseHintOk = ok;
    notify();
}

void AppController::domainChanged()
{
    if (!m_configs.isEmpty() && trimField(m_domainField->text()) != m_configs.first().domain) {
        m_configs.clear();
        m_groupResults.clear();
        m_groupProgressLabel.clear();
    }
    notify();
}

void AppController::fieldChanged()
{
    m_subnetError.clear(); // the refusal spoke of the text before this edit
    notify();
}

void AppController::toggleConfigOpen()
{
    m_configOpen = !m_configOpen;
    notify();
}

QString AppController::statusLine() const
{
    return m_statusMessage.value_or(QStringLiteral("Ready — paste a VLESS config to begin."));
}

QString AppController::configSummary() const
{
    const QString domain = trimField(m_domainField->text());
    const QString subnet = trimField(m_subnetField->text());
    if (domain.isEmpty())
        return QStringLiteral("No config loaded");
    if (subnet.isEmpty())
        return domain;
    return domain + QStringLiteral("  ·  ") + subnet + u'x';
}

QString AppController::scanDescription() const
{
    if (!m_subnetError.isEmpty())
        return m_subnetError; // beside the start button, whatever the last scan did
    return mosswick::scanDescription(statusKind(), statusLine(), m_groupProgressLabel);
}

QString AppController::statusName() const
{
    static const char *const names[] = {"idle", "scanning", "done", "stopped"};
    return QString::fromLatin1(names[int(m_status)]);
}

QString AppController::statusPillLabel() const
{
    return mosswick::statusPillLabel(statusKind(), int(m_results.size()));
}

bool AppController::hasAnyResults() const
{
    if (!multiGroups())
        return hasResults();
    for (const auto &list : m_groupResults)
        if (!list.isEmpty())
            return true;
    return false;
}

QList<RowListModel::Row> AppController::leaderRows() const
{
    QList<RowListModel::Row> out;
    for (const VlessConfig &c : groupLeaders())
        out.append({c.name, c.domain, groupKeyOf(c)});
    return out;
}

QList<RowListModel::Row> AppController::configRows() const
{
    static const char *const kinds[] = {"measuring", "dead", "stale", "latency"};
    const bool named = m_configs.size() >= 2;
    QList<RowListModel::Row> out;
    out.reserve(m_rows.size());
    for (const ConfigRow &row : m_rows) {
        const ChipInfo chip = chipForRow(row);
        const QString name = named ? m_configs.value(row.configIndex).name : QString();
        out.append({row.ip.value_or(QString()), row.ip.has_value(), row.overridden, row.pickStale, row.configIndex,
                    name, QString::fromLatin1(kinds[int(chip.kind)]), chip.ms.value_or(-1), chip.delta});
    }
    return out;
}

} // namespace mosswick

namespace mosswick {
static_assert(int(AppController::ScanStatus::scanning) == int(ScanStatusKind::scanning)
              && int(AppController::ScanStatus::stopped) == int(ScanStatusKind::stopped));
} // namespace mosswick
