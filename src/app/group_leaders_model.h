#pragma once

// The server groups of a paste with several links, one row per group leader,
// for the group chips above the results.

#include "app/record_list_model.h"

namespace mosswick {

struct GroupLeaderView {
    QString name;   // the leader link's name
    QString domain;
    QString key;    // the server group key

    friend bool operator==(const GroupLeaderView &, const GroupLeaderView &) = default;
};

class GroupLeadersModel : public RecordListModel<GroupLeaderView>
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, DomainRole, KeyRole };

    explicit GroupLeadersModel(QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(rows().size()); }
    void sync(const QList<GroupLeaderView> &next);

signals:
    void countChanged();

protected:
    QVariant valueOf(const GroupLeaderView &row, int role) const override;
};

} // namespace mosswick
