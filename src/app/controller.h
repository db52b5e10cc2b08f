#pragma once

// AppController: the one object that holds all application state and carries
// out every user action. Every state change ends with changed(); the screens
// rebuild from the current state and keep no copies of it.
//
// Asynchronous actions are QCoro tasks named `<action>Task`; the Q_INVOKABLE
// action of the same name without the suffix starts the task for the views.

#include "app/clipboard.h"
#include "app/failure_summary.h"
#include "app/prefs_store.h"
#include "app/probe_engine.h"
#include "app/results_model.h"
#include "app/row_list_model.h"
#include "app/scan_view.h"
#include "app/text_holder.h"
#include "app/workbench_model.h"
#include "engine/scan_engine.h"
#include "history/history_writer.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

namespace mosswick {

// The scan step behind a seam: the real one runs scanSubnet on the engine
// thread; tests script it.
using SubnetScan = std::function<QCoro::Task<QList<ScanResult>>(QString subnet, ProbeTarget target,
                                                                 ScanAbortPtr abort, ScanEvents events)>;

inline const QString kDefaultSubnet = QStringLiteral("69.46.46.");

// Effect flags, in the order of the presets table and of the preferences.
struct FxFlags {
    bool anim = true;
    bool blobs = true;
    bool washes = true;
    bool dockBlur = true;
    bool buttonFlow = true;
    bool ringGlow = true;
    bool rowAnim = true;
    bool rich = true;
    bool glowBlur = true;
    bool halfRes = false;
    bool liteRows = true;

    friend bool operator==(const FxFlags &, const FxFlags &) = default;
};

class AppController : public QObject
{
    Q_OBJECT

    Q_PROPERTY(mosswick::TextHolder *domainField READ domainField CONSTANT)
    Q_PROPERTY(mosswick::TextHolder *uuidField READ uuidField CONSTANT)
    Q_PROPERTY(mosswick::TextHolder *pathField READ pathField CONSTANT)
    Q_PROPERTY(mosswick::TextHolder *subnetField READ subnetField CONSTANT)
    Q_PROPERTY(mosswick::TextHolder *linkField READ linkField CONSTANT)

    Q_PROPERTY(QString parseHint READ parseHint NOTIFY changed)
    Q_PROPERTY(bool parseHintOk READ parseHintOk NOTIFY changed)
    Q_PROPERTY(int port READ port NOTIFY changed)
    Q_PROPERTY(bool configOpen READ configOpen NOTIFY changed)

    Q_PROPERTY(bool fxAnim READ fxAnim NOTIFY changed)
    Q_PROPERTY(bool fxBlobs READ fxBlobs NOTIFY changed)
    Q_PROPERTY(bool fxWashes READ fxWashes NOTIFY changed)
    Q_PROPERTY(bool fxDockBlur READ fxDockBlur NOTIFY changed)
    Q_PROPERTY(bool fxButtonFlow READ fxButtonFlow NOTIFY changed)
    Q_PROPERTY(bool fxRingGlow READ fxRingGlow NOTIFY changed)
    Q_PROPERTY(bool fxRowAnim READ fxRowAnim NOTIFY changed)
    Q_PROPERTY(bool fxRichShadows READ fxRichShadows NOTIFY changed)
    Q_PROPERTY(bool fxGlowBlur READ fxGlowBlur NOTIFY changed)
    Q_PROPERTY(bool fxHalfRes READ fxHalfRes NOTIFY changed)
    Q_PROPERTY(bool fxLiteRows READ fxLiteRows NOTIFY changed)
    Q_PROPERTY(int fpsLimit READ fpsLimit NOTIFY changed)
    Q_PROPERTY(QString uiPreset READ uiPreset NOTIFY changed)
    Q_PROPERTY(QVariantMap fxValues READ fxValuesMap NOTIFY changed)

