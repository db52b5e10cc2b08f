#pragma once

// The ranked clean addresses of the server group shown, as a list model with
// stable rows: a newly found address is one insert, a re-rank a move, and a
// new scan or a switch of group a reset, so a view touches only what changed.
// A row is an address on a port: one on another port than the link's shows
// it ("ip" reads "104.16.5.7:2053").

#include "app/port_rows.h"
#include "app/address_measures.h"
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
    // What the extra rounds and the speed test measured of the first, and its marks.
    Q_PROPERTY(QString firstFigures READ firstFigures NOTIFY firstChanged)
    Q_PROPERTY(QString firstMarks READ firstMarks NOTIFY firstChanged)

public:
    // figures: "loss 0 % · jitter 3 ms · 12.3 MB/s", what was measured;
    // marks: "slow", "lossy" or both, in words; empty when neither.
    enum Role { IpRole = Qt::UserRole + 1, DelayMsRole, FiguresRole, MarksRole };

    explicit ResultsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    QString firstIp() const { return m_rows.isEmpty() ? QString() : addressText(m_rows.first()); }
    int firstDelayMs() const { return m_rows.isEmpty() ? 0 : m_rows.first().delayMs; }
    QString firstFigures() const { return m_rows.isEmpty() ? QString() : figuresOf(m_rows.first().ip); }
    QString firstMarks() const { return m_rows.isEmpty() ? QString() : marksOf(m_rows.first().ip); }
    Q_INVOKABLE QString ipAt(int row) const;
    const QList<ScanResult> &rows() const { return m_rows; }

    // A new list altogether (new scan, other group).
    void reset(const QList<ScanResult> &rows);
    // One newly found address at its rank.
    void insertAt(int row, const ScanResult &result);
    // Brings the rows to `next` with removals, moves, inserts and data
    // changes; rows that are already right are left alone.
    void sync(const QList<ScanResult> &next);
    // New measurements: every row's figures and marks may change.
    void setMeasures(const AddressMeasures &measures);
    QString figuresOf(const QString &ip) const;
    QString marksOf(const QString &ip) const;

signals:
    void countChanged();
    void firstChanged();

private:
    // Emits the property signals for whatever a change touched.
    void afterChange(int oldCount, const QString &oldFirstIp, int oldFirstDelay);

    QList<ScanResult> m_rows;
    AddressMeasures m_measures;
    double m_fastest = 0;
};

} // namespace mosswick
