#pragma once

// The config builder: how many configs, which clean address each gets (by
// mode, or picked by hand), and the re-test of those addresses.

#include "app/app_timings.h"
#include "app/config_rows_model.h"
#include "app/results_model.h"
#include "app/prefs_store.h"
#include "app/retest_runner.h"
#include "app/scan_session.h"
#include "app/server_intake.h"
#include "app/workbench_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>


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
    Q_PROPERTY(int shortageResultCount READ shortageResultCount NOTIFY changed)
    Q_PROPERTY(bool anyShortage READ anyShortage NOTIFY changed)
    // The line under the builder's "Configs" row: the shortage text, or empty.
    Q_PROPERTY(QString shortageNotice READ shortageNotice NOTIFY changed)

public:
    static constexpr int kMaxCount = 20;

    ConfigBuilder(const PrefsStore &prefs, ProbeEngine &probeEngine, ServerIntake &intake, ScanSession &session,
                  const AppTimings &timings, QObject *parent = nullptr);

    // Reads the count and mode from stored preferences.
    void load(const Json &prefs);

    ConfigRowsModel *rowsModel() const { return m_rowsModel; }
    ResultsModel *pickerModel() const { return m_pickerModel; }
    int genCount() const { return m_genCount; }
    static int maxCount() { return kMaxCount; }
    BuildMode mode() const { return m_genMode; }
    QString genModeDescription() const { return WorkbenchModel::modeDescription(m_genMode); }
    const PickMap &customPicks() const { return m_customPicks; }
    RetestRunner *retest() const { return m_retest; }
    bool testing() const { return m_retest->testing(); }
    const QList<ConfigRow> &rows() const { return m_rows; }
    int shortageResultCount() const;
    bool anyShortage() const;
    QString shortageNotice() const;

    ChipInfo chipForRow(const ConfigRow &row) const;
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
    // Re-tests the addresses of the rows shown.
    Q_INVOKABLE void testThese();
    QCoro::Task<> testTheseTask();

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
    void persistGenSettings();

    const PrefsStore &m_prefs;
    ServerIntake &m_intake;
    ScanSession &m_session;
    ConfigRowsModel *m_rowsModel;
    ResultsModel *m_pickerModel;
    RetestRunner *m_retest;

    int m_genCount = 5;
    BuildMode m_genMode = BuildMode::Top;
    PickMap m_customPicks;
    QList<ConfigRow> m_rows;
    int m_pickerRow = -1;

    QTimer m_genSaveDebounce;
};

} // namespace mosswick
