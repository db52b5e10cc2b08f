// The window's history: a finished scan is recorded, and a controller started
// later for the same server shows those results again, marked with their age;
// a new scan replaces them. Another server's history stays its own.

#include "controller_fixture.h"

#include "history/history_writer.h"

#include <QSignalSpy>
#include <QTest>

using namespace mosswick;
using namespace mosswick::testing;

class TestControllerHistory : public QObject
{
    Q_OBJECT

    static void loadServer(AppController &c, const QString &domain)
    {
        c.intake()->domainField()->setText(domain);
        c.intake()->uuidField()->setText(QStringLiteral("4f6a0b8e-1c2d-4e5f-8a9b-0c1d2e3f4a5b"));
        c.intake()->pathField()->setText(QStringLiteral("/ws"));
        c.intake()->subnetField()->setText(QStringLiteral("127.0.0."));
    }

private slots:
    void lastResultsComeBackWithTheirAge()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        {
            history::HistoryWriter writer(path);
            Fixture f;
            f.scan.scripts.insert(QStringLiteral("cdn.example"),
                                  {{QStringLiteral("127.0.0.7"), true, 41},
                                   {QStringLiteral("127.0.0.8"), false, 0},
                                   {QStringLiteral("127.0.0.3"), true, 18}});
            AppController &c = f.make();
            c.session()->setHistory(&writer);
            loadServer(c, QStringLiteral("cdn.example"));
            c.session()->toggleScan();
            QTRY_COMPARE(c.session()->status(), ScanSession::ScanStatus::Done);
            writer.waitForIdle();
            QVERIFY2(writer.problem().isEmpty(), qPrintable(writer.problem()));
        }

        history::HistoryWriter writer(path);
        Fixture f;
        f.scan.scripts.insert(QStringLiteral("cdn.example"), {{QStringLiteral("127.0.0.9"), true, 30}});
        AppController &c = f.make();
        loadServer(c, QStringLiteral("cdn.example"));
        c.session()->setHistory(&writer);
        QTRY_COMPARE(c.session()->results().size(), 2);
        QCOMPARE(c.session()->results().at(0).ip, QStringLiteral("127.0.0.3"));
        QCOMPARE(c.session()->results().at(1).ip, QStringLiteral("127.0.0.7"));
        QCOMPARE(c.session()->resultsAge(), QStringLiteral("from just now"));
        QCOMPARE(c.session()->status(), ScanSession::ScanStatus::Idle);
        QVERIFY(c.session()->hasAnyResults()); // the builder works from them
        // The panel tells of the results on show, not of a config to paste.
        QCOMPARE(c.session()->scanDescription(),
                 QStringLiteral("Showing this server's last scan (2 clean) — start a scan to test again"));

        c.session()->toggleScan(); // a new scan replaces them
        QCOMPARE(c.session()->resultsAge(), QString());
        QVERIFY(!c.session()->scanDescription().contains(QStringLiteral("last scan")));
        QTRY_COMPARE(c.session()->status(), ScanSession::ScanStatus::Done);
        QCOMPARE(c.session()->results().size(), 1);
        QCOMPARE(c.session()->results().at(0).ip, QStringLiteral("127.0.0.9"));

        // Another server starts empty.
        Fixture other;
        AppController &o = other.make();
        loadServer(o, QStringLiteral("other.example"));
        o.session()->setHistory(&writer);
        writer.waitForIdle();
        QCoreApplication::sendPostedEvents(); // the answer, posted back before the writer went idle
        QVERIFY(o.session()->results().isEmpty());
        QCOMPARE(o.session()->resultsAge(), QString());
    }

    // A range typed by hand (no link pasted) is the one offered at the next
    // start, not the default public range.
    void typedRangeComesBackAfterRestart()
    {
        Fixture f;
        f.scan.scripts.insert(QStringLiteral("cdn.example"), {{QStringLiteral("127.0.0.3"), true, 18}});
        AppController &c = f.make();
        loadServer(c, QStringLiteral("cdn.example"));
        c.intake()->subnetField()->setText(QStringLiteral("127.0.0"));
        c.session()->toggleScan();
        QTRY_COMPARE(c.session()->status(), ScanSession::ScanStatus::Done);
        AppController again(f.engine, PrefsStore(f.prefsPath()), f.clipboard, f.scan.fn(), f.timings);
        QCOMPARE(again.intake()->subnetField()->text(), QStringLiteral("127.0.0"));
    }
};

QTEST_GUILESS_MAIN(TestControllerHistory)
#include "test_controller_history.moc"
