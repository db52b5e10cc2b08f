#pragma once

// A list model over plain records (one struct per row) whose rows are brought
// to a new list by position: an equal row emits nothing, a changed row emits
// dataChanged naming the roles that changed, and a longer or shorter list
// inserts or removes rows at the end. Subclasses name the roles and read a
// role's value from a record.

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <algorithm>

namespace mosswick {

template <typename Record>
class RecordListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        return valueOf(m_rows.at(index.row()), role);
    }

    const QList<Record> &rows() const { return m_rows; }

protected:
    virtual QVariant valueOf(const Record &row, int role) const = 0;

    // Returns whether the number of rows changed.
    bool syncRecords(const QList<Record> &next)
    {
        const qsizetype oldCount = m_rows.size();
        const QList<int> roles = roleNames().keys();
        const int common = int(std::min(m_rows.size(), next.size()));
        for (int i = 0; i < common; ++i) {
            if (m_rows.at(i) == next.at(i))
                continue;
            QList<int> changed;
            for (int role : roles) {
                if (valueOf(m_rows.at(i), role) != valueOf(next.at(i), role))
                    changed.append(role);
            }
            std::sort(changed.begin(), changed.end());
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
        return m_rows.size() != oldCount;
    }

private:
    QList<Record> m_rows;
};

} // namespace mosswick
