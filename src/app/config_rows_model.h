#pragma once

// The config builder's rows as the sheet shows them: one record per config
// with named roles. Rows are updated in place by position; a changed row
// emits dataChanged with the roles that changed, and a longer or shorter list
// inserts or removes rows at the end.

#include "app/view_kinds.h"

#include <QAbstractListModel>
#include <QList>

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

class ConfigRowsModel : public QAbstractListModel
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

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<ConfigRowView> &rows() const { return m_rows; }
    // The row's address, empty without one or out of range.
    Q_INVOKABLE QString ipAt(int row) const;

    void sync(const QList<ConfigRowView> &next);

signals:
    void countChanged();

private:
    QList<ConfigRowView> m_rows;
};

} // namespace mosswick
