// `history`: the best addresses the scan history knows for a link's server,
// stable ones first, then by median delay, in the formats `scan` prints.

#include "cli_options.h"
#include "command_help.h"
#include "commands.h"
#include "exit_codes.h"
#include "input_file.h"
#include "result_output.h"
#include "results_file.h"
#include "scan_history.h"
#include "user_text.h"

#include "engine/vless_parser.h"
#include "history/age_text.h"
#include "history/history_store.h"

#include <QRegularExpression>

namespace mosswick::cli {

namespace {

const QString kCommand = QStringLiteral("history");
const QString kPrefix = QStringLiteral("mosswick-scan history: ");

// "7d", "12h", "30m" back from now, or a date ("2026-12-01", local midnight)
// or an ISO date and time. Invalid for anything else.
QDateTime sinceTime(const QString &text, const QDateTime &now)
{
    static const QRegularExpression span(QStringLiteral("^(\\d{1,6})([dhm])$"));
    if (const auto m = span.match(text); m.hasMatch()) {
        const qint64 n = m.captured(1).toLongLong();
        const qint64 unit = m.captured(2) == u"d" ? 86400 : m.captured(2) == u"h" ? 3600 : 60;
        return now.addSecs(-n * unit);
    }
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return date.startOfDay();
    return QDateTime::fromString(text, Qt::ISODate);
}

QString isoUtc(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODate);
}

RankedAddress ranked(const history::AddressFigures &f)
{
    Stability s;
    s.probes = f.probed;
    s.received = f.clean;
    s.medianMs = f.medianDelayMs;
    s.jitterMs = f.jitterMs;
    s.lossPercent = f.probed > 0 ? 100.0 * (f.probed - f.clean) / f.probed : 0;
    return {f.ip, f.medianDelayMs, s};
}

QString historyText(const history::AddressFigures &f, const QDateTime &now)
{
    return textLine(ranked(f), true) + (f.stable ? QStringLiteral(" stable,") : QStringLiteral(","))
           + QStringLiteral(" last clean ") + history::ageText(f.lastClean, now)
           + (f.otherNetwork ? QStringLiteral(", on another network") : QString());
}

QString historyJson(const history::AddressFigures &f)
{
    const RankedAddress a = ranked(f);
    const nlohmann::ordered_json object = {{"ip", f.ip.toStdString()},
                                           {"delayMs", a.delayMs},
                                           {"probes", a.stability.probes},
                                           {"received", a.stability.received},
                                           {"loss", a.stability.lossPercent},
                                           {"jitterMs", a.stability.jitterMs},
                                           {"stable", f.stable},
                                           {"firstClean", isoUtc(f.firstClean).toStdString()},
                                           {"lastClean", isoUtc(f.lastClean).toStdString()},
                                           {"otherNetwork", f.otherNetwork}};
    return compactJson(object);
}

// Delays and blocking differ from one network to the next (a home line, a
// phone's mobile data): what was measured elsewhere is listed last, and said so.
QString otherNetworkNote(qsizetype elsewhere, qsizetype known)
{
    if (elsewhere == 0)
        return {};
    if (elsewhere == known)
        return QStringLiteral("all of them measured on another network than this one: scan again here to know "
                              "which work on it\n");
    return QStringLiteral("%1 measured only on another network, listed last\n").arg(elsewhere);
}

} // namespace

int historyCommand(const QStringList &args, Streams io)
{
    const auto parsed = parseOptions(args, {{"since", {}, true},
                                            {"top", {}, true},
                                            {"stable-after", {}, true},
                                            {"json", {}, false},
                                            {"links", {}, false},
                                            {"output", u'o', true},
                                            {"format", {}, true},
                                            {"quiet", u'q', false},
                                            {"help", u'h', false}});
    const auto fail = [&](const QString &message) { return usageError(io, kPrefix + message, kCommand); };
    if (!parsed.options)
        return fail(parsed.error);
    const ParsedOptions &options = *parsed.options;
    if (options.has("help")) {
        io.out << commandHelp(kCommand);
        return kExitClean;
    }
    if (options.positional.size() != 1)
        return fail(QStringLiteral("expected TEXT (the link whose server to look up)"));
    const bool json = options.has("json");
    const bool links = options.has("links");
    if (json && links)
        return fail(QStringLiteral("--json and --links cannot be combined"));
    const NumberOrError top = boundedNumber(options, QStringLiteral("top"), 0, 1, 1000000);
    if (!top.error.isEmpty())
        return fail(top.error);
    history::FigureRules rules;
    const NumberOrError stableAfter = boundedNumber(options, QStringLiteral("stable-after"), rules.stableAfter, 1, 100);
    if (!stableAfter.error.isEmpty())
        return fail(stableAfter.error);
    rules.stableAfter = stableAfter.value;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime since;
    if (options.has("since")) {
        since = sinceTime(options.value("since"), now);
        if (!since.isValid())
            return fail(QStringLiteral("--since takes 7d, 12h, 30m or a date (2026-12-01), not '%1'")
                            .arg(options.value("since")));
    }
    const QString outputPath = options.value("output");
    FileFormat format = fileFormatFor(outputPath);
    if (options.has("format")) {
        const auto named = fileFormatNamed(options.value("format"));
        if (outputPath.isEmpty() || !named)
            return fail(QStringLiteral("--format is csv, json or text, with -o FILE"));
        format = *named;
    }
    ResultsFile output;
    QString outputError;
    if (!outputPath.isEmpty() && !output.open(outputPath, &outputError))
        return fail(QStringLiteral("cannot write ") + quoted(outputPath) + QStringLiteral(": ") + outputError);
    const FirstParse first = parseFirst(readText(options.positional.first()));
    if (!first.config) {
        io.err << kPrefix << "no valid vless:// link found in TEXT\n";
        return kExitUsage;
    }
    VlessConfig config = *first.config;

    history::HistoryStore store(historyPath());
    QList<history::AddressFigures> figures;
    if (!store.addresses(history::serverKeyOf(config), since, rules, &figures)) {
        io.err << kPrefix << "cannot read the history (" << store.error() << ")\n";
        return kExitUsage;
    }
    figures.removeIf([](const history::AddressFigures &f) { return f.clean == 0; });
    const qsizetype known = figures.size();
    const auto stable = std::count_if(figures.begin(), figures.end(), [](const auto &f) { return f.stable; });
    const auto elsewhere = std::count_if(figures.begin(), figures.end(), [](const auto &f) { return f.otherNetwork; });
    if (top.value > 0 && figures.size() > top.value)
        figures.resize(top.value);

    QList<RankedAddress> listed;
    for (qsizetype i = 0; i < figures.size(); ++i) {
        const history::AddressFigures &f = figures[i];
        listed << ranked(f);
        if (links)
            io.out << linkLine(config, listed.last(), int(i + 1)) << "\n";
        else if (json)
            io.out << historyJson(f) << "\n";
        else
            io.out << historyText(f, now) << "\n";
    }
    io.out.flush();
    if (!writeResults(output, fileContents(listed, format, true), kPrefix, io.err))
        return kExitNotWritten;
    if (known == 0) {
        io.err << kPrefix << "no clean address recorded for this server"
               << (since.isValid() ? " in that time" : "") << "\n";
        return kExitNothingClean;
    }
    if (!options.has("quiet"))
        io.err << QStringLiteral("%1 known clean, %2 stable\n").arg(known).arg(stable) << otherNetworkNote(elsewhere, known);
    return kExitClean;
}

} // namespace mosswick::cli