    Q_PROPERTY(ScanStatus status READ status NOTIFY changed)
    // The status by name ("idle", "scanning", "done", "stopped") for views.
    Q_PROPERTY(QString statusName READ statusName NOTIFY changed)
    Q_PROPERTY(int scanned READ scanned NOTIFY changed)
    // Lists are models with stable rows; changed() covers the scalar values.
    Q_PROPERTY(mosswick::ResultsModel *results READ resultsModel CONSTANT)
    Q_PROPERTY(QString currentIp READ currentIpForView NOTIFY changed)
    Q_PROPERTY(QString statusMessage READ statusMessageForView NOTIFY changed)
    // Why the subnet field was refused at the last start, empty while it is fine.
    Q_PROPERTY(QString subnetError READ subnetError NOTIFY changed)
    // Why the last scan found nothing clean, counted by failure kind.
    Q_PROPERTY(mosswick::FailureSummary *failures READ failures CONSTANT)
    // "from 2 h ago" while the results shown are the last scan's, brought
    // back from the history at start; empty once a scan replaces them.
    Q_PROPERTY(QString resultsAge READ resultsAge NOTIFY changed)
    Q_PROPERTY(bool stopRequested READ stopRequested NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(QString configSummary READ configSummary NOTIFY changed)
    Q_PROPERTY(bool hasResults READ hasResults NOTIFY changed)
    Q_PROPERTY(bool multiGroups READ multiGroups NOTIFY changed)
    Q_PROPERTY(bool hasAnyResults READ hasAnyResults NOTIFY changed)
    Q_PROPERTY(mosswick::RowListModel *groupLeaders READ groupLeadersModel CONSTANT)
    Q_PROPERTY(int selectedGroup READ selectedGroup NOTIFY changed)
    Q_PROPERTY(QString groupProgressLabel READ groupProgressLabel NOTIFY changed)
    Q_PROPERTY(QString scanDescription READ scanDescription NOTIFY changed)
    Q_PROPERTY(QString mainButtonLabel READ mainButtonLabel NOTIFY changed)
    Q_PROPERTY(QString mainButtonIcon READ mainButtonIcon NOTIFY changed)
    Q_PROPERTY(QString statusPillLabel READ statusPillLabel NOTIFY changed)

    Q_PROPERTY(int genCount READ genCount NOTIFY changed)
    Q_PROPERTY(QString genMode READ genMode NOTIFY changed)
    Q_PROPERTY(mosswick::RowListModel *rows READ rowsModel CONSTANT)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)
    Q_PROPERTY(QString generatedText READ generatedTextForView NOTIFY changed)
    Q_PROPERTY(int copiedRow READ copiedRowForView NOTIFY changed)
    Q_PROPERTY(QString copiedIp READ copiedIpForView NOTIFY changed)
    Q_PROPERTY(int shortageResultCount READ shortageResultCount NOTIFY changed)
    Q_PROPERTY(bool anyShortage READ anyShortage NOTIFY changed)
    Q_PROPERTY(int linkCount READ linkCount NOTIFY changed)
    Q_PROPERTY(QString genModeDescription READ genModeDescription NOTIFY changed)
    Q_PROPERTY(QString shortageNotice READ shortageNotice NOTIFY changed)

public:
    enum class ScanStatus { idle, scanning, done, stopped };
    Q_ENUM(ScanStatus)

    AppController(ProbeEngine &probeEngine, PrefsStore prefs, Clipboard &clipboard,
                  SubnetScan scan = scanSubnetOnEngine, QObject *parent = nullptr);
    ~AppController() override;

    // --- state -------------------------------------------------------------
    ProbeEngine &probeEngine() const { return m_probeEngine; }
    const PrefsStore &prefs() const { return m_prefs; }
    TextHolder *domainField() const { return m_domainField; }
    TextHolder *uuidField() const { return m_uuidField; }
    TextHolder *pathField() const { return m_pathField; }
    TextHolder *subnetField() const { return m_subnetField; }
    TextHolder *linkField() const { return m_linkField; }
    const std::optional<QString> &parseHintValue() const { return m_parseHint; }
    QString parseHint() const { return m_parseHint.value_or(QString()); }
    bool parseHintOk() const { return m_parseHintOk; }
    const std::optional<VlessConfig> &config() const { return m_config; }
    int port() const { return m_port; }
    bool configOpen() const { return m_configOpen; }

    const FxFlags &fx() const { return m_fx; }
    bool fxAnim() const { return m_fx.anim; }
    bool fxBlobs() const { return m_fx.blobs; }
    bool fxWashes() const { return m_fx.washes; }
    bool fxDockBlur() const { return m_fx.dockBlur; }
    bool fxButtonFlow() const { return m_fx.buttonFlow; }
    bool fxRingGlow() const { return m_fx.ringGlow; }
    bool fxRowAnim() const { return m_fx.rowAnim; }
    bool fxRichShadows() const { return m_fx.rich; }
    bool fxGlowBlur() const { return m_fx.glowBlur; }
    bool fxHalfRes() const { return m_fx.halfRes; }
    bool fxLiteRows() const { return m_fx.liteRows; }
    int fpsLimit() const { return m_fpsLimit; }

    ScanStatus status() const { return m_status; }
    int scanned() const { return m_scanned; }
    const QList<ScanResult> &results() const { return m_results; }
    ResultsModel *resultsModel() const { return m_resultsModel; }
    RowListModel *groupLeadersModel() const { return m_leadersModel; }
    RowListModel *rowsModel() const { return m_rowsModel; }
    const std::optional<QString> &currentIp() const { return m_currentIp; }
    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    const QString &subnetError() const { return m_subnetError; }
    FailureSummary *failures() const { return m_failures; }
    const QString &resultsAge() const { return m_resultsAge; }

