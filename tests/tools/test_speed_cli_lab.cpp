// The speed test from the command line against the loopback lab: nginx + v2ray
// on two open addresses and, through relays, on two throttled ones.

#include "cli_run.h"

#include "real_lab.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace mosswick;
using namespace mosswick::lab;

namespace {

using testing::runCli;

// Only these two go into the lab's setup. The two below get their throttled relays from the
// throttle calls in initTestCase.
const QStringList kOpen = {"127.0.0.51", "127.0.0.52"};
const QString kSlow = QStringLiteral("127.0.0.53");   // 200 KB/s
const QString kMedium = QStringLiteral("127.0.0.54"); // 1 MB/s
// Rates are in MB/s of a million bytes: initTestCase passes 0.2 * 1e6 = 200000 bytes/s to
// throttle, and the CLI's mb_per_s is compared against these same numbers.
constexpr double kSlowRate = 0.2;                     // MB/s
constexpr double kMediumRate = 1.0;

// Splits into non-empty lines, so the trailing newline of stdout or a file adds no empty entry
// that would upset first(), last() or a JSON parse.
QStringList lines(const QString &text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestSpeedCliLab : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    // Holds the CSV written by scanRanksByMeasuredSpeed and is removed along with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<RealLab> m_lab;

    // Every CLI call that reaches the lab needs the lab CA's root, so this appends --ca with its
    // path. badSpeedOptions does without it, since those runs are expected to end with status 2.
    QStringList withCa(QStringList args) const { return args << "--ca" << m_ca.rootPath(); }

private slots:
    // Each step relies on the one before and QVERIFY returns on the first failure: the lab is
    // built from a valid CA, and the throttled addresses are added only after start() succeeded.
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        RealLabSetup setup;
        for (const QString &ip : kOpen)
            setup.addresses << QHostAddress(ip);
        m_lab = std::make_unique<RealLab>(m_ca, setup);
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));
        QVERIFY(m_lab->throttle(QHostAddress(kSlow), qint64(kSlowRate * 1e6)));
        QVERIFY(m_lab->throttle(QHostAddress(kMedium), qint64(kMediumRate * 1e6)));
    }

    // Ranked by throughput the throttled edges come last, each at its limit,
    // whatever their delays; the speed reaches every output form.
    void scanRanksByMeasuredSpeed()
    {
        const QString csv = m_dir.filePath("speeds.csv");
        // Both throttled edges are cut by the 3 s limit long before 30000000 bytes. At 0.2 MB/s
        // the slow one moves about 600000 bytes and the medium one about 3000000, so speed_cut is
        // expected for both. --speed 4 covers all four addresses.
        const auto r = runCli(withCa({"scan", m_lab->link(), kSlow, kMedium, kOpen[0], kOpen[1], "--speed", "4",
                                      "--speed-bytes", "30000000", "--speed-time", "3", "--sort", "speed", "--json",
                                      "-o", csv}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The summary on stderr must count all four addresses as speed tested.
        QVERIFY2(r.err.contains("speed tested 4/4"), qPrintable(r.err));
        QStringList order;
        QHash<QString, QJsonObject> byIp;
        // With --json each stdout line is one address's object, in sorted order; order keeps that
        // rank and byIp keeps the object for lookup.
        for (const QString &line : lines(r.out)) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            order << o["ip"].toString();
            byIp.insert(order.last(), o);
        }
        // Fastest first: the medium edge (1 MB/s) ranks above the slow one (0.2 MB/s), and both
        // rank below the open pair.
        QCOMPARE(order.mid(2), (QStringList{kMedium, kSlow}));
        // Both open addresses are unthrottled, so their relative order is not fixed; only the set
        // of the first two is checked.
        QCOMPARE(QSet<QString>(order.begin(), order.begin() + 2), QSet<QString>(kOpen.begin(), kOpen.end()));
        for (const auto &[ip, limit] : {std::pair{kSlow, kSlowRate}, std::pair{kMedium, kMediumRate}}) {
            // Within 15% of the limit: a slow reading of 0.18 MB/s gives |0.18 / 0.2 - 1| = 0.1
            // and passes, while 0.25 gives 0.25 and fails.
            const double measured = byIp[ip]["mb_per_s"].toDouble();
            QVERIFY2(std::abs(measured / limit - 1) < 0.15, qPrintable(ip + ": " + QString::number(measured)));
            QVERIFY(byIp[ip]["speed_cut"].toBool());
        }
        // Above 3 MB/s, three times the medium limit, showing that the first open address is not
        // throttled.
        QVERIFY(byIp[kOpen[0]]["mb_per_s"].toDouble() > 3 * kMediumRate);

        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList rows = lines(QString::fromUtf8(file.readAll()));
        // The header fixes the column order; speed_cut and speed_failure are the last two columns.
        QCOMPARE(rows.first(), "ip,delay_ms,tests,passed,loss,jitter_ms,mb_per_s,speed_bytes,speed_seconds,"
                               "speed_cut,speed_failure");
        // The CSV follows the same speed order, so the slow edge is the last row. Its ending ,1,
        // means speed_cut is 1 and speed_failure is empty.
        QVERIFY2(rows.last().startsWith(kSlow + ",") && rows.last().endsWith(",1,"), qPrintable(rows.last()));
    }

    // Links carry the speed in their names; --min-speed drops the slow ones.
    void linksNamedWithSpeedAboveTheMinimum()
    {
        // --speed 2 measures both addresses; --min-speed 0.5 then drops the slow edge at its 0.2
        // MB/s limit, leaving only the open address's link.
        const auto r = runCli(withCa({"scan", m_lab->link(), kSlow, kOpen[0], "--speed", "2", "--speed-time", "1",
                                      "--min-speed", "0.5", "--links", "-q"}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList links = lines(r.out);
        QCOMPARE(links.size(), 1);
        QVERIFY2(links.first().contains("@" + kOpen[0] + ":"), qPrintable(links.first()));
        // The fragment is percent-encoded (%20 a space, %23 a '#', %2F a '/'), so after "lab" and
        // "#1" it ends in the delay in ms and the speed in MB/s.
        static const QRegularExpression named(QStringLiteral("#lab%20%231%20\\d+ms%20[\\d.]+MB%2Fs$"));
        QVERIFY2(named.match(links.first()).hasMatch(), qPrintable(links.first()));
    }

    // Given addresses, in order; one that fails says why; exit status as a
    // scan's. (v2ray holds a connection 2 s after its target closed, so a short
    // body shows only to a longer limit.)
    void speedCommand_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err"); // contained; empty: not checked
        // Any measured figure. Each row's expected stdout is a regular expression, so literal
        // parentheses below are escaped.
        const QString speed = QStringLiteral("[\\d.]+ MB/s");
        QTest::newRow("measured and failed") << QStringList{kMedium, "127.0.0.59"} << 0
                                             << kMedium + " " + speed + " \\(cut by the time limit\\)\n"
                                                    "127.0.0.59 speed failed: refused or unreachable: .*\n"
                                             << "";
        // The slow edge is measured but stays under 5 MB/s, so the command exits 1 and gives the
        // reason on stderr.
        QTest::newRow("none reaches the minimum") << QStringList{kSlow, "--min-speed", "5"} << 1
                                                  << kSlow + " " + speed + " \\(cut by the time limit\\)\n"
                                                  << "no download reached 5 MB/s";
        // These arguments follow the base --speed-time 1, giving the longer limit that the note
        // above needs for the short body to show.
        QTest::newRow("host answers short") << QStringList{kOpen[0], "--speed-url",
                                                           "http://lab.test/__down?bytes={bytes}&short=1",
                                                           "--speed-time", "5"}
                                            << 1 << kOpen[0] + " speed failed: download failed: the body ended after .*\n"
                                            << "1 download failed";
        QTest::newRow("host sends the head, then nothing")
            << QStringList{kOpen[0], "--speed-url", "https://speed.cloudflare.com/__down?bytes={bytes}&stall"} << 1
            << kOpen[0] + " speed failed: download failed: no body byte within 1 s\n"
            << "1 download failed";
        // The optional group leaves open whether the 1 s limit cuts the redirected download.
        QTest::newRow("plain http redirected to https") << QStringList{kOpen[0], "--speed-url",
                                                                       "http://speed.cloudflare.com/__down?bytes={bytes}&moved=https"}
                                                        << 0 << kOpen[0] + " " + speed + "( \\(cut by the time limit\\))?\n"
                                                        << "";
    }
    void speedCommand()
    {
        QFETCH(QStringList, extra);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // Every row runs against the lab's link with a 1 s limit, with the row's own arguments
        // appended after it.
        const auto r = runCli(withCa(QStringList{"speed", m_lab->link(), "--speed-time", "1"} + extra));
        QVERIFY2(r.code == code, qPrintable(r.out + r.err));
        // Anchored, so the whole of stdout must match. With dots matching newlines, a '.*' in a
        // row can take the rest of the output.
        const QRegularExpression expected(QRegularExpression::anchoredPattern(out),
                                          QRegularExpression::DotMatchesEverythingOption);
        QVERIFY2(expected.match(r.out).hasMatch(), qPrintable(r.out));
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
    }

    // No body byte is no speed, in every output form: JSON says why, a link
    // carries no speed in its name.
    void noBodyIsNoSpeedInAnyForm()
    {
        const QString stall = QStringLiteral("https://speed.cloudflare.com/__down?bytes={bytes}&stall");
        // The stall URL gets a response head but no body byte; --json makes stdout the object
        // parsed below.
        const auto json = runCli(withCa({"speed", m_lab->link(), kOpen[0], "--speed-time", "1", "--speed-url", stall,
                                         "--json", "-q"}));
        QCOMPARE(json.code, 1);
        const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
        // These defaults would fail the checks: a missing ok reads true and a missing bytes reads
        // -1, so both keys must be present as false and 0.
        QCOMPARE(o["ok"].toBool(true), false);
        QCOMPARE(o["bytes"].toInteger(-1), 0);
        QCOMPARE(o["reason"].toString(), QStringLiteral("download-failed"));
        QCOMPARE(o["detail"].toString(), QStringLiteral("no body byte within 1 s"));

        // A scan still exits 0 when only the speed test fails: the address keeps its link, but its
        // name carries only the delay.
        const auto links = runCli(withCa({"scan", m_lab->link(), kOpen[0], "--speed", "1", "--speed-time", "1",
                                          "--speed-url", stall, "--links", "-q"}));
        QVERIFY2(links.code == 0, qPrintable(links.err));
        static const QRegularExpression unnamed(QStringLiteral("#lab%20%231%20\\d+ms$"));
        QVERIFY2(unnamed.match(links.out.trimmed()).hasMatch(), qPrintable(links.out));
    }

    void badSpeedOptions_data()
    {
        // Index 1 of each args list holds LINK, which is replaced by the lab's link when the test
        // runs.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("sort speed without --speed") << QStringList{"scan", "LINK", "127.0.0.1", "--sort", "speed"}
                                                    << "--sort speed and --min-speed need --speed N";
        QTest::newRow("ftp") << QStringList{"speed", "LINK", "127.0.0.1", "--speed-url", "ftp://a.example/"}
                             << "only http:// and https:// URLs";
        QTest::newRow("min-speed not a number") << QStringList{"speed", "LINK", "127.0.0.1", "--min-speed", "fast"}
                                                << "--min-speed needs a speed in MB/s";
        // A byte count of 0 is refused with the whole-number message.
        QTest::newRow("zero bytes") << QStringList{"scan", "LINK", "127.0.0.1", "--speed", "1", "--speed-bytes", "0"}
                                    << "--speed-bytes needs a whole number";
    }
    void badSpeedOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // Puts the lab's link in the LINK slot. No --ca is added, since these runs are expected to
        // stop at the options.
        args.replace(1, m_lab->link());
        const auto r = runCli(args);
        // Status 2 marks a rejected command line, and stdout must stay empty.
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSpeedCliLab)
#include "test_speed_cli_lab.moc"
