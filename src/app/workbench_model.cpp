/*
 * Gives config rows their clean addresses by build mode, for one server's results or, with several
 * pasted links, per server group, and works out the row chip and the shortage notice. Results are
 * used in the order given: "top" cycles through them, "best" gives every row the first one, and
 * "custom" takes a row's hand pick and otherwise falls back to the cycled address.
 * assignmentsMulti looks up each link's results by groupKeyOf and counts the rows per group, so
 * each group cycles from its own start. All functions are static and keep no state.
 */
#include "app/workbench_model.h"

#include <array>

namespace mosswick {

QString groupKeyOf(const VlessConfig &c)
{
    // Two links land in one group only when domain, port, path and uuid are all equal.
    return c.domain + u'|' + QString::number(c.port) + u'|' + c.path + u'|' + c.uuid;
}

DelayMap WorkbenchModel::delayByIp(const QList<ScanResult> &results)
{
    DelayMap delays;
    for (const ScanResult &r : results)
        delays.insert(r.ip, r.delayMs);
    return delays;
}

namespace {

const std::array<const char *, 3> kModeKeys{"top", "best", "custom"}; // in BuildMode's order

} // namespace

QString buildModeKey(BuildMode mode)
{
    // mode must be one of the three enumerators, since it indexes the key array directly.
    return QString::fromLatin1(kModeKeys[size_t(mode)]);
}

std::optional<BuildMode> buildModeFromKey(const QString &key)
{
    // The match is exact and case-sensitive; an unknown key gives nullopt so the caller can choose
    // a default.
    for (size_t i = 0; i < kModeKeys.size(); ++i)
        if (key == QLatin1String(kModeKeys[i]))
            return BuildMode(i);
    return std::nullopt;
}

namespace {

// One row by the mode rules, given the automatic address `automatic`.
ConfigRow assignRow(int index, const PickMap &picks, BuildMode mode, const QList<ScanResult> &results,
                    const DelayMap &delays, const std::optional<QString> &automatic)
{
    ConfigRow row;
    // Best ignores picks entirely; with no results the row keeps no address.
    if (mode == BuildMode::Best) {
        if (!results.isEmpty())
            row.ip = results.first().ip;
    } else if (mode == BuildMode::Custom && picks.contains(index) && !picks.value(index).isNull()) {
        const QString pick = picks.value(index);
        row.ip = pick;
        // Compared with the optional itself: a pick equal to the automatic address is not an
        // override, and with no automatic address every pick is one.
        row.overridden = automatic != pick;
        // A pick missing from this group's results, for example one from an earlier scan, is
        // flagged rather than dropped.
        row.pickStale = !delays.contains(pick);
    } else {
        row.ip = automatic;
    }
    return row;
}

std::optional<QString> cycled(const QList<ScanResult> &results, int k)
{
    if (results.isEmpty())
        return std::nullopt;
    // Wraps around: with 3 results, k = 4 gives the second result.
    return results.at(k % results.size()).ip;
}

} // namespace

QList<ConfigRow> WorkbenchModel::assignments(int count, const PickMap &picks, BuildMode mode,
                                             const QList<ScanResult> &results)
{
    const DelayMap delays = delayByIp(results);
    QList<ConfigRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append(assignRow(i, picks, mode, results, delays, cycled(results, i)));
    return rows;
}

QList<ConfigRow> WorkbenchModel::assignmentsMulti(const QList<VlessConfig> &configs, const PickMap &picks,
                                                  BuildMode mode, const GroupResults &groupResults)
{
    QHash<QString, int> given; // configs of each group that have a row so far
    QList<ConfigRow> rows;
    for (int i = 0; i < configs.size(); ++i) {
        const QString key = groupKeyOf(configs.at(i));
        // A group with no results gets an empty list, so its rows get no automatic address.
        const QList<ScanResult> results = groupResults.value(key);
        // For links A, B, A the A rows take k = 0 and 1 and the B row takes k = 0.
        const int k = given[key]++;
        ConfigRow row = assignRow(i, picks, mode, results, delayByIp(results), cycled(results, k));
        // Records which link the row belongs to, since rows of different groups interleave.
        row.configIndex = i;
        rows.append(row);
    }
    return rows;
}

bool WorkbenchModel::shortage(int count, BuildMode mode, int resultCount)
{
    // Only the cycling modes can run short, and only when some results exist: count 5 with 3
    // results in top mode gives true, while 0 results gives false.
    return mode != BuildMode::Best && resultCount >= 1 && resultCount < count;
}

QString WorkbenchModel::modeDescription(BuildMode mode)
{
    if (mode == BuildMode::Best)
        return tr("Every config uses the fastest IP.");
    if (mode == BuildMode::Custom)
        return tr("Pick the IP for each config yourself.");
    // Top, and any other value, falls through to here.
    return tr("Each config gets the next-best IP.");
}

QString WorkbenchModel::shortageText(int resultCount)
{
    // English picks its form here, so the window reads right without an English catalogue.
    return resultCount == 1 ? tr("Only %n clean IP found, so some configs will share one.", nullptr, resultCount)
                            : tr("Only %n clean IPs found, so some configs will share one.", nullptr, resultCount);
}

ChipInfo WorkbenchModel::chipFor(const DelayMap &known, const std::optional<QString> &ip,
                                 const QHash<QString, Tested> &tested, bool testing, const QSet<QString> &measuring)
{
    // A row with no address has nothing to measure and is shown as stale.
    if (!ip)
        return {ChipKind::Stale, std::nullopt, 0};
    // Measuring is shown only while a re-test runs; otherwise the tested or known delay is shown.
    if (testing && measuring.contains(*ip))
        return {ChipKind::Measuring, std::nullopt, 0};
    const auto entry = tested.constFind(*ip);
    // Not re-tested: the scan's delay is shown with delta 0, or stale if the address has left the
    // results.
    if (entry == tested.constEnd()) {
        const auto delay = known.constFind(*ip);
        if (delay != known.constEnd())
            return {ChipKind::Latency, *delay, 0};
        return {ChipKind::Stale, std::nullopt, 0};
    }
    // A dead address shows no delay even if one was known before.
    if (entry->dead)
        return {ChipKind::Dead, std::nullopt, 0};
    return {ChipKind::Latency, entry->ms, entry->delta};
}

QString WorkbenchModel::deltaLabel(int delta)
{
    // delta is the previous delay minus the new one: 12 gives "↓12", -5 gives "↑5" and 0 gives
    // "↑0".
    return delta > 0 ? QStringLiteral("↓%1").arg(delta) : QStringLiteral("↑%1").arg(-delta);
}

} // namespace mosswick
