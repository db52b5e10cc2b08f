#pragma once

// The history page's state: the loaded server's past runs, one run's results
// opened and marked with their age (kept true as time passes), and a re-check
// of the addresses the history knows to be good, recorded like a scan.

#include "app/probe_engine.h"
#include "app/record_list_model.h"
#include "app/results_model.h"
#include "app/server_intake.h"
#include "history/history_writer.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

namespace mosswick {

struct RunView {
    qint64 id = 0;
    QString when;  // local date and time
    QString age;   // "2 h ago"
    QString range; // the ranges as named, comma-separated
    QString kind;  // "Scan", "Re-check", "Discovery"
    int cleanCount = 0;
    int bestDelayMs = -1; // none without a clean address
    bool stopped = false;

    friend bool operator==(const RunView &, const RunView &) = default;
};

class RunListModel : public RecordListModel<RunView>
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { RunIdRole = Qt::UserRole + 1, WhenRole, AgeRole, RangeRole, KindRole, CleanCountRole, BestDelayRole, StoppedRole };

    using RecordListModel::RecordListModel;

    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(rows().size()); }
    void sync(const QList<RunView> &next);

signals:
    void countChanged();

protected:
    QVariant valueOf(const RunView &row, int role) const override;
};

class RunHistory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(mosswick::RunListModel *runs READ runs CONSTANT)
    // The opened run's clean addresses, fastest first.
    Q_PROPERTY(mosswick::ResultsModel *opened READ opened CONSTANT)
    Q_PROPERTY(bool hasOpened READ hasOpened NOTIFY changed)
    // "from 2 h ago": the opened run's age, now.
    Q_PROPERTY(QString openedAge READ openedAge NOTIFY changed)
    Q_PROPERTY(QString openedTitle READ openedTitle NOTIFY changed)
    // A history file and a loaded server.
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool rechecking READ rechecking NOTIFY changed)
    Q_PROPERTY(int recheckDone READ recheckDone NOTIFY changed)
    Q_PROPERTY(int recheckTotal READ recheckTotal NOTIFY changed)
    Q_PROPERTY(QString recheckStatus READ recheckStatus NOTIFY changed)

public:
    // Runs listed at the most.
    static constexpr int kListed = 50;
    // Addresses tested side by side in a re-check; progress moves per batch.
    static constexpr int kRecheckBatch = 12;

    RunHistory(ServerIntake &intake, ProbeEngine &engine, QObject *parent = nullptr);

    void setHistory(history::HistoryWriter *writer);
    // For tests: what time it is, and how often ages are brought up to date.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    void setAgeRefreshMs(int ms) { m_ageTimer.setInterval(ms); }

    RunListModel *runs() const { return m_runs; }
    ResultsModel *opened() const { return m_opened; }
    bool hasOpened() const { return m_openedAt.isValid(); }
    QString openedAge() const;
    const QString &openedTitle() const { return m_openedTitle; }
    bool available() const;
    QString emptyText() const;
    bool rechecking() const { return m_rechecking; }
    int recheckDone() const { return m_recheckDone; }
    int recheckTotal() const { return m_recheckTotal; }
    const QString &recheckStatus() const { return m_recheckStatus; }

    // Reads the loaded server's runs again.
    Q_INVOKABLE void refresh();
    // Words the texts again in the language now installed, and tells the views.
    void retranslate();
    Q_INVOKABLE void open(qint64 runId);
    Q_INVOKABLE void closeRun();
    Q_INVOKABLE void recheckKnownGood();
    QCoro::Task<> recheckKnownGoodTask();

signals:
    void changed();
    void toast(const QString &message);
    // A re-check was recorded (tests wait on it).
    void recheckFinished();
    void knownGoodRead(const QStringList &addresses); // internal

private:
    QList<RunView> views(const QList<history::RunSummary> &runs) const;
    void showOpened(const QDateTime &at, std::function<QString()> title, QList<ScanResult> clean);
    // Sets the re-check's line and keeps its wording for a language switch.
    void setRecheckStatus(std::function<QString()> wording);
    void refreshAges();

    ServerIntake &m_intake;
    ProbeEngine &m_engine;
    history::HistoryWriter *m_history = nullptr;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTimeUtc(); };
    RunListModel *m_runs;
    ResultsModel *m_opened;
    QList<history::RunSummary> m_summaries;
    QDateTime m_openedAt;
    QString m_openedTitle;
    std::function<QString()> m_titleWording;
    bool m_loaded = false;
    bool m_rechecking = false;
    int m_recheckDone = 0;
    int m_recheckTotal = 0;
    QString m_recheckStatus;
    std::function<QString()> m_recheckWording;
    QTimer m_ageTimer;
};

} // namespace mosswick
