#include "app/group_leaders_model.h"

namespace mosswick {

GroupLeadersModel::GroupLeadersModel(QObject *parent)
    : RecordListModel(parent)
{
}

QHash<int, QByteArray> GroupLeadersModel::roleNames() const
{
    return {{NameRole, "name"}, {DomainRole, "domain"}, {KeyRole, "key"}};
}

void GroupLeadersModel::sync(const QList<GroupLeaderView> &next)
{
    if (syncRecords(next))
        emit countChanged();
}

QVariant GroupLeadersModel::valueOf(const GroupLeaderView &row, int role) const
{
    switch (role) {
    case NameRole:
        return row.name;
    case DomainRole:
        return row.domain;
    case KeyRole:
        return row.key;
    default:
        return {};
    }
}

} // namespace mosswick
