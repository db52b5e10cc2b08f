// What a scan reports: stability figures, results files, progress lines.

#include "progress_line.h"
#include "result_output.h"
#include "stability.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace mosswick;
using namespace mosswick::cli;

namespace {

using Delays = QList<std::optional<int>>;

} // namespace

// Registers the list of optional delays with Qt's meta-type system, so that
// QTest::addColumn<Delays> and QFETCH can carry it as row data.
Q_DECLARE_METATYPE(Delays)

class TestScanReport : public QObject
{
    Q_OBJECT

private slots:
    // Each empty optional is a lost probe. The rows fit a median taken over received delays only,
    // and a jitter that is the mean absolute step between consecutive received delays. For {50,
    // 10, 30}, the steps are 40 and 20, so the jitter is 30. For {10, 20, 31, 100}, the middle
    // pair averages 25.5 and comes out as 25, and the steps 10, 11 and 69 give 30.
    void stability_data()
    {
        QTest::addColumn<Delays>("delays");
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("median");
        QTest::addColumn<int>("jitter");
        QTest::addColumn<double>("loss");
        // A named alias, so the rows read as "lost" rather than std::nullopt.
        const std::nullopt_t lost = std::nullopt;
        QTest::newRow("one test") << Delays{42} << 1 << 42 << 0 << 0.0;
        QTest::newRow("odd count") << Delays{50, 10, 30} << 3 << 30 << 30 << 0.0;
        QTest::newRow("even count averages the middle") << Delays{10, 20, 31, 100} << 4 << 25 << 30 << 0.0;
        QTest::newRow("losses skipped") << Delays{10, lost, 14, lost} << 2 << 12 << 4 << 50.0;
        // Two of three probes arrive, so 100.0 / 3 is lost. QCOMPARE on doubles compares fuzzily,
        // so the repeating fraction still matches.
        QTest::newRow("one of three lost") << Delays{10, lost, 10} << 2 << 10 << 0 << 100.0 / 3;
        QTest::newRow("all lost") << Delays{lost, lost} << 0 << 0 << 0 << 100.0;
        // No probes at all gives 0% loss rather than a division by zero, while all lost gives
        // 100%.
        QTest::newRow("none") << Delays{} << 0 << 0 << 0 << 0.0;
    }
    void stability()
    {
        QFETCH(Delays, delays);
        QFETCH(int, received);
        QFETCH(int, median);
        QFETCH(int, jitter);
        QFETCH(double, loss);
        const Stability s = summarise(delays);
        // Probes counts every entry, lost ones included, so it always equals the list length.
        QCOMPARE(s.probes, int(delays.size()));
        QCOMPARE(s.received, received);
        QCOMPARE(s.medianMs, median);
        QCOMPARE(s.jitterMs, jitter);
        QCOMPARE(s.lossPercent, loss);
    }

    void filesCarryEveryColumn()
    {
        // Two ranked rows with their stability figures. The second row's single test passed with
        // no jitter and no loss.
        const QList<RankedAddress> ranked = {{"10.0.0.7", 25, {4, 3, 25, 6, 25}}, {"10.0.0.2", 31, {1, 1, 31, 0, 0}}};
        // One test is three probes: the columns count tests.
        QCOMPARE(QString::fromUtf8(fileContents(ranked, FileFormat::csv, true)),
                 QStringLiteral("ip,delay_ms,tests,passed,loss,jitter_ms\n"
                                "10.0.0.7,25,4,3,25,6\n"
                                "10.0.0.2,31,1,1,0,0\n"));
        // The file and stdout share one object, in the same key style; the
        // names of release 0.1 follow for one release.
        const QJsonArray json = QJsonDocument::fromJson(fileContents(ranked, FileFormat::json, true)).array();
        QCOMPARE(json.size(), 2);
        // The expected object lists the snake_case keys first, then their camelCase aliases. Loss
        // is written as a double even where it is whole.
        const QByteArray first = R"({"ip":"10.0.0.7","delay_ms":25,"tests":4,"passed":3,"loss":25.0,"jitter_ms":6,)"
                                 R"("delayMs":25,"jitterMs":6,"probes":4,"received":3})";
        // Both sides are reparsed and reserialised compactly, so fileContents' whitespace is
        // ignored here, unlike in the byte-exact jsonLine check below.
        QCOMPARE(QJsonDocument(json[0].toObject()).toJson(QJsonDocument::Compact),
                 QJsonDocument::fromJson(first).toJson(QJsonDocument::Compact));
        QCOMPARE(jsonLine(ranked[0], true).toUtf8(), first);
        // With false, the stability columns are left out and only the address and delay keys
        // remain, again in both spellings.
        QCOMPARE(jsonLine(ranked[1], false), QStringLiteral(R"({"ip":"10.0.0.2","delay_ms":31,"delayMs":31})"));
        QCOMPARE(QString::fromUtf8(fileContents(ranked, FileFormat::text, false)),
                 QStringLiteral("10.0.0.7 25ms\n10.0.0.2 31ms\n"));
        QCOMPARE(textLine(ranked[0], true), QStringLiteral("10.0.0.7 25ms jitter 6ms loss 25% (3/4)"));
        // An empty list still writes a valid JSON array with a trailing newline, not an empty
        // file.
        QCOMPARE(fileContents({}, FileFormat::json, false), QByteArray("[]\n"));

        // Rows of several ports: the port follows the address, the other
        // columns keep their order.
        QList<RankedAddress> onPorts = ranked;
        // The same rows without ports produced no port column above. Setting a port on each row is
        // what adds it.
        onPorts[0].port = 2053;
        onPorts[1].port = 443;
        QCOMPARE(QString::fromUtf8(fileContents(onPorts, FileFormat::csv, true)),
                 QStringLiteral("ip,port,delay_ms,tests,passed,loss,jitter_ms\n"
                                "10.0.0.7,2053,25,4,3,25,6\n"
                                "10.0.0.2,443,31,1,1,0,0\n"));
    }