    // Where finished scans are recorded, and the server's last results come
    // back from at start. Optional: without it nothing is kept.
    void setHistory(history::HistoryWriter *writer);
    bool stopRequested() const { return m_stopRequested; }
    const ScanAbortPtr &scanAbort() const { return m_scanAbort; }

    int genCount() const { return m_genCount; }
    const QString &genMode() const { return m_genMode; }
    const PickMap &customPicks() const { return m_customPicks; }
    const QHash<QString, Tested> &tested() const { return m_tested; }
    bool testing() const { return m_testing; }
    const QSet<QString> &testingKeys() const { return m_testingKeys; }
    const QList<ConfigRow> &rows() const { return m_rows; }
    const std::optional<QString> &generatedText() const { return m_generatedText; }
    const std::optional<int> &copiedRow() const { return m_copiedRow; }
    const std::optional<QString> &copiedIp() const { return m_copiedIp; }

    const QList<VlessConfig> &configs() const { return m_configs; }
    const GroupResults &groupResults() const { return m_groupResults; }
    int selectedGroup() const { return m_selectedGroup; }
    const QString &groupProgressLabel() const { return m_groupProgressLabel; }

    // --- derived values ------------------------------------------------------
    QString statusLine() const;
    QString configSummary() const;
    QString scanDescription() const;
    QString mainButtonLabel() const { return mainButtonFace(statusKind(), m_scanned).label; }
    QString mainButtonIcon() const { return mainButtonFace(statusKind(), m_scanned).icon; }
    QString statusPillLabel() const;
    QString statusName() const;
    bool hasResults() const { return !m_results.isEmpty(); }
    bool multiGroups() const { return groupLeaders().size() > 1; }
    bool hasAnyResults() const;
    QList<VlessConfig> groupLeaders() const;
    QString uiPreset() const;
    // Preset key -> flag, in the presets table's order (liteRows not included).
    std::array<std::pair<const char *, bool>, 10> fxValues() const;
    int shortageResultCount() const;
    bool anyShortage() const;

    // --- start-up and fields ---------------------------------------------------
    Q_INVOKABLE void toggleConfigOpen();

    // --- link intake and server groups ------------------------------------------
    void onLinkChanged(const QString &text);
    Q_INVOKABLE void parseLink(const QString &text);
    Q_INVOKABLE void pasteFromClipboard();
    QCoro::Task<> pasteFromClipboardTask();
    Q_INVOKABLE void selectGroup(int index);

    // --- scan ----------------------------------------------------------------------
    Q_INVOKABLE void toggleScan();
    QCoro::Task<> toggleScanTask();

    // --- copying -----------------------------------------------------------------------
    // False when the clipboard write failed (the caller stops there).
    QCoro::Task<bool> copyTextTask(QString text, std::optional<QString> label = std::nullopt);
    Q_INVOKABLE void copyIp(const QString &ip);
    QCoro::Task<> copyIpTask(QString ip);
    Q_INVOKABLE void copyTop5();
    QCoro::Task<> copyTop5Task();
    Q_INVOKABLE void copyRowConfig(int index);
    QCoro::Task<> copyRowConfigTask(int index);
    Q_INVOKABLE void generateAndCopy();
    QCoro::Task<> generateAndCopyTask();
    struct BaseConfig {
        std::optional<VlessConfig> config;
        std::optional<QString> message;
    };
    BaseConfig resolveBase() const;

    // --- workbench -------------------------------------------------------------------------
    Q_INVOKABLE void setMode(const QString &mode);
    Q_INVOKABLE void setCount(int count);
    Q_INVOKABLE void pickIp(int index, const QString &ip);
    Q_INVOKABLE void testThese();
    QCoro::Task<> testTheseTask();
    ChipInfo chipForRow(const ConfigRow &row) const;
    Q_INVOKABLE QVariantMap chipForRowIndex(int index) const;
    QString testKey(int configIndex, const QString &ip) const;
    QList<ScanResult> resultsForConfig(int index) const;
    DelayMap delaysForConfig(int index) const;
    Q_INVOKABLE QString shortageText() const { return WorkbenchModel::shortageText(shortageResultCount()); }
    Q_INVOKABLE QString deltaLabel(int delta) const { return WorkbenchModel::deltaLabel(delta); }
    int linkCount() const { return int(m_configs.size()); }
    QString genModeDescription() const { return WorkbenchModel::modeDescription(m_genMode); }
    // The line under the builder's "Configs" row: the shortage text, or empty.
    QString shortageNotice() const;
    // What the IP picker offers for a row, fastest first: with several links
    // the row's own group, otherwise the group shown.
    QList<ScanResult> pickerResults(int rowIndex) const;
    Q_INVOKABLE QVariantList pickerChoices(int rowIndex) const; // maps {ip, delayMs}
    // Checks a typed address against the picker's rule and picks it when it
    // passes; returns the refusal message, empty on success.
    Q_INVOKABLE QString pickTyped(int rowIndex, const QString &text);

