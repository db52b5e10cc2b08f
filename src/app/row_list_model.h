#pragma once

// A short list of records for the views (group leaders, config rows): named
// roles, rows updated in place by position. Updating with the same values
// emits nothing; a changed row emits dataChanged for that row alone, and a
// longer or shorter list inserts or removes rows at the end.

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QList>
#include <QVariant>

namespace mosswick {

class RowListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using Row = QVariantList; // one value per role, in the order of roleNames

    RowListModel(QByteArrayList roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // The value of a named role in a row, for views outside a delegate.
    Q_INVOKABLE QVariant get(int row, const QString &role) const;

    void sync(const QList<Row> &next);

signals:
    void countChanged();

private:
    QByteArrayList m_roles;
    QList<Row> m_rows;
};

} // namespace mosswick
