#pragma once

// One scan at a time over the subnet: start and stop, every server group in
// turn, ranked results as they arrive, throttled progress notifications, the
// failure summary, and the scan history.
//
// Progress ticks notify only what a tick changes (progressChanged, and
// resultCountChanged when an address was found); everything else notifies
// with stateChanged.

#include "app/app_timings.h"
#include "app/address_measures.h"
#include "app/failure_summary.h"
#include "app/probe_engine.h"
#include "app/range_scan.h"
#include "app/results_model.h"
#include "app/scan_view.h"
#include "app/server_intake.h"
#include "app/workbench_model.h"
#include "engine/scan_engine.h"
#include "engine/scan_range.h"
#include "history/history_writer.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace mosswick {

// The scan step behind a seam: the real one runs scanSubnet on the engine
// thread; tests script it. `ports`: each address on each (empty: the link's).
using SubnetScan = std::function<QCoro::Task<QList<ScanResult>>(QString subnet, ProbeTarget target, QList<int> ports,
                                                                 ScanAbortPtr abort, ScanEvents events)>;

class ScanSession : public QObject
{
    Q_OBJECT

    Q_PROPERTY(mosswick::ResultsModel *results READ resultsModel CONSTANT)
    Q_PROPERTY(mosswick::FailureSummary *failures READ failures CONSTANT)
    // Tests the whole run takes: 254 for one /24, more for a block; while a
    // block is discovered, the planned tests of both stages.
    Q_PROPERTY(int hostCount READ hostCount NOTIFY progressChanged)

