/*
 * Turns ranked ExportedAddress rows into CSV or JSON text for a results file. resultsCsv settles
 * its optional port and speed columns from the whole list before writing any row, so every row has
 * as many fields as the header. resultsJson writes one object per address through exportedObject,
 * which adds stability and speed keys as asked and then copies some keys under their older names.
 */
#include "history/results_export.h"

#include "engine/route_check.h"

#include <algorithm>

namespace mosswick::history {

namespace {

// The CSV columns of a measured speed (empty ones when not measured).
QString speedColumns(const ExportedAddress &a)
{
    // Five commas for the five speed columns, so an unmeasured row stays aligned with the header
    // when other rows were measured.
    if (!a.speed)
        return QStringLiteral(",,,,,");
    const DownloadResult &d = *a.speed;
    // A failed measurement leaves mb_per_s empty and fills speed_failure, a good one the reverse;
    // bytes, seconds and the cut flag are written either way.
    return QStringLiteral(",%1,%2,%3,%4,%5")
        .arg(d.ok ? QString::number(d.mbPerSecond, 'f', 3) : QString())
        .arg(d.bytes)
        .arg(QString::number(d.seconds, 'f', 3))
        .arg(d.cutByTimeLimit ? 1 : 0)
        .arg(d.ok ? QString() : a.speedFailure);
}

} // namespace

QString percentText(double value)
{
    // Whole values get no decimal, others one: 0.0 gives "0", 33.333 gives "33.3".
    return QString::number(value, 'f', value == int(value) ? 0 : 1);
}

// A value is copied under its old name only when the object already has the new key, so an object
// built without stability gains no probes or received.
void addDeprecatedKeys(nlohmann::ordered_json &object)
{
    // Names of release 0.1, written beside the new ones for one release so
    // that scripts reading them keep working meanwhile.
    for (const auto &[now, before] : {std::pair{"delay_ms", "delayMs"}, std::pair{"jitter_ms", "jitterMs"},
                                      std::pair{"tests", "probes"}, std::pair{"passed", "received"}})
        if (object.contains(now))
            object[before] = object[now];
}

nlohmann::ordered_json exportedObject(const ExportedAddress &a, bool withStability)
{
    nlohmann::ordered_json object = {{"ip", a.ip.toStdString()}, {"delay_ms", a.delayMs}};
    if (a.port != 0)
        object["port"] = a.port;
    // When implausiblyFast judges the delay too small for this address, the object is marked
    // suspect with a readable reason.
    if (implausiblyFast(a.ip, a.delayMs)) {
        object["suspect"] = true;
        object["suspect_reason"] = "under 1 ms: likely a proxy or VPN on this machine answering for it";
    }
    if (withStability) {
        object["tests"] = a.tests;
        object["passed"] = a.passed;
        object["loss"] = a.lossPercent;
        object["jitter_ms"] = a.jitterMs;
    }
    if (const auto &d = a.speed) {
        // A failed measurement writes mb_per_s as null rather than leaving it out, so every
        // measured object carries the same keys.
        object["mb_per_s"] = d->ok ? nlohmann::ordered_json(d->mbPerSecond) : nlohmann::ordered_json();
        object["speed_bytes"] = d->bytes;
        object["speed_seconds"] = d->seconds;
        object["speed_cut"] = d->cutByTimeLimit;
        object["speed_failure"] = d->ok ? nlohmann::ordered_json() : nlohmann::ordered_json(a.speedFailure.toStdString());
        if (!d->ok && !d->failureDetail.isEmpty())
            object["speed_detail"] = d->failureDetail.toStdString();
    }
    addDeprecatedKeys(object);
    return object;
}

QByteArray resultsCsv(const QList<ExportedAddress> &ranked)
{
    // Both checks scan the whole list first: a single measured address adds the speed columns to
    // every row.
    const bool withSpeed =
        std::any_of(ranked.cbegin(), ranked.cend(), [](const ExportedAddress &a) { return a.speed.has_value(); });
    // A port column only when several ports were probed: a file of one port
    // keeps the columns it always had.
    const bool withPort =
        std::any_of(ranked.cbegin(), ranked.cend(), [](const ExportedAddress &a) { return a.port != 0; });
    QString out = withPort ? QStringLiteral("ip,port,") : QStringLiteral("ip,");
    out += QStringLiteral("delay_ms,tests,passed,loss,jitter_ms");
    out += withSpeed ? QStringLiteral(",mb_per_s,speed_bytes,speed_seconds,speed_cut,speed_failure\n")
                     : QStringLiteral("\n");
    for (const ExportedAddress &a : ranked) {
        out += a.ip + u',';
        if (withPort)
            out += QString::number(a.port) + u',';
        out += QStringLiteral("%1,%2,%3,%4,%5")
                   .arg(a.delayMs)
                   .arg(a.tests)
                   .arg(a.passed)
                   .arg(percentText(a.lossPercent))
                   .arg(a.jitterMs);
        out += withSpeed ? speedColumns(a) + u'\n' : QStringLiteral("\n");
    }
    return out.toUtf8();
}

QByteArray resultsJson(const QList<ExportedAddress> &ranked)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const ExportedAddress &a : ranked)
        array.push_back(exportedObject(a, true));
    // Indented by two spaces and ended with a newline.
    return (QString::fromStdString(array.dump(2)) + u'\n').toUtf8();
}

} // namespace mosswick::history
