#include "app/config_rows_model.h"

namespace mosswick {

ConfigRowsModel::ConfigRowsModel(QObject *parent)
    : RecordListModel(parent)
{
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
    return row >= 0 && row < rows().size() ? rows().at(row).ip : QString();
}

void ConfigRowsModel::sync(const QList<ConfigRowView> &next)
{
    if (syncRecords(next))
        emit countChanged();
}

QVariant ConfigRowsModel::valueOf(const ConfigRowView &row, int role) const
{
    switch (role) {
    case IpRole:
        return row.ip;
    case HasIpRole:
        return !row.ip.isEmpty();
    case OverriddenRole:
        return row.overridden;
    case PickStaleRole:
        return row.pickStale;
    case ConfigIndexRole:
        return row.configIndex;
    case NameRole:
        return row.name;
    case ChipKindRole:
        return int(row.chipKind); // QML compares it with ChipKind.X
    case ChipMsRole:
        return row.chipMs;
    case ChipDeltaRole:
        return row.chipDelta;
    case SpeedStateRole:
        return int(row.speedState);
    case SpeedMbpsRole:
        return row.speedMbps;
    default:
        return {};
    }
}

} // namespace mosswick
