// "Save results…": the addresses on show written as the command line writes
// its -o file (same columns, CSV or JSON by the name's ending), and a write
// that fails says why and leaves the earlier file and the list as they were.

#include "app/results_saver.h"

#include "../tools/full_disk.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace mosswick;
using mosswick::testing::UnwritableFile;

namespace {

// Reads a whole file for comparison. A file that cannot be opened gives a placeholder text
// instead, so a missing or unreadable output shows up as a visible mismatch in the QCOMPARE
// message rather than as an empty result.
QByteArray contentsOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

} // namespace

// Qt Test runs init() before every test function and every data row, so each one starts with the
// same two-row model. A row that empties the model, as in refusesWhatItCannotWrite, leaves the
// next one unaffected.
class TestResultsSaver : public QObject
{
    Q_OBJECT

    ResultsModel m_model;

private slots:
    // Both addresses passed, with delays 18 and 41. The expected CSV rows below follow from these:
    // ip, delay, one test, one pass, zero loss and zero jitter.
    void init() { m_model.reset({{QStringLiteral("127.0.0.3"), true, 18}, {QStringLiteral("127.0.0.7"), true, 41}}); }

    void writesTheCommandLinesColumns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");
        // What `mosswick-scan scan -o` writes for the same two addresses.
        QTest::newRow("csv") << "results.csv"
                             << QByteArray("ip,delay_ms,tests,passed,loss,jitter_ms\n"
                                           "127.0.0.3,18,1,1,0,0\n"
                                           "127.0.0.7,41,1,1,0,0\n");
        // A name with no ending is expected to be written as CSV, the same bytes as the first row.
        QTest::newRow("no ending: csv") << "results" << QByteArray("ip,delay_ms,tests,passed,loss,jitter_ms\n"
                                                                  "127.0.0.3,18,1,1,0,0\n"
                                                                  "127.0.0.7,41,1,1,0,0\n");
        // An empty expected value marks the JSON row, whose contents are checked by parsing rather
        // than byte for byte. The upper-case ending checks that the ending is matched without
        // regard to case.
        QTest::newRow("json") << "Results.JSON" << QByteArray();
    }

    void writesTheCommandLinesColumns()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        // QTemporaryDir removes its folder and the written file when it goes out of scope at the
        // end of each row.
        const QString path = dir.filePath(name);
        ResultsSaver saver;
        saver.setResults(&m_model);
        QSignalSpy saved(&saver, &ResultsSaver::saved);
        QVERIFY(saver.save(QUrl::fromLocalFile(path)));
        QCOMPARE(saved.size(), 1);
        // The message names the file name as given, not the full temporary path; for "results.csv"
        // it reads "Saved 2 result(s) to results.csv".
        QCOMPARE(saved.first().first().toString(), QStringLiteral("Saved 2 result(s) to %1").arg(name));
        if (!expected.isEmpty()) {
            QCOMPARE(contentsOf(path), expected);
            return;
        }
        // Only the ip and delay of the rows, and the presence of the other four columns in the
        // second row, are checked, not those columns' values.
        const auto json = nlohmann::ordered_json::parse(contentsOf(path).toStdString());
        QCOMPARE(json.size(), size_t(2));
        QCOMPARE(json[0]["ip"].get<std::string>(), std::string("127.0.0.3"));
        QCOMPARE(json[0]["delay_ms"].get<int>(), 18);
        QCOMPARE(json[1]["ip"].get<std::string>(), std::string("127.0.0.7"));
        for (const char *key : {"tests", "passed", "loss", "jitter_ms"})
            QVERIFY2(json[1].contains(key), key);
    }

    void failedWriteSaysWhyAndKeepsTheEarlierFile_data()
    {
        QTest::addColumn<bool>("onSmallDisk");
        QTest::newRow("full disk") << true;
        QTest::newRow("device that takes nothing") << false;
    }

    void failedWriteSaysWhyAndKeepsTheEarlierFile()
    {
        QFETCH(bool, onSmallDisk);
        // The row name says which kind of unwritable target is set up. When skipReason() is
        // non-empty the machine cannot provide it, and the row is skipped rather than failed.
        const UnwritableFile target(onSmallDisk);
        if (!target.skipReason().isEmpty())
            QSKIP(qPrintable(target.skipReason()));
        ResultsSaver saver;
        saver.setResults(&m_model);
        QSignalSpy failed(&saver, &ResultsSaver::failed);
        QVERIFY(!saver.save(QUrl::fromLocalFile(target.path())));
        QCOMPARE(failed.size(), 1);
        const QString message = failed.first().first().toString();
        // "Could not save " is 15 characters, so a length over 24 requires at least ten more
        // characters of file name and cause after the prefix.
        QVERIFY2(message.startsWith(QStringLiteral("Could not save ")) && message.size() > 24, qPrintable(message));
        // The failed save must not have replaced the file that was there before the attempt.
        QVERIFY(target.earlierFileKept());
        QCOMPARE(m_model.count(), 2); // nothing on screen is lost
    }

    void refusesWhatItCannotWrite_data()
    {
        QTest::addColumn<QUrl>("file");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("says");
        // This message carries the file name and then a cause after the colon. Only this prefix is
        // compared, so the cause's wording may vary.
        QTest::newRow("missing folder") << QUrl::fromLocalFile(QStringLiteral("/nonexistent-dir/results.csv")) << false
                                        << "Could not save results.csv: ";
        // A non-local URL is refused with its own message, which names no file.
        QTest::newRow("remote") << QUrl(QStringLiteral("https://example.invalid/results.csv")) << false
                                << "Could not save: only a file on this computer can be written";
        // With an empty model the refusal comes before any write, so the file checked at the end
        // of the test must not exist.
        QTest::newRow("nothing to save") << QUrl::fromLocalFile(QStringLiteral("/tmp/never-written.csv")) << true
                                         << "Nothing to save yet: scan first";
    }

    void refusesWhatItCannotWrite()
    {
        QFETCH(QUrl, file);
        QFETCH(bool, empty);
        QFETCH(QString, says);
        // Emptying the model here affects only this row, because init() refills it before the
        // next.
        if (empty)
            m_model.reset({});
        ResultsSaver saver;
        saver.setResults(&m_model);
        QSignalSpy failed(&saver, &ResultsSaver::failed);
        QVERIFY(!saver.save(file));
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().first().toString().startsWith(says), qPrintable(failed.first().first().toString()));
        // This is checked for every row, but the other rows point at other paths, so it only tests
        // the "nothing to save" case.
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/never-written.csv")));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestResultsSaver)
#include "test_results_saver.moc"
