#include "result_output.h"

#include "speed_test.h"
#include "failure_text.h"

#include "engine/route_check.h"
#include "engine/vless_parser.h"

namespace mosswick::cli {

namespace {

// The columns of the results files are shared with the window.
history::ExportedAddress exported(const RankedAddress &a)
{
    history::ExportedAddress e{a.ip, a.delayMs, a.stability.probes, a.stability.received, a.stability.lossPercent,
                               a.stability.jitterMs, a.speed};
    e.port = a.port;
    if (a.speed && !a.speed->ok)
        e.speedFailure = failureToken(asProbeOutcome(*a.speed));
    return e;
}

QList<history::ExportedAddress> exported(const QList<RankedAddress> &ranked)
{
    QList<history::ExportedAddress> out;
    out.reserve(ranked.size());
    for (const RankedAddress &a : ranked)
        out << exported(a);
    return out;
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
                    .arg(history::percentText(s.lossPercent))
                    .arg(s.received)
                    .arg(s.probes);
    }
    if (a.speed)
        line += u' ' + speedText(*a.speed);
    if (implausiblyFast(a.ip, a.delayMs))
        line += QStringLiteral(" suspect: under 1 ms, likely a proxy or VPN on this machine answering for it");
    return line;
}

QString jsonLine(const RankedAddress &a, bool withStability)
{
    return compactJson(history::exportedObject(exported(a), withStability));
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
    case FileFormat::csv:
        return history::resultsCsv(exported(ranked));
    case FileFormat::json:
        return history::resultsJson(exported(ranked));
    }
    return out.toUtf8();
}

} // namespace mosswick::cli