    Q_PROPERTY(mosswick::ScanStatuses::Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(bool idle READ idle NOTIFY stateChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY stateChanged)
    Q_PROPERTY(bool done READ done NOTIFY stateChanged)
    // Done or stopped: a scan has ended and its results stand.
    Q_PROPERTY(bool settled READ settled NOTIFY stateChanged)
    Q_PROPERTY(bool stopRequested READ stopRequested NOTIFY stateChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY stateChanged)
    Q_PROPERTY(QString statusMessage READ statusMessageForView NOTIFY stateChanged)
    Q_PROPERTY(QString scanDescription READ scanDescription NOTIFY stateChanged)
    // Why the subnet field was refused at the last start, empty while it is fine.
    Q_PROPERTY(QString subnetError READ subnetError NOTIFY stateChanged)
    // "from 2 h ago" while the results shown are the last scan's, brought
    // back from the history at start; empty once a scan replaces them.
    Q_PROPERTY(QString resultsAge READ resultsAge NOTIFY stateChanged)
    Q_PROPERTY(int selectedGroup READ selectedGroup NOTIFY stateChanged)
    Q_PROPERTY(QString groupProgressLabel READ groupProgressLabel NOTIFY stateChanged)
    // The count matters only to a stopped scan's label, and a stopped scan's
    // count no longer moves.
    Q_PROPERTY(QString mainButtonLabel READ mainButtonLabel NOTIFY stateChanged)
    Q_PROPERTY(QString mainButtonIcon READ mainButtonIcon NOTIFY stateChanged)

    Q_PROPERTY(int scanned READ scanned NOTIFY progressChanged)
    Q_PROPERTY(QString currentIp READ currentIpForView NOTIFY progressChanged)

    Q_PROPERTY(bool hasResults READ hasResults NOTIFY resultCountChanged)
    Q_PROPERTY(bool hasAnyResults READ hasAnyResults NOTIFY resultCountChanged)
    Q_PROPERTY(QString statusPillLabel READ statusPillLabel NOTIFY resultCountChanged)

public:
    using ScanStatus = mosswick::ScanStatus;

    ScanSession(ServerIntake &intake, SubnetScan scan, const AppTimings &timings, QObject *parent = nullptr);

    // Where finished scans are recorded, and the server's last results come
    // back from at start. Optional: without it nothing is kept.
    void setHistory(history::HistoryWriter *writer);
    // Asked with the subnet and port before a scan starts; false holds it back.
    void setStartGate(std::function<bool(const QString &subnet, int port)> gate) { m_startGate = std::move(gate); }
    // The ports a scan probes each address on, asked as it starts (none: the link's).
    void setPorts(std::function<QList<int>()> ports) { m_ports = std::move(ports); }
    // What measures the clean addresses after a scan of one server (extra
    // rounds, speed test) and orders the list. Optional: without it the list
    // goes by delay alone.
    void setMeasuring(ProbeEngine *engine, ScanTuning *tuning);
    const AddressMeasures &measures() const { return m_measures; }
    // Speeds measured elsewhere (the builder's re-test) join the list's; the
    // list re-ranks when it goes by speed.
    void addSpeeds(const QHash<QString, double> &speeds);
    // How blocks larger than a /16 are discovered (the engine's by default).
    void setDiscovery(RangeDiscovery discovery) { m_discovery = std::move(discovery); }

    ScanStatus status() const { return m_status; }
    bool idle() const { return m_status == ScanStatus::Idle; }
    bool scanning() const { return m_status == ScanStatus::Scanning; }
    bool done() const { return m_status == ScanStatus::Done; }
    bool settled() const { return m_status == ScanStatus::Done || m_status == ScanStatus::Stopped; }
    bool stopRequested() const { return m_stopRequested; }
    int scanned() const { return m_scanned; }
    int hostCount() const;
    const QList<ScanResult> &results() const { return m_results; }
    ResultsModel *resultsModel() const { return m_resultsModel; }
    FailureSummary *failures() const { return m_failures; }
    const std::optional<QString> &currentIp() const { return m_currentIp; }
    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    const QString &subnetError() const { return m_subnetError; }
    const QString &resultsAge() const { return m_resultsAge; }
    const ScanAbortPtr &scanAbort() const { return m_scanAbort; }
    const GroupResults &groupResults() const { return m_groupResults; }
    int selectedGroup() const { return m_selectedGroup; }
    QString groupProgressLabel() const { return mosswick::groupProgressLabel(m_groupPass); }

    QString statusLine() const;
    // Words the kept messages again in the language now installed, and tells the views.
    void retranslate();
    QString scanDescription() const;
    QString mainButtonLabel() const { return mainButtonFace(m_status, m_scanned).label; }
    QString mainButtonIcon() const { return mainButtonFace(m_status, m_scanned).icon; }
    QString statusPillLabel() const { return mosswick::statusPillLabel(m_status, int(m_results.size())); }
    bool hasResults() const { return !m_results.isEmpty(); }
    bool hasAnyResults() const;

    Q_INVOKABLE void toggleScan();
    QCoro::Task<> toggleScanTask();
    Q_INVOKABLE void selectGroup(int index);

signals:
    void stateChanged();
    void progressChanged();
    void resultCountChanged();
    // The list of clean addresses changed; `remeasured` when it comes from a
    // new measurement, so re-test figures against the old one are void.
    void resultsChanged(bool remeasured);
    void toast(const QString &message);

private:
    // Every value may have changed: tell the views all of it.
    void notifyAll();
    void onLinksParsed();
    void onLinksDropped();
    // Refuses a range that is neither three plain decimal octets nor a block
    // from /8 to /24 before anything is probed; true when the scan may start.
    bool acceptSubnet();
    // Sets the message and keeps its wording for a language switch.
    void setStatusMessage(std::function<QString()> wording);
    // The reason shown at the field for a refused range.
    static QString rangeProblemText(const RangeOrProblem &parsed);
    // One server's run over the range on each of `ports` (empty: the link's
    // own): the /24 or block scanned whole, or the block discovered. Returns
    // the clean addresses ranked.
    QCoro::Task<QList<ScanResult>> scanRange(ProbeTarget server, QList<int> ports, bool singleServer);
    QCoro::Task<QList<ScanResult>> discoverRange(ProbeTarget server, QList<int> ports, bool singleServer);
    void onDiscoveryPlanned(DiscoveryStage stage, int total);
    // The extra rounds and the speed test over the clean addresses.
    QCoro::Task<> measureClean(ProbeTarget server);
    // The list in the chosen order, measures and all, to the views.
    void applyOrder();
    void beginScan();
    // One server's pass over the subnet starts: no results, nothing scanned.
    void beginServerPass();
    QCoro::Task<> scanServers(QList<ScanTarget> targets);
    // `replacing`: the address may have a result already, which this one replaces.
    void onProgress(const ScanResult &result, int finished, bool singleServer, bool replacing = false);
    void notifyProgress();
    void publishProgress();
    // Syncs the list view with the results found since it last was; true if any.
    bool publishResults();
    void flushProgress();
    void insertSorted(const ScanResult &result);
    // The shown group's list replaced: a reset of the view's rows.
    void replaceResults(const QList<ScanResult> &results);
    // The same group's list at the end of its scan: only differences move.
    void settleResults(const QList<ScanResult> &results);
    void restoreFromHistory();
    void recordScan(const ProbeTarget &server, bool stopped);

    QString currentIpForView() const { return m_currentIp.value_or(QString()); }
    QString statusMessageForView() const { return m_statusMessage.value_or(QString()); }

    ServerIntake &m_intake;
    SubnetScan m_scan;
    RangeDiscovery m_discovery = discoverRangeOnEngine;
    ProbeEngine *m_probeEngine = nullptr;
    ScanTuning *m_tuning = nullptr;
    AddressMeasures m_measures;
    ResultsModel *m_resultsModel;
    FailureSummary *m_failures;
    history::HistoryWriter *m_history = nullptr;
    std::function<bool(const QString &subnet, int port)> m_startGate;
    std::function<QList<int>()> m_ports;

    ScanStatus m_status = ScanStatus::Idle;
    int m_scanned = 0;
    int m_runTotal = kHostsPerSubnet;
    int m_portCount = 1; // the ports each address of this run is probed on
    ScanRange m_range;       // of the running or last run
    int m_samplingTotal = 0; // a discovery's planned tests per stage
    int m_scanningTotal = 0;
    QString m_stageText;     // what a run beyond one /24 is doing, in words
    QList<ScanResult> m_results;
    bool m_resultsDirty = false;   // found since the last tick
    bool m_remeasured = false;     // ...by the single-server scan
    std::optional<QString> m_currentIp;
    std::optional<QString> m_statusMessage;
    std::function<QString()> m_statusWording; // how m_statusMessage was worded
    std::function<QString()> m_subnetWording; // how m_subnetError was worded
    std::function<QString()> m_ageWording;    // ... and m_resultsAge
    QString m_subnetError;
    QString m_resultsAge;
    QList<ScanResult> m_scanOutcomes; // every finished address of the running scan
    QDateTime m_scanStartedAt;
    bool m_stopRequested = false;
    ScanAbortPtr m_scanAbort;
    QTimer m_progressTimer;
    bool m_progressDirty = false;

    GroupResults m_groupResults;
    int m_selectedGroup = 0;
    GroupPass m_groupPass;
};

} // namespace mosswick
