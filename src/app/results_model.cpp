/*
 * Keeps the ranked scan results as rows beside a separate table of per-address measurements.
 * data() reads the address and delay from a row, and reads the figures and marks from that table
 * by the row's ip. Rows change only through reset, insertAt or sync. Each of these records the
 * count and the first row's address and delay before changing anything, then passes them to
 * afterChange, so countChanged and firstChanged fire only when those values moved.
 */
#include "app/results_model.h"

#include <QSet>

namespace mosswick {

ResultsModel::ResultsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ScanResult &r = m_rows.at(index.row());
    switch (role) {
    case IpRole:
        return addressText(r);
    case DelayMsRole:
        return r.delayMs;
    case FiguresRole:
        return figuresOf(r.ip);
    case MarksRole:
        return marksOf(r.ip);
    default:
        return {};
    }
}

QHash<int, QByteArray> ResultsModel::roleNames() const
{
    return {{IpRole, "ip"}, {DelayMsRole, "delayMs"}, {FiguresRole, "figures"}, {MarksRole, "marks"}};
}

void ResultsModel::setMeasures(const AddressMeasures &measures)
{
    if (measures.isEmpty() && m_measures.isEmpty())
        return; // nothing measured before or now: no row changes
    m_measures = measures;
    // The fastest speed is taken over the whole new table, so one new measurement can change every
    // row's "slow" mark; that is why all rows are refreshed below.
    m_fastest = fastestSpeed(measures);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {FiguresRole, MarksRole});
    // Sent on every real change, since firstFigures and firstMarks share this signal and depend
    // only on the measurements.
    emit firstChanged();
}

QString ResultsModel::figuresOf(const QString &ip) const
{
    const auto it = m_measures.constFind(ip);
    if (it == m_measures.constEnd())
        return {};
    QStringList parts;
    // Each part appears only when it was measured, for example "loss 0 % · jitter 3 ms · 12.3
    // MB/s", with loss rounded to a whole percent and speed to one decimal; "speed test failed"
    // shows only when no speed was recorded.
    if (it->stability)
        parts << tr("loss %1 % · jitter %2 ms").arg(qRound(it->stability->lossPercent)).arg(it->stability->jitterMs);
    if (it->mbPerSecond)
        parts << tr("%1 MB/s").arg(*it->mbPerSecond, 0, 'f', 1);
    else if (it->speedFailed)
        parts << tr("speed test failed");
    return parts.join(QStringLiteral(" · "));
}

QString ResultsModel::marksOf(const QString &ip) const
{
    const auto it = m_measures.constFind(ip);
    if (it == m_measures.constEnd())
        return {};
    const bool slow = isSlow(*it, m_fastest);
    if (slow && it->lossy())
        return tr("slow, lossy");
    if (slow)
        return tr("slow");
    return it->lossy() ? tr("lossy") : QString();
}

QString ResultsModel::ipAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? addressText(m_rows.at(row)) : QString();
}

void ResultsModel::reset(const QList<ScanResult> &rows)
{
    const int oldCount = count();
    const QString oldFirst = firstIp();
    const int oldDelay = firstDelayMs();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    afterChange(oldCount, oldFirst, oldDelay);
}

void ResultsModel::insertAt(int row, const ScanResult &result)
{
    // A rank past either end is clamped: with three rows, row 7 appends at 3 and row -1 prepends
    // at 0.
    row = std::clamp(row, 0, count());
    const int oldCount = count();
    const QString oldFirst = firstIp();
    const int oldDelay = firstDelayMs();
    beginInsertRows({}, row, row);
    m_rows.insert(row, result);
    endInsertRows();
    afterChange(oldCount, oldFirst, oldDelay);
}

void ResultsModel::sync(const QList<ScanResult> &next)
{
    const int oldCount = count();
    const QString oldFirst = firstIp();
    const int oldDelay = firstDelayMs();

    QSet<QString> wanted;
    for (const ScanResult &r : next)
        wanted.insert(addressText(r));
    // First pass: drop the rows whose address is absent from `next`, walking backwards so that a
    // removal does not shift the rows still to be checked.
    for (int i = count() - 1; i >= 0; --i) {
        if (!wanted.contains(addressText(m_rows.at(i)))) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }

    // Second pass: walk `next` in order. A row already in place keeps its other fields and takes
    // the new object only when its delay differs; otherwise the address is searched for further
    // down and moved up, or inserted when absent. Example: rows A,B,C and next C,A,D; the first
    // pass leaves A,C, then C moves from 1 to 0, A is already in place, and D is inserted at 2.
    for (int i = 0; i < next.size(); ++i) {
        const ScanResult &want = next.at(i);
        const QString wantedAddress = addressText(want);
        if (i < count() && addressText(m_rows.at(i)) == wantedAddress) {
            if (m_rows.at(i).delayMs != want.delayMs) {
                m_rows[i] = want;
                emit dataChanged(index(i), index(i), {DelayMsRole});
            }
            continue;
        }
        qsizetype from = -1;
        for (qsizetype j = i + 1; j < m_rows.size(); ++j) {
            if (addressText(m_rows.at(j)) == wantedAddress) {
                from = j;
                break;
            }
        }
        if (from < 0) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, want);
            endInsertRows();
            continue;
        }
        beginMoveRows({}, int(from), int(from), {}, i);
        m_rows.move(from, i);
        endMoveRows();
        if (m_rows.at(i).delayMs != want.delayMs) {
            m_rows[i] = want;
            emit dataChanged(index(i), index(i), {DelayMsRole});
        }
    }
    afterChange(oldCount, oldFirst, oldDelay);
}

void ResultsModel::afterChange(int oldCount, const QString &oldFirstIp, int oldFirstDelay)
{
    if (count() != oldCount)
        emit countChanged();
    // The first row's figures and marks are not compared here; setMeasures emits firstChanged for
    // them itself.
    if (firstIp() != oldFirstIp || firstDelayMs() != oldFirstDelay)
        emit firstChanged();
}

} // namespace mosswick
