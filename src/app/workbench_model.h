#pragma once

// The config builder's pure rules: which clean address each config row gets
// by mode ("top", "best", "custom"), the shortage notice, and the row chip.

#include "app/view_kinds.h"
#include "engine/scan_result.h"
#include "engine/vless_config.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace mosswick {

// A mode's key in the preferences file ("top", "best", "custom"), and back.
QString buildModeKey(BuildMode mode);
std::optional<BuildMode> buildModeFromKey(const QString &key);

struct ConfigRow {
    std::optional<QString> ip;
    bool overridden = false; // hand pick that differs from the automatic address
    bool pickStale = false;  // hand pick no longer among the group's results
    int configIndex = 0;

    friend bool operator==(const ConfigRow &, const ConfigRow &) = default;
};

struct Tested {
    std::optional<int> ms; // none when the address failed
    int delta = 0;         // previous delay minus ms; positive means faster now
    bool dead = false;

    friend bool operator==(const Tested &, const Tested &) = default;
};

inline const Tested kDeadTested{std::nullopt, 0, true};


struct ChipInfo {
    ChipKind kind = ChipKind::Stale;
    std::optional<int> ms;
    int delta = 0;

    friend bool operator==(const ChipInfo &, const ChipInfo &) = default;
};

using DelayMap = QHash<QString, int>;
using PickMap = QMap<int, QString>;
using GroupResults = QHash<QString, QList<ScanResult>>;

// Server group key: domain|port|path|uuid.
QString groupKeyOf(const VlessConfig &config);

class WorkbenchModel
{
    Q_DECLARE_TR_FUNCTIONS(WorkbenchModel)

public:
    static DelayMap delayByIp(const QList<ScanResult> &results);
    static QList<ConfigRow> assignments(int count, const PickMap &picks, BuildMode mode,
                                        const QList<ScanResult> &results);
    static QList<ConfigRow> assignmentsMulti(const QList<VlessConfig> &configs, const PickMap &picks,
                                             BuildMode mode, const GroupResults &groupResults);
    static bool shortage(int count, BuildMode mode, int resultCount);
    static QString shortageText(int resultCount);
    static ChipInfo chipFor(const DelayMap &known, const std::optional<QString> &ip,
                            const QHash<QString, Tested> &tested, bool testing, const QSet<QString> &measuring);
    static QString deltaLabel(int delta);
    // The sentence under the mode selector.
    static QString modeDescription(BuildMode mode);
};

} // namespace mosswick
