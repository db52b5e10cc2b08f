#include "result_output.h"

#include "speed_test.h"
#include "failure_text.h"

#include "engine/vless_parser.h"

namespace mosswick::cli {

namespace {

QString percent(double value)
{
    return QString::number(value, 'f', value == int(value) ? 0 : 1);
}

} // namespace

void addDeprecatedKeys(nlohmann::ordered_json &object)
{
    // Names of release 0.1, written beside the new ones for one release so
    // that scripts reading them keep working meanwhile.
    for (const auto &[now, before] : {std::pair{"delay_ms", "delayMs"}, std::pair{"jitter_ms", "jitterMs"},
                                      std::pair{"tests", "probes"}, std::pair{"passed", "received"}})
        if (object.contains(now))
            object[before] = object[now];
}

namespace {

nlohmann::ordered_json resultObject(const RankedAddress &a, bool withStability)
{
    nlohmann::ordered_json object = {{"ip", a.ip.toStdString()}, {"delay_ms", a.delayMs}};
    if (a.port != 0)
        object["port"] = a.port;
    if (withStability) {
        const Stability &s = a.stability;
        object["tests"] = s.probes;
        object["passed"] = s.received;
        object["loss"] = s.lossPercent;
        object["jitter_ms"] = s.jitterMs;
    }
    if (const auto &d = a.speed) {
        object["mb_per_s"] = d->ok ? nlohmann::ordered_json(d->mbPerSecond) : nlohmann::ordered_json();
        object["speed_bytes"] = d->bytes;
        object["speed_seconds"] = d->seconds;
        object["speed_cut"] = d->cutByTimeLimit;
        object["speed_failure"] =
            d->ok ? nlohmann::ordered_json() : nlohmann::ordered_json(failureToken(asProbeOutcome(*d)).toStdString());
        if (!d->ok && !d->failureDetail.isEmpty())
            object["speed_detail"] = d->failureDetail.toStdString();
    }
    addDeprecatedKeys(object);
    return object;
}

bool anySpeed(const QList<RankedAddress> &ranked)
{
    return std::any_of(ranked.cbegin(), ranked.cend(), [](const RankedAddress &a) { return a.speed.has_value(); });
}

// The CSV columns of a measured speed (empty ones when not measured).
QString speedColumns(const RankedAddress &a)
{
    if (!a.speed)
        return QStringLiteral(",,,,,");
    const DownloadResult &d = *a.speed;
    return QStringLiteral(",%1,%2,%3,%4,%5")
        .arg(d.ok ? QString::number(d.mbPerSecond, 'f', 3) : QString())
        .arg(d.bytes)
        .arg(QString::number(d.seconds, 'f', 3))
        .arg(d.cutByTimeLimit ? 1 : 0)
        .arg(d.ok ? QString() : failureToken(asProbeOutcome(d)));
}

} // namespace

std::optional<FileFormat> fileFormatNamed(const QString &name)
{
    if (name == u"csv")
        return FileFormat::csv;
    if (name == u"json")
        return FileFormat::json;
    if (name == u"text")
        return FileFormat::text;
    return std::nullopt;
}

FileFormat fileFormatFor(const QString &path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(u".csv"))
        return FileFormat::csv;
    if (lower.endsWith(u".json"))
        return FileFormat::json;
    return FileFormat::text;
}

QString compactJson(const nlohmann::ordered_json &object)
{
    return QString::fromStdString(object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QString textLine(const RankedAddress &a, bool withStability)
{
    const QString where = a.port != 0 ? a.ip + u':' + QString::number(a.port) : a.ip;
    QString line = QStringLiteral("%1 %2ms").arg(where).arg(a.delayMs);
    if (withStability) {
        const Stability &s = a.stability;
        line += QStringLiteral(" jitter %1ms loss %2% (%3/%4)")
                    .arg(s.jitterMs)
                    .arg(percent(s.lossPercent))
                    .arg(s.received)
                    .arg(s.probes);
    }
    if (a.speed)
        line += u' ' + speedText(*a.speed);
    return line;
}

QString jsonLine(const RankedAddress &a, bool withStability)
{
    return compactJson(resultObject(a, withStability));
}

QString linkLine(const VlessConfig &config, const RankedAddress &a, int rank)
{
    VlessConfig named = config;
    if (a.port != 0)
        named.port = a.port;
    named.name = config.name + QStringLiteral(" #") + QString::number(rank) + u' ' + QString::number(a.delayMs)
                 + QStringLiteral("ms");
    if (a.speed && a.speed->ok)
        named.name += u' ' + speedTag(*a.speed);
    return buildConfigLink(named, a.ip);
}

QByteArray fileContents(const QList<RankedAddress> &ranked, FileFormat format, bool withStability)
{
    QString out;
    switch (format) {
    case FileFormat::text:
        for (const RankedAddress &a : ranked)
            out += textLine(a, withStability) + u'\n';
        break;
    case FileFormat::csv: {
        const bool withSpeed = anySpeed(ranked);
        out = QStringLiteral("ip,delay_ms,tests,passed,loss,jitter_ms");
        out += withSpeed ? QStringLiteral(",mb_per_s,speed_bytes,speed_seconds,speed_cut,speed_failure\n")
                         : QStringLiteral("\n");
        for (const RankedAddress &a : ranked) {
            const Stability &s = a.stability;
            out += QStringLiteral("%1,%2,%3,%4,%5,%6")
                       .arg(a.ip)
                       .arg(a.delayMs)
                       .arg(s.probes)
                       .arg(s.received)
                       .arg(percent(s.lossPercent))
                       .arg(s.jitterMs);
            out += withSpeed ? speedColumns(a) + u'\n' : QStringLiteral("\n");
        }
        break;
    }
    case FileFormat::json: {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const RankedAddress &a : ranked)
            array.push_back(resultObject(a, true));
        out = QString::fromStdString(array.dump(2)) + u'\n';
        break;
    }
    }
    return out.toUtf8();
}

} // namespace mosswick::cli