    // --- appearance ------------------------------------------------------------------------------
    // Each key given ("anim", "blobs", "washes", "dockBlur", "buttonFlow", "ringGlow",
    // "rowAnimations", "richShadows", "glowBlur", "halfRes", "liteRows") replaces its flag.
    Q_INVOKABLE void setFx(const QVariantMap &flags);
    Q_INVOKABLE void applyPreset(const QString &name);
    Q_INVOKABLE void setFpsLimit(int fps);

signals:
    // One notification for every state change; views rebuild from the whole state.
    void changed();
    // A short message for the home page; nothing shows while no view listens.
    void toast(const QString &message);

private:
    // Brings the short list models up to date, then tells the views.
    void notify();
    ScanStatusKind statusKind() const { return ScanStatusKind(int(m_status)); }
    void setHint(const QString &text, bool ok);
    void loadPreferences();
    void domainChanged();
    void fieldChanged();
    // Refuses a subnet that is not three plain decimal octets before anything
    // is probed; true when the scan may start.
    bool acceptSubnet();
    void restoreFromHistory();
    void recordScan(const VlessConfig &server, const QString &subnet, bool stopped);

    QCoro::Task<> scanGroups();
    void onProgress(const ScanResult &result, int finished, bool singleServer);
    void notifyProgress();
    void flushProgress();
    void insertSorted(const ScanResult &result);
    // The shown group's list replaced: a reset of the view's rows.
    void replaceResults(const QList<ScanResult> &results);
    // The same group's list at the end of its scan: only differences move.
    void settleResults(const QList<ScanResult> &results);
    QList<RowListModel::Row> leaderRows() const;
    QList<RowListModel::Row> configRows() const;
    void onResultsChanged();
    void refreshRows();
    QList<ConfigRow> computeRows() const;
    QString scanSubnetText() const;

    std::optional<QStringList> buildLinks(const QStringList &addresses);
    std::optional<QStringList> linksForRows(const QList<ConfigRow> &rows);
    void scheduleFeedbackReset(const QString &key, int delayMs, std::function<void()> reset);

    void persistGenSettings();
    void saveFx();

    // Views: plain values for QML.
    QString currentIpForView() const { return m_currentIp.value_or(QString()); }
    QString statusMessageForView() const { return m_statusMessage.value_or(QString()); }
    QString generatedTextForView() const { return m_generatedText.value_or(QString()); }
    int copiedRowForView() const { return m_copiedRow.value_or(-1); }
    QString copiedIpForView() const { return m_copiedIp.value_or(QString()); }
    QVariantMap fxValuesMap() const;

    ProbeEngine &m_probeEngine;
    PrefsStore m_prefs;
    Clipboard &m_clipboard;
    SubnetScan m_scan;

    TextHolder *m_domainField;
    TextHolder *m_uuidField;
    TextHolder *m_pathField;
    TextHolder *m_subnetField;
    TextHolder *m_linkField;
    std::optional<QString> m_parseHint;
    bool m_parseHintOk = false;
    std::optional<VlessConfig> m_config;
    int m_port = 443;
    bool m_configOpen = false;
    FxFlags m_fx;
    int m_fpsLimit = 0;

    ScanStatus m_status = ScanStatus::idle;
    int m_scanned = 0;
    QList<ScanResult> m_results;
    std::optional<QString> m_currentIp;
    std::optional<QString> m_statusMessage;
    QString m_subnetError;
    FailureSummary *m_failures;
    history::HistoryWriter *m_history = nullptr;
    QString m_resultsAge;
    QList<ScanResult> m_scanOutcomes; // every finished address of the running scan
    QDateTime m_scanStartedAt;
    bool m_stopRequested = false;
    ResultsModel *m_resultsModel;
    RowListModel *m_leadersModel;
    RowListModel *m_rowsModel;

    int m_genCount = 5;
    QString m_genMode = kModeTop;
    PickMap m_customPicks;
    QHash<QString, Tested> m_tested;
    bool m_testing = false;
    QSet<QString> m_testingKeys;
    QList<ConfigRow> m_rows;
    std::optional<QString> m_generatedText;
    std::optional<int> m_copiedRow;
    std::optional<QString> m_copiedIp;

    QTimer m_testTimer;
    QTimer m_linkDebounce;
    QTimer m_genSaveDebounce;
    QTimer m_progressTimer;
    bool m_progressDirty = false;
    ScanAbortPtr m_scanAbort;
    QHash<QString, QTimer *> m_feedbackTimers;
    QString m_pendingParse; // text the link debounce will parse

    QList<VlessConfig> m_configs;
    GroupResults m_groupResults;
    int m_selectedGroup = 0;
    QString m_groupProgressLabel;
};

} // namespace mosswick
