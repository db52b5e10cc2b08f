#pragma once

// The config builder: how many configs, which clean address each gets (by
// mode, or picked by hand), re-tests of those addresses, and the links
// copied from it. Also the copying of addresses from the results.

#include "app/app_timings.h"
#include "app/clipboard.h"
#include "app/config_rows_model.h"
#include "app/results_model.h"
#include "app/prefs_store.h"
#include "app/probe_engine.h"
#include "app/scan_session.h"
#include "app/server_intake.h"
#include "app/workbench_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

namespace mosswick {

class ConfigBuilder : public QObject
{
    Q_OBJECT

    Q_PROPERTY(mosswick::ConfigRowsModel *rows READ rowsModel CONSTANT)
    // The addresses the IP picker offers for the row given to showPickerFor.
    Q_PROPERTY(mosswick::ResultsModel *pickerChoices READ pickerModel CONSTANT)

    Q_PROPERTY(int genCount READ genCount NOTIFY changed)
    Q_PROPERTY(int maxCount READ maxCount CONSTANT)
    // Also the option of the selector "Top", "Best", "Custom".
    Q_PROPERTY(mosswick::BuildModes::Mode mode READ mode NOTIFY changed)
    Q_PROPERTY(QString genModeDescription READ genModeDescription NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)
    Q_PROPERTY(QString generatedText READ generatedTextForView NOTIFY changed)
    Q_PROPERTY(int copiedRow READ copiedRowForView NOTIFY changed)
    Q_PROPERTY(QString copiedIp READ copiedIpForView NOTIFY changed)
    Q_PROPERTY(int shortageResultCount READ shortageResultCount NOTIFY changed)
    Q_PROPERTY(bool anyShortage READ anyShortage NOTIFY changed)
    // The line under the builder's "Configs" row: the shortage text, or empty.
    Q_PROPERTY(QString shortageNotice READ shortageNotice NOTIFY changed)

public:
    static constexpr int kMaxCount = 20;

    ConfigBuilder(const PrefsStore &prefs, Clipboard &clipboard, ProbeEngine &probeEngine, ServerIntake &intake,
                  ScanSession &session, const AppTimings &timings, QObject *parent = nullptr);

    // Reads the count and mode from stored preferences.
    void load(const Json &prefs);

    ConfigRowsModel *rowsModel() const { return m_rowsModel; }
    ResultsModel *pickerModel() const { return m_pickerModel; }
    int genCount() const { return m_genCount; }
    static int maxCount() { return kMaxCount; }
    BuildMode mode() const { return m_genMode; }
    QString genModeDescription() const { return WorkbenchModel::modeDescription(m_genMode); }
    const PickMap &customPicks() const { return m_customPicks; }
    const QHash<QString, Tested> &tested() const { return m_tested; }
    bool testing() const { return m_testing; }
    const QSet<QString> &testingKeys() const { return m_testingKeys; }
    // Throughput found by the last re-test, MB/s by test key.
    const QHash<QString, double> &speeds() const { return m_speeds; }
    const QList<ConfigRow> &rows() const { return m_rows; }
    const std::optional<QString> &generatedText() const { return m_generatedText; }
    const std::optional<int> &copiedRow() const { return m_copiedRow; }
    const std::optional<QString> &copiedIp() const { return m_copiedIp; }
    int shortageResultCount() const;
    bool anyShortage() const;
    QString shortageNotice() const;

    ChipInfo chipForRow(const ConfigRow &row) const;
    QString testKey(int configIndex, const QString &ip) const;
    QList<ScanResult> resultsForConfig(int index) const;
    DelayMap delaysForConfig(int index) const;
    Q_INVOKABLE QString shortageText() const { return WorkbenchModel::shortageText(shortageResultCount()); }
    Q_INVOKABLE QString deltaLabel(int delta) const { return WorkbenchModel::deltaLabel(delta); }
    // What the IP picker offers for a row, fastest first: with several links
    // the row's own group, otherwise the group shown.
    QList<ScanResult> pickerResults(int rowIndex) const;

    Q_INVOKABLE void setMode(mosswick::BuildModes::Mode mode);
    // Clamped to 1..20.
    Q_INVOKABLE void setCount(int count);
    Q_INVOKABLE void pickIp(int index, const QString &ip);
    // Fills pickerChoices for a row, and keeps it current while it is shown.
    Q_INVOKABLE void showPickerFor(int rowIndex);
    // Checks a typed address against the picker's rule and picks it when it
    // passes; returns the refusal message, empty on success.
    Q_INVOKABLE QString pickTyped(int rowIndex, const QString &text);
    Q_INVOKABLE void testThese();
    QCoro::Task<> testTheseTask();

    // False when the clipboard write failed (the caller stops there).
    QCoro::Task<bool> copyTextTask(QString text, std::optional<QString> label = std::nullopt);
    // Copies one address and marks it as copied; `toast` shows only once the
    // clipboard holds it.
    Q_INVOKABLE void copyIp(const QString &ip, const QString &toast = {});
    QCoro::Task<> copyIpTask(QString ip, QString toast = {});
    Q_INVOKABLE void copyTop5();
    QCoro::Task<> copyTop5Task();
    Q_INVOKABLE void copyRowConfig(int index);
    // The row's link as copying it gives, for its QR code; empty without an address.
    Q_INVOKABLE QString rowLink(int index);
    QCoro::Task<> copyRowConfigTask(int index);
    Q_INVOKABLE void generateAndCopy();
    QCoro::Task<> generateAndCopyTask();

signals:
    void changed();
    void toast(const QString &message);

private:
    // Rows recomputed, both models synced, and the views told.
    void refresh();
    void notify();
    void onResultsChanged(bool remeasured);
    QList<ConfigRow> computeRows() const;
    QList<ConfigRowView> rowRecords() const;
    SpeedState speedState(const QString &key) const;
    struct Job {
        int configIndex;
        QString ip;
        QString key;
    };
    QCoro::Task<> measureSpeedsTask(QList<int> order, QHash<int, QList<Job>> groups, std::optional<VlessConfig> base);
    void persistGenSettings();
    std::optional<QStringList> buildLinks(const QStringList &addresses);
    std::optional<QStringList> linksForRows(const QList<ConfigRow> &rows);
    void scheduleFeedbackReset(const QString &key, Millis hold, std::function<void()> reset);

    QString generatedTextForView() const { return m_generatedText.value_or(QString()); }
    int copiedRowForView() const { return m_copiedRow.value_or(-1); }
    QString copiedIpForView() const { return m_copiedIp.value_or(QString()); }

    const PrefsStore &m_prefs;
    Clipboard &m_clipboard;
    ProbeEngine &m_probeEngine;
    ServerIntake &m_intake;
    ScanSession &m_session;
    ConfigRowsModel *m_rowsModel;
    ResultsModel *m_pickerModel;

    int m_genCount = 5;
    BuildMode m_genMode = BuildMode::Top;
    PickMap m_customPicks;
    QHash<QString, Tested> m_tested;
    bool m_testing = false;
    QSet<QString> m_testingKeys;
    QHash<QString, double> m_speeds;
    QSet<QString> m_speedPending; // being downloaded through now
    QSet<QString> m_speedFailed;  // clean, but the download failed
    QList<ConfigRow> m_rows;
    std::optional<QString> m_generatedText;
    std::optional<int> m_copiedRow;
    std::optional<QString> m_copiedIp;
    int m_pickerRow = -1;

    const AppTimings m_timings;
    QTimer m_testTimer;
    QTimer m_genSaveDebounce;
    QHash<QString, QTimer *> m_feedbackTimers;
};

} // namespace mosswick
