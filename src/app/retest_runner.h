#pragma once

// Re-tests of the builder's addresses: each link's addresses probed again
// (one link at a time), the change against the delay known before, then the
// download speed of the ones still clean.

#include "app/app_timings.h"
#include "app/probe_engine.h"
#include "app/scan_session.h"
#include "app/server_intake.h"
#include "app/view_kinds.h"
#include "app/workbench_model.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <optional>

namespace mosswick {

class RetestRunner : public QObject
{
    Q_OBJECT

public:
    RetestRunner(ServerIntake &intake, ScanSession &session, ProbeEngine &probeEngine, const AppTimings &timings,
                 QObject *parent = nullptr);

    // One outcome per key: with several links an address is tested per link.
    QString testKey(int configIndex, const QString &ip) const;
    const QHash<QString, Tested> &tested() const { return m_tested; }
    bool testing() const { return m_testing; }
    const QSet<QString> &testingKeys() const { return m_testingKeys; }
    // Throughput found by the last re-test, MB/s by test key.
    const QHash<QString, double> &speeds() const { return m_speeds; }
    SpeedState speedState(const QString &key) const;

    // Tests the rows' addresses, each key once; returns when the speeds are in.
    QCoro::Task<> testTask(QList<ConfigRow> rows);
    // A new measurement voids every figure.
    void clear();

signals:
    void changed();
    void toast(const QString &message);
    // The downloads of the one server's addresses: MB/s by address.
    void speedsMeasured(const QHash<QString, double> &speeds);

private:
    struct Job {
        QString ip;
        QString key;
    };
    // The jobs of one pasted link (or of the one server), in row order.
    struct Group {
        int configIndex = 0;
        QList<Job> jobs;
    };
    QList<Group> groupsOf(const QList<ConfigRow> &rows) const;
    // The server a group is probed through; none once its link was replaced.
    std::optional<ProbeTarget> targetOf(int configIndex, const std::optional<ProbeTarget> &single) const;
    // The delays a group's figures are compared with: the scan's.
    DelayMap knownDelays(int configIndex, bool severalLinks) const;
    // False when the probe failed (the whole test ends there).
    QCoro::Task<bool> probeGroup(Group group, ProbeTarget target, DelayMap known);
    QCoro::Task<> measureSpeedsTask(QList<Group> groups, std::optional<ProbeTarget> single);
    bool several() const { return m_intake.configs().size() >= 2; }

    ServerIntake &m_intake;
    ScanSession &m_session;
    ProbeEngine &m_probeEngine;

    QHash<QString, Tested> m_tested;
    bool m_testing = false;
    QSet<QString> m_testingKeys;
    QHash<QString, double> m_speeds;
    QSet<QString> m_speedPending; // being downloaded through now
    QSet<QString> m_speedFailed;  // clean, but the download failed
    QTimer m_deltaTimer;
};

} // namespace mosswick
