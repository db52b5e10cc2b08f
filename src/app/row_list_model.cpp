/*
 * Serves a list of rows, where each row is a list of QVariants and column c is exposed as a role
 * named by the c-th entry of m_roles. sync brings the rows to a new list by position. Changed rows
 * emit dataChanged for the roles that differ, extra rows are appended at the end and surplus rows
 * are removed from the end.
 */
#include "app/row_list_model.h"

namespace mosswick {

RowListModel::RowListModel(QByteArrayList roles, QObject *parent)
    : QAbstractListModel(parent)
    , m_roles(std::move(roles))
{
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Role UserRole+1+c reads column c, so UserRole+3 reads column 2; a role outside the row gives
    // an empty QVariant.
    const int column = role - Qt::UserRole - 1;
    const Row &row = m_rows.at(index.row());
    return column >= 0 && column < row.size() ? row.at(column) : QVariant();
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + int(i), m_roles.at(i));
    return names;
}

QVariant RowListModel::get(int row, const QString &role) const
{
    // Looks up the column by role name; an unknown name or an out-of-range row gives an empty
    // QVariant.
    const qsizetype column = m_roles.indexOf(role.toUtf8());
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    return m_rows.at(row).value(column);
}

void RowListModel::sync(const QList<Row> &next)
{
    const int oldCount = count();
    const int common = int(std::min(m_rows.size(), next.size()));
    for (int i = 0; i < common; ++i) {
        if (m_rows.at(i) == next.at(i))
            continue;
        QList<int> changed;
        // The changed roles are the columns of the new row whose values differ from the old row's;
        // a column missing from the old row reads as an empty QVariant.
        for (qsizetype c = 0; c < next.at(i).size(); ++c) {
            if (m_rows.at(i).value(c) != next.at(i).at(c))
                changed.append(Qt::UserRole + 1 + int(c));
        }
        m_rows[i] = next.at(i);
        emit dataChanged(index(i), index(i), changed);
    }
    if (next.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(next.size()) - 1);
        m_rows.append(next.mid(m_rows.size()));
        endInsertRows();
    } else if (next.size() < m_rows.size()) {
        beginRemoveRows({}, int(next.size()), int(m_rows.size()) - 1);
        m_rows.resize(next.size());
        endRemoveRows();
    }
    if (count() != oldCount)
        emit countChanged();
}

} // namespace mosswick