    void stepsPrintEveryTenthOnce()
    {
        QString err;
        QTextStream stream(&err);
        {
            // The inner block destroys the progress line before err is read, so anything written
            // on destruction is counted too.
            ProgressLine progress(stream, ProgressLine::Mode::steps, QStringLiteral("probed"));
            // The third argument, done / 100, is the clean count: 0 below 100 done, and 2 from 200
            // on.
            for (int done = 1; done <= 254; ++done)
                progress.update(done, 254, done / 100);
        }
        const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 10);
        // Ten percent of 254 is 25.4, so 25 done (9.8%) prints nothing and 26 is the first line.
        // Each 10% mark is printed once, giving ten lines.
        QCOMPARE(lines.first(), QStringLiteral("probed 26/254, clean 0 (10%)"));
        QCOMPARE(lines.last(), QStringLiteral("probed 254/254, clean 2 (100%)"));
    }

    void stepsWithFewAddresses()
    {
        QString err;
        QTextStream stream(&err);
        // With only three addresses, each update jumps past a 10% mark. Each of the three updates
        // prints its own full line, and no redraw is ever needed.
        ProgressLine progress(stream, ProgressLine::Mode::steps, QStringLiteral("probed"));
        for (int done = 1; done <= 3; ++done)
            progress.update(done, 3, 1);
        QCOMPARE(err.count(u'\n'), 3);
        QVERIFY(!err.contains(u'\r'));
    }

    void liveRedrawsOneLine()
    {
        QString err;
        QTextStream stream(&err);
        {
            // Live mode redraws one line in place. Each redraw starts with a carriage return and
            // the ANSI erase-to-end-of-line sequence.
            ProgressLine progress(stream, ProgressLine::Mode::live, QStringLiteral("probed"));
            for (int done = 1; done <= 254; ++done)
                progress.update(done, 254, 1);
        }
        QCOMPARE(err.count(u'\n'), 1); // ended once, so later text starts on its own line
        QVERIFY(err.endsWith(u'\n'));
        // Takes the text after the last redraw prefix, which is the final state of the line.
        const QString last = err.section(QStringLiteral("\r\x1b[K"), -1);
        QVERIFY2(last.startsWith(QStringLiteral("probed 254/254, clean 1")), qPrintable(last));
        QVERIFY2(!last.contains(QStringLiteral("ETA")), qPrintable(last)); // nothing left to wait for
    }

    // A line that wraps can't be redrawn in place: it is cut to the width
    // the terminal has at each redraw.
    void liveLineFitsTheTerminal()
    {
        QString err;
        QTextStream stream(&err);
        // The width lambda captures columns by reference, so changing it between updates changes
        // the width the next redraw sees.
        int columns = 20;
        {
            ProgressLine progress(stream, ProgressLine::Mode::live, QStringLiteral("probed"), [&] { return columns; });
            // At 20 columns, the line is cut to 19 characters, "probed 1/254, clean", which leaves
            // one column free.
            progress.update(1, 254, 0);
            columns = 200;
            progress.update(254, 254, 0);
        }
        // SkipEmptyParts drops the empty piece before the first redraw prefix, so one piece
        // remains per update.
        const QStringList lines = err.split(QStringLiteral("\r\x1b[K"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("probed 1/254, clean"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("probed 254/254, clean 0, ")), qPrintable(lines[1])); // rate too
    }

    void quietPrintsNothing()
    {
        QString err;
        QTextStream stream(&err);
        {
            ProgressLine progress(stream, ProgressLine::Mode::quiet, QStringLiteral("probed"));
            progress.update(254, 254, 3);
        }
        // Quiet mode writes nothing, not even a closing newline, when it is destroyed.
        QVERIFY(err.isEmpty());
    }
};

// Runs the tests under QCoreApplication, with no GUI. The moc include below is needed because a
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestScanReport)
#include "test_scan_report.moc"
