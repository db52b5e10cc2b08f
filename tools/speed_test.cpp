/*
 * Gathers the speed test's option rules and reads them into SpeedSettings. It runs the downloads
 * through measureDownloadsOnEngine while a progress line counts the working ones, then turns each
 * DownloadResult into text: a speed, a failure label, a tag for a link name, or a summary of the
 * fastest download and the failures. asProbeOutcome reshapes a download into a ScanResult, so
 * failureLabel and failureTally can describe it as they would a probe failure.
 */
#include "speed_test.h"

#include "failure_text.h"
#include "probe_arguments.h"
#include "user_text.h"

#include <QCoro/QCoroTask>

namespace mosswick::cli {

namespace {

constexpr int kLeastBytes = 1000;
constexpr int kMostBytes = 1'000'000'000;
constexpr int kMostSeconds = 600;

// A trickle that two decimals would round to nothing still moved bytes.
QString mbPerSecond(double value)
{
    if (value < 0.01)
        return QStringLiteral("<0.01");
    // Below 10 the speed shows two decimals, and from 10 up it shows one: 3.456 gives "3.46", and
    // 12.34 gives "12.3".
    return QString::number(value, 'f', value < 10 ? 2 : 1);
}

} // namespace

std::vector<OptionRule> speedOptionRules()
{
    return {{"speed-bytes", {}, true},
            {"speed-url", {}, true},
            {"speed-time", {}, true},
            {"min-speed", {}, true},
            {"sort", {}, true}};
}

QString readSpeedOptions(const ParsedOptions &options, SpeedSettings &settings)
{
    DownloadOptions &d = settings.download;
    // The value already in settings is the default, so without --speed-bytes it is kept; the
    // bounds are 1000 to 1e9 bytes.
    const NumberOrError bytes = boundedNumber(options, QStringLiteral("speed-bytes"), int(d.bytes), kLeastBytes, kMostBytes);
    if (!bytes.error.isEmpty())
        return bytes.error;
    d.bytes = bytes.value;
    // The time limit passes through whole seconds: its milliseconds are divided by 1000 for the
    // default, bounded to 1..600, then stored back as seconds.
    const NumberOrError seconds = boundedNumber(options, QStringLiteral("speed-time"),
                                                int(d.timeLimit.count() / 1000), 1, kMostSeconds);
    if (!seconds.error.isEmpty())
        return seconds.error;
    d.timeLimit = std::chrono::seconds(seconds.value);
    const NumberOrError connect = connectTimeoutMs(options);
    if (!connect.error.isEmpty())
        return connect.error;
    d.connectTimeout = std::chrono::milliseconds(connect.value);
    if (options.has("speed-url")) {
        QString error;
        const std::optional<DownloadTarget> target = downloadTargetFromUrl(options.value("speed-url"), &error);
        if (!target)
            return QStringLiteral("--speed-url: ") + error;
        d.target = *target;
    }
    if (options.has("min-speed")) {
        bool ok = false;
        const QString text = options.value("min-speed");
        settings.minSpeed = text.toDouble(&ok);
        // !(x > 0) also refuses NaN, which a plain x <= 0 test would let through; the cap is
        // 100000 MB/s.
        if (!ok || !(settings.minSpeed > 0) || settings.minSpeed > 100000)
            return QStringLiteral("--min-speed needs a speed in MB/s above 0, not ") + quoted(text);
    }
    if (options.has("sort")) {
        const QString order = options.value("sort");
        if (order != u"delay" && order != u"speed" && order != u"stability")
            return QStringLiteral("--sort is delay, speed or stability, not ") + quoted(order);
        // "delay" is accepted but leaves both flags false, which keeps the default order.
        settings.sortBySpeed = order == u"speed";
        settings.sortByStability = order == u"stability";
    }
    return {};
}

QList<DownloadResult> measureSpeeds(const QStringList &ips, const VlessConfig &config, const SpeedSettings &settings,
                                    ScanAbortPtr abort, Streams io, ProgressLine::Mode mode)
{
    ProgressLine progress(io.err, mode, QStringLiteral("speed tested"));
    int measured = 0;
    // This blocks until every address is done. The callback passes done, total and the running
    // count of working downloads to the progress line.
    return QCoro::waitFor(measureDownloadsOnEngine(ips, config, settings.download, abort,
                                                   [&](int done, int total, const DownloadResult &r) {
                                                       measured += r.ok ? 1 : 0;
                                                       progress.update(done, total, measured);
                                                   }));
}

bool meetsMinSpeed(const DownloadResult &r, double minSpeed)
{
    return r.ok && r.mbPerSecond >= minSpeed;
}

QString speedText(const DownloadResult &r)
{
    if (!r.ok)
        return QStringLiteral("speed failed: ") + failureLabel(asProbeOutcome(r));
    QString text = mbPerSecond(r.mbPerSecond) + QStringLiteral(" MB/s");
    if (r.cutByTimeLimit)
        text += QStringLiteral(" (cut by the time limit)");
    return text;
}

QString speedTag(const DownloadResult &r)
{
    return r.ok ? mbPerSecond(r.mbPerSecond) + QStringLiteral("MB/s") : QString();
}

QStringList speedSummary(const QList<DownloadResult> &results, const VlessConfig &config)
{
    QStringList lines;
    QList<ScanResult> failed;
    const DownloadResult *fastest = nullptr;
    // The first of equally fast downloads stays fastest, since only a strictly greater speed
    // replaces it.
    for (const DownloadResult &r : results) {
        if (!r.ok)
            failed << asProbeOutcome(r);
        else if (!fastest || r.mbPerSecond > fastest->mbPerSecond)
            fastest = &r;
    }
    if (fastest)
        lines << QStringLiteral("fastest download: %1 %2").arg(fastest->ip, speedText(*fastest));
    if (!failed.isEmpty()) {
        // Such as "2 of 5 downloads failed:", followed by the failures counted by kind.
        lines << QStringLiteral("%1 of %2 downloads failed:").arg(failed.size()).arg(results.size());
        lines << failureTally(failed, config);
    }
    return lines;
}

ScanResult asProbeOutcome(const DownloadResult &r)
{
    return ScanResult{r.ip, r.ok, 0, r.failure, r.failureDetail};
}

} // namespace mosswick::cli
