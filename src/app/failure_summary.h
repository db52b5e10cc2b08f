#pragma once

// Why a scan found nothing clean, in words a person can act on: the failures
// of the scan counted by kind, the most common reason with what to check, and
// a line per kind. The window shows it when a scan ends (or is stopped) with
// no clean address.

#include "engine/scan_result.h"

#include <QHash>
#include <QObject>
#include <QStringList>

namespace mosswick {

class FailureSummary : public QObject
{
    Q_OBJECT
    // True once failures were counted; the views show the rest only then.
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString advice READ advice NOTIFY changed)
    Q_PROPERTY(QStringList breakdown READ breakdown NOTIFY changed)

public:
    using QObject::QObject;

    // Counts one finished address; clean ones and stopped probes are not failures.
    void add(const ScanResult &result);
    void clear();
    // Tells the views; called once the counts settle (a scan's end), not per address.
    void publish() { emit changed(); }

    bool available() const { return m_total > 0; }
    // "The server's certificate is not trusted": the most common kind among
    // the failures that reached the server's front (TLS or later), or among
    // all when none did.
    QString headline() const;
    // What to check for that kind.
    QString advice() const;
    // "254 certificate not trusted", most frequent first.
    QStringList breakdown() const;

signals:
    void changed();

private:
    ProbeFailure topKind() const;
    QString topDetail() const;

    int m_total = 0;
    QHash<ProbeFailure, int> m_counts;
    QHash<QString, int> m_upgradeLines; // status lines of refused upgrades
};

} // namespace mosswick
