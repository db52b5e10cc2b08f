#pragma once

// The config builder's rows as the sheet shows them: one record per config.

#include "app/record_list_model.h"
#include "app/view_kinds.h"

namespace mosswick {

struct ConfigRowView {
    QString ip; // empty without an address
    bool overridden = false;
    bool pickStale = false;
    int configIndex = 0;
    QString name; // the link's name with several links, else empty
    ChipKind chipKind = ChipKind::Stale;
    int chipMs = -1; // -1 without a delay
    int chipDelta = 0;
    SpeedState speedState = SpeedState::None;
    double speedMbps = 0;

    friend bool operator==(const ConfigRowView &, const ConfigRowView &) = default;
};

class ConfigRowsModel : public RecordListModel<ConfigRowView>
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IpRole = Qt::UserRole + 1,
        HasIpRole,
        OverriddenRole,
        PickStaleRole,
        ConfigIndexRole,
        NameRole,
        ChipKindRole,
        ChipMsRole,
        ChipDeltaRole,
        SpeedStateRole,
        SpeedMbpsRole,
    };

    explicit ConfigRowsModel(QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows().size()); }
    // The row's address, empty without one or out of range.
    Q_INVOKABLE QString ipAt(int row) const;

    void sync(const QList<ConfigRowView> &next);

signals:
    void countChanged();

protected:
    QVariant valueOf(const ConfigRowView &row, int role) const override;
};

} // namespace mosswick
