/*
 * Turns the serve command line, or a --config file spliced in front of it, into ServeSettings. The
 * file is read as words, and the words are parsed with serve's own option rules plus the history,
 * sweep and tunnel ones; each bounded value is checked before it goes into the watcher's settings.
 * The first positional word is the link text. The other positionals and any --from files are
 * ranges: they are expanded once to catch bad input, but kept as text for each server so the
 * watcher can expand them again through expandRanges. Duplicate links collapse to one server.
 */
#include "serve_settings.h"

#include "route_refusal.h"

#include "ca_roots.h"
#include "cli_options.h"
#include "command_help.h"
#include "exit_codes.h"
#include "failure_text.h"
#include "input_file.h"
#include "probe_arguments.h"
#include "route_refusal.h"
#include "scan_history.h"
#include "targets.h"
#include "user_text.h"

#include "engine/scan_engine.h"
#include "engine/vless_parser.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace mosswick::cli {

namespace {

using namespace std::chrono_literals;

const QString kPrefix = QStringLiteral("mosswick-scan serve: ");
// These are the bounds for --every, checked by readServeSettings after period() has parsed the
// text.
constexpr std::chrono::milliseconds kFewestEvery = 10s;
constexpr std::chrono::milliseconds kMostEvery = 24h;
// This is the upper bound of --count; its lower bound is 1 and its default 5.
constexpr int kMostCount = 50;
// 1 << 20 is 1048576 bytes, the most readInput accepts from a --config file.
constexpr int kConfigBytes = 1 << 20;

// "15m", "90s", "1h", "1h30m"; none for anything else.
std::optional<std::chrono::milliseconds> period(const QString &text)
{
    // Each unit is optional, but their order is fixed (h, then m, then s), so "30m1h" fails. The
    // empty string would match, hence the isEmpty test. A missing group captures empty text, which
    // toLongLong turns into 0: "1h30m" gives 1 h + 30 min + 0 s = 5400 s.
    static const QRegularExpression form(QStringLiteral("^(?:([0-9]{1,4})h)?(?:([0-9]{1,5})m)?(?:([0-9]{1,6})s)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (text.isEmpty() || !m.hasMatch())
        return std::nullopt;
    return std::chrono::hours(m.captured(1).toLongLong()) + std::chrono::minutes(m.captured(2).toLongLong())
           + std::chrono::seconds(m.captured(3).toLongLong());
}

// "HOST:PORT", ":PORT" or "PORT" (loopback), "[v6]:PORT".
std::optional<std::pair<QHostAddress, quint16>> listenPlace(const QString &text)
{
    // The last colon splits host from port. "[::1]:8080" gives host "[::1]", whose brackets are
    // removed below, and port 8080; "8080" with no colon leaves the host empty.
    const qsizetype colon = text.lastIndexOf(u':');
    QString host = colon < 0 ? QString() : text.left(colon);
    const QString portText = colon < 0 ? text : text.mid(colon + 1);
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    // Port 0 is refused, along with anything above 65535 or not a number.
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    // An empty host means loopback. A host that is not a literal address gives a null QHostAddress
    // and is refused.
    const QHostAddress address(host.isEmpty() ? QStringLiteral("127.0.0.1") : host);
    if (address.isNull())
        return std::nullopt;
    return std::pair{address, quint16(port)};
}

bool sameServer(const VlessConfig &a, const VlessConfig &b)
{
    // Domain and UUID compare without regard to case, path and port exactly. The caller sets an
    // empty path to "/" before calling, so "" and "/" count as the same path.
    return a.domain.compare(b.domain, Qt::CaseInsensitive) == 0 && a.path == b.path && a.port == b.port
           && a.uuid.compare(b.uuid, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QStringList> readServeConfig(const QString &path, QString *error)
{
    struct stat st{};
    // The file's mode is checked before it is read: any group or other permission bit (read, write
    // or execute) refuses the file, whatever it holds.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        *error = QStringLiteral("cannot read ") + quoted(path);
        return std::nullopt;
    }
    // It holds the UUID, which is the server's password.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        *error = quoted(path) + QStringLiteral(" may be read by other users (it holds your UUID): chmod 600 ") + path;
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = readInput(path, error, kConfigBytes);
    if (!bytes)
        return std::nullopt;
    QStringList words;
    QStringList links;
    for (QString line : QString::fromUtf8(*bytes).split(u'\n')) {
        if (const qsizetype hash = line.indexOf(QStringLiteral(" #")); hash >= 0 && !line.contains(kVlessScheme))
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.contains(kVlessScheme)) {
            links << line;
        } else if (line.startsWith(QStringLiteral("--"))) {
            // An option line splits at its first whitespace into name and value: "--count  3"
            // gives "--count" and "3", while "--once", with no whitespace, stays one word.
            const qsizetype space = line.indexOf(QRegularExpression(QStringLiteral("\\s")));
            words << (space < 0 ? line : line.left(space));
            if (space >= 0)
                words << line.mid(space + 1).trimmed();
        } else {
            words << line;
        }
    }
    if (links.isEmpty()) {
        *error = quoted(path) + QStringLiteral(" holds no vless:// link");
        return std::nullopt;
    }
    return QStringList{links.join(u'\n')} + words;
}

AddressSequence expandRanges(const QStringList &ranges)
{
    // Each range is tried alone first, so one that no longer reads is dropped without failing the
    // rest; the ranges that remain are then expanded together.
    QList<Target> targets;
    for (const QString &range : ranges)
        if (expandAddresses({Target{range, {}}}).error.isEmpty())
            targets << Target{range, {}};
    return expandAddresses(targets).addresses.sequence();
}

std::optional<ServeSettings> readServeSettings(const QStringList &given, Streams io, int *exitCode)
{
    *exitCode = kExitUsage;
    const auto fail = [&](const QString &message) {
        usageError(io, kPrefix + message, QStringLiteral("serve"));
        return std::nullopt;
    };
    QStringList args = given;
    // --config first: its words go before the command line's, which win.
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString path;
        if (args[i] == u"--config" && i + 1 < args.size())
            path = args.takeAt(i + 1);
        else if (args[i].startsWith(QStringLiteral("--config=")))
            path = args[i].mid(9);
        else
            continue;
        args.removeAt(i);
        QString error;
        const std::optional<QStringList> words = readServeConfig(path, &error);
        if (!words)
            return fail(QStringLiteral("--config: ") + error);
        args = *words + args;
        break;
    }
    std::vector<OptionRule> more = historyRules();
    for (OptionRule &rule : sweepOptionRules())
        more.push_back(std::move(rule));
    more.push_back(tunnelOptionRules().front());
    const auto parsed = parseOptions(args, {{"ca", {}, true},
                                            {"count", {}, true},
                                            {"every", {}, true},
                                            {"workers", {}, true},
                                            {"from", {}, true},
                                            {"listen", {}, true},
                                            {"show-url", {}, false},
                                            {"qr", {}, true},
                                            {"once", {}, false},
                                            {"config", {}, true},
                                            {"new-token", {}, false},
                                            {"help", u'h', false}},
                                     more);
    if (!parsed.options)
        return fail(parsed.error);
    const ParsedOptions &options = *parsed.options;
    if (options.has("help")) {
        io.out << commandHelp(QStringLiteral("serve"));
        *exitCode = kExitClean;
        return std::nullopt;
    }
    if (options.has("config"))
        return fail(QStringLiteral("--config may be given once, and not inside the file itself"));

    ServeSettings s;
    HistorySettings history;
    if (const QString error = readHistorySettings(options, &history); !error.isEmpty())
        return fail(error);
    if (options.has("from-history"))
        return fail(QStringLiteral("--from-history is what serve does anyway: it starts from the known-good addresses"));
    // The history settings are copied field by field into the watcher's settings. The history path
    // comes from historyPath(), not from an option.
    s.watch.record = history.record;
    s.watch.lastScans = history.lastScans;
    s.watch.retention = history.retention;
    s.watch.historyPath = historyPath();
    // --count defaults to 5 within 1..kMostCount, and --workers to 12 within 1..64.
    if (const QString error = readBoundedNumbers(options, {{"count", &s.watch.count, 5, 1, kMostCount},
                                                           {"workers", &s.watch.workers, 12, 1, 64}});
        !error.isEmpty())
        return fail(error);
    if (const QString error = readSweepOptions(options, s.watch.probing); !error.isEmpty())
        return fail(error);
    if (options.has("every")) {
        const auto every = period(options.value("every"));
        // The bounds are inclusive: 10s and 24h pass, 9s fails.
        if (!every || *every < kFewestEvery || *every > kMostEvery)
            return fail(QStringLiteral("--every needs a period from 10s to 24h (such as 15m, 90s or 1h), not ")
                        + quoted(options.value("every")));
        s.watch.every = *every;
    }
    if (options.has("listen")) {
        const auto place = listenPlace(options.value("listen"));
        if (!place)
            return fail(QStringLiteral("--listen needs HOST:PORT (such as 127.0.0.1:17517), not ")
                        + quoted(options.value("listen")));
        s.listenAddress = place->first;
        s.listenPort = place->second;
    }
    s.showUrl = options.has("show-url");
    // The --qr path is checked only when announce writes the file.
    s.qrPath = options.value("qr");
    s.once = options.has("once");
    s.newToken = options.has("new-token");

    if (options.positional.isEmpty())
        return fail(QStringLiteral("expected TEXT (or --config FILE)"));
    QStringList ranges;
    QList<Target> targets;
    // The first positional is TEXT. The rest, with the --from files, are expanded together here
    // only to reject bad input, and ranges keeps their text.
    for (const QString &text : options.positional.mid(1))
        targets << Target{text, {}};
    for (const QString &path : options.values("from")) {
        QString error;
        const auto fromFile = readTargets(path, &error);
        if (!fromFile)
            return fail("--from: " + error);
        targets << *fromFile;
    }
    const AddressesOrError expanded = expandAddresses(targets);
    if (!expanded.error.isEmpty())
        return fail(expanded.error);
    for (const Target &t : std::as_const(targets))
        ranges << t.text;

    QString error;
    const std::optional<QString> text = readText(options.positional.first(), &error);
    if (!text)
        return fail(error);
    // An empty path is set to "/" before the duplicate test, so a link given both with and without
    // a path yields one server. An unsupported link draws a warning but is still kept.
    for (const VlessConfig &config : parseAll(*text)) {
        VlessConfig c = config;
        if (c.path.isEmpty())
            c.path = QStringLiteral("/");
        const bool known = std::any_of(s.servers.cbegin(), s.servers.cend(),
                                       [&](const serve::WatchedServer &w) { return sameServer(w.config, c); });
        if (known)
            continue;
        if (const QString unsupported = unsupportedLinkReason(c); !unsupported.isEmpty())
            io.err << kPrefix << "warning: " << unsupported << "\n";
        // Every server is given the same ranges.
        s.servers << serve::WatchedServer{c, ranges};
    }
    if (s.servers.isEmpty())
        return fail(QStringLiteral("no valid vless:// link found in TEXT"));
    if (options.has("ca"))
        if (const QString caError = addCaFile(options.value("ca")); !caError.isEmpty())
            return fail(caError);
    ScanEngine::instance();
    s.watch.expandRanges = expandRanges;
    // Re-checks through a VPN would measure the VPN: each period asks the
    // kernel again, since a tunnel may come up while this runs.
    const QList<quint32> samples = routeSamplesOf(expanded.addresses);
    // The check is attached only when the ranges give route samples. It captures the samples and
    // the first server's port by value, and it drops the warning text, keeping only the yes or no
    // answer.
    if (!options.has("through-tunnel") && !samples.isEmpty()) {
        const auto port = quint16(s.servers.first().config.port);
        s.watch.tunnelHoldsRoute = [samples, port] {
            QString warning;
            return tunnelRefusal(samples, port, &warning);
        };
    }
    return s;
}

} // namespace mosswick::cli
