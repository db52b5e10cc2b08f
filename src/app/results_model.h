#pragma once

// The ranked clean addresses of the server group shown, as a list model with
// stable rows: a newly found address is one insert, a re-rank a move, and a
// new scan or a switch of group a reset, so a view touches only what changed.
// A row is an address on a port: one on another port than the link's shows
// it ("ip" reads "104.16.5.7:2053").

#include "app/port_rows.h"
#include "engine/scan_result.h"

#include <QAbstractListModel>
#include <QList>

namespace mosswick {

class ResultsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString firstIp READ firstIp NOTIFY firstChanged)
    Q_PROPERTY(int firstDelayMs READ firstDelayMs NOTIFY firstChanged)

public:
    enum Role { IpRole = Qt::UserRole + 1, DelayMsRole };

    explicit ResultsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    QString firstIp() const { return m_rows.isEmpty() ? QString() : addressText(m_rows.first()); }
    int firstDelayMs() const { return m_rows.isEmpty() ? 0 : m_rows.first().delayMs; }
    Q_INVOKABLE QString ipAt(int row) const;
    const QList<ScanResult> &rows() const { return m_rows; }

    // A new list altogether (new scan, other group).
    void reset(const QList<ScanResult> &rows);
    // One newly found address at its rank.
    void insertAt(int row, const ScanResult &result);
    // Brings the rows to `next` with removals, moves, inserts and data
    // changes; rows that are already right are left alone.
    void sync(const QList<ScanResult> &next);

signals:
    void countChanged();
    void firstChanged();

private:
    // Emits the property signals for whatever a change touched.
    void afterChange(int oldCount, const QString &oldFirstIp, int oldFirstDelay);

    QList<ScanResult> m_rows;
};

} // namespace mosswick
