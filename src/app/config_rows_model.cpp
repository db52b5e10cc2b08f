#include "app/config_rows_model.h"

namespace mosswick {

namespace {

constexpr int kFirstRole = ConfigRowsModel::IpRole;
constexpr int kLastRole = ConfigRowsModel::SpeedMbpsRole;

QVariant valueOf(const ConfigRowView &row, int role)
{
    switch (role) {
    case ConfigRowsModel::IpRole:
        return row.ip;
    case ConfigRowsModel::HasIpRole:
        return !row.ip.isEmpty();
    case ConfigRowsModel::OverriddenRole:
        return row.overridden;
    case ConfigRowsModel::PickStaleRole:
        return row.pickStale;
    case ConfigRowsModel::ConfigIndexRole:
        return row.configIndex;
    case ConfigRowsModel::NameRole:
        return row.name;
    case ConfigRowsModel::ChipKindRole:
        return int(row.chipKind); // QML compares it with ChipKind.X
    case ConfigRowsModel::ChipMsRole:
        return row.chipMs;
    case ConfigRowsModel::ChipDeltaRole:
        return row.chipDelta;
    case ConfigRowsModel::SpeedStateRole:
        return int(row.speedState);
    case ConfigRowsModel::SpeedMbpsRole:
        return row.speedMbps;
    default:
        return {};
    }
}

} // namespace

ConfigRowsModel::ConfigRowsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ConfigRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ConfigRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return valueOf(m_rows.at(index.row()), role);
}

QHash<int, QByteArray> ConfigRowsModel::roleNames() const
{
    return {
        {IpRole, "ip"},
        {HasIpRole, "hasIp"},
        {OverriddenRole, "overridden"},
        {PickStaleRole, "pickStale"},
        {ConfigIndexRole, "configIndex"},
        {NameRole, "name"},
        {ChipKindRole, "chipKind"},
        {ChipMsRole, "chipMs"},
        {ChipDeltaRole, "chipDelta"},
        {SpeedStateRole, "speedState"},
        {SpeedMbpsRole, "speedMbps"},
    };
}

QString ConfigRowsModel::ipAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).ip : QString();
}

void ConfigRowsModel::sync(const QList<ConfigRowView> &next)
{
    const int oldCount = count();
    const int common = int(std::min(m_rows.size(), next.size()));
    for (int i = 0; i < common; ++i) {
        if (m_rows.at(i) == next.at(i))
            continue;
        QList<int> changed;
        for (int role = kFirstRole; role <= kLastRole; ++role) {
            if (valueOf(m_rows.at(i), role) != valueOf(next.at(i), role))
                changed.append(role);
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
