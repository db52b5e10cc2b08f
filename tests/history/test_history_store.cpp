// The history store on real files: what comes back, what is kept, what is
// never written, and files it must not use or harm.

#include "history_fixture.h"

#include "history/history_store.h"
#include "history/history_writer.h"
#include "history/sqlite_db.h"

#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>

using namespace mosswick;
using namespace mosswick::history;
using testing::outcomes;
using testing::run;

namespace {

const ServerKey kServer{QStringLiteral("edge.example.test"), QStringLiteral("/ws"), 443,
                        QStringLiteral("5f1c2a3e-8b7d-4c6e-9a0f-1e2d3c4b5a69")};

QDateTime hoursAgo(double hours)
{
    return QDateTime::currentDateTimeUtc().addSecs(qint64(-hours * 3600));
}

AddressFigures figuresFor(const QList<AddressFigures> &all, const QString &ip)
{
    for (const AddressFigures &f : all)
        if (f.ip == ip)
            return f;
    return {};
}

qint64 count(const QString &path, const char *sql)
{
    SqliteDb db;
    if (!db.open(path, std::chrono::milliseconds(1000)))
        return -1;
    return db.queryNumber(sql).value_or(-1);
}

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Newest test first: "+40" clean in 40 ms, "-" failed.
    void stableFlag_data()
    {
        QTest::addColumn<QString>("tests");
        QTest::addColumn<int>("stableAfter");
        QTest::addColumn<bool>("stable");
        QTest::addColumn<int>("median");
        QTest::newRow("never tested") << "" << 3 << false << 0;
        QTest::newRow("one clean test is not enough") << "+40" << 3 << false << 40;
        QTest::newRow("clean in each of the last three") << "+40 +60 +50" << 3 << true << 50;
        QTest::newRow("failed last time") << "- +40 +41 +42" << 3 << false << 41;
        QTest::newRow("a failure in the middle") << "+40 - +42 +43" << 3 << false << 42;
        QTest::newRow("an old failure no longer counts") << "+40 +41 +42 - -" << 3 << true << 41;
        QTest::newRow("never clean") << "- - -" << 3 << false << 0;
        QTest::newRow("k of one") << "+70" << 1 << true << 70;
        QTest::newRow("k of five, four clean") << "+1 +2 +3 +4 -" << 5 << false << 2;
        // The median is over the last five clean tests only: the old 900s go.
        QTest::newRow("median of recent clean tests") << "+50 - +52 +54 +56 +58 +900 +900" << 3 << false << 54;
        QTest::newRow("even count: middle two averaged") << "+40 +45" << 2 << true << 42;
    }
    void stableFlag()
    {
        QFETCH(QString, tests);
        QFETCH(int, stableAfter);
        QFETCH(bool, stable);
        QFETCH(int, median);
        QList<AddressTest> newestFirst;
        qint64 at = 1'000'000'000;
        for (const QString &t : tests.split(u' ', Qt::SkipEmptyParts))
            newestFirst << AddressTest{at--, t != u"-", t.mid(1).toInt()};
        const AddressFigures f = figuresOf(QStringLiteral("127.0.0.1"), newestFirst, {stableAfter, 5});
        QCOMPARE(f.stable, stable);
        QCOMPARE(f.medianDelayMs, median);
        QCOMPARE(f.probed, int(newestFirst.size()));
    }

    // Figures read back from several runs, ranked stable first, then by median.
    void figuresAcrossRuns()
    {
        HistoryStore store(path("figures.sqlite"));
        QVERIFY2(store.open(), qPrintable(store.error()));
        const QDateTime first = hoursAgo(30);
        QVERIFY(store.record(run(kServer, first, "3:+90 4:+20 5:- 6:+10")));
        QVERIFY(store.record(run(kServer, hoursAgo(20), "3:+80 4:+30 5:+15 6:-")));
        QVERIFY(store.record(run(kServer, hoursAgo(10), "3:+70 4:+25 5:+15 6:+12", RunKind::retest)));
        // Another user of the same name and a name in other case stay apart / together.
        ServerKey otherUser = kServer;
        otherUser.uuid = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
        QVERIFY(store.record(run(otherUser, hoursAgo(5), "3:- 7:+5")));
        ServerKey shouting = kServer;
        shouting.domain = QStringLiteral("EDGE.Example.TEST");
        shouting.uuid = kServer.uuid.toUpper();

        QList<AddressFigures> all;
        QVERIFY2(store.addresses(shouting, {}, {}, &all), qPrintable(store.error()));
        QStringList order;
        for (const AddressFigures &f : all)
            order << f.ip;
        // .3 and .4 are stable (.4 faster); .6 and .5 are not (.6's median lower).
        QCOMPARE(order, (QStringList{"127.0.0.4", "127.0.0.3", "127.0.0.6", "127.0.0.5"}));
        const AddressFigures three = figuresFor(all, "127.0.0.3");
        QCOMPARE(three.probed, 3);
        QCOMPARE(three.clean, 3);
        QCOMPARE(three.medianDelayMs, 80);
        QCOMPARE(three.firstClean.toSecsSinceEpoch(), first.toSecsSinceEpoch());
        const AddressFigures five = figuresFor(all, "127.0.0.5");
        QCOMPARE(five.clean, 2);
        QCOMPARE(five.firstClean.toSecsSinceEpoch(), hoursAgo(20).toSecsSinceEpoch());

        QVERIFY(store.addresses(kServer, hoursAgo(15), {}, &all));
        QCOMPARE(figuresFor(all, "127.0.0.3").probed, 1);

        QStringList good;
        QVERIFY(store.knownGood(kServer, 1, &good)); // the re-test does not count: .6 failed in the last scan
        QCOMPARE(good, (QStringList{"127.0.0.5", "127.0.0.4", "127.0.0.3"}));
        QVERIFY(store.knownGood(kServer, 2, &good));
        QCOMPARE(good, (QStringList{"127.0.0.6", "127.0.0.5", "127.0.0.4", "127.0.0.3"}));
        QVERIFY(store.knownGood(otherUser, 3, &good));
        QCOMPARE(good, QStringList{"127.0.0.7"});
    }

    void newestScanForTheWindow()
    {
        HistoryStore store(path("newest.sqlite"));
        std::optional<StoredScan> newest;
        QVERIFY(store.newestScan(kServer, &newest));
        QVERIFY(!newest);
        ScanRecord stopped = run(kServer, hoursAgo(2), "3:+50 4:- 9:+20 10:-");
        stopped.end = RunEnd::stopped;
        stopped.outcomes[3].failure = ProbeFailure::tlsExpired;
        QVERIFY(store.record(run(kServer, hoursAgo(3), "3:+10")));
        QVERIFY(store.record(stopped));
        QVERIFY(store.newestScan(kServer, &newest));
        QVERIFY(newest);
        QCOMPARE(newest->end, RunEnd::stopped);
        QCOMPARE(newest->startedAt.toSecsSinceEpoch(), stopped.startedAt.toSecsSinceEpoch());
        QCOMPARE(newest->ranges, QStringList{"127.0.0"});
        QCOMPARE(newest->outcomes.size(), 4);
        QCOMPARE(newest->outcomes[0].ip, "127.0.0.9"); // clean first, fastest first
        QCOMPARE(newest->outcomes[0].delayMs, 20);
        QCOMPARE(newest->cleanCount(), 2);
        const QMap<ProbeFailure, int> expected{{ProbeFailure::refused, 1}, {ProbeFailure::tlsExpired, 1}};
        QCOMPARE(newest->failureCounts(), expected);

        // The window's way: read on the writer's thread, answered on this one.
        HistoryWriter writer(path("newest.sqlite"));
        writer.record(run(kServer, hoursAgo(1), "5:+33", RunKind::retest));
        std::optional<StoredScan> answered;
        bool called = false;
        writer.newestScan(kServer, this, [&](std::optional<StoredScan> scan) {
            QCOMPARE(QThread::currentThread(), thread());
            answered = std::move(scan);
            called = true;
        });
        QTRY_VERIFY(called);
        QVERIFY(answered);
        QCOMPARE(answered->kind, RunKind::retest);
        QCOMPARE(answered->outcomes.size(), 1);
        QCOMPARE(answered->outcomes[0].delayMs, 33);
    }

    void retention_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("scansPerServer");
        QTest::addColumn<int>("runsLeft");
        QTest::addColumn<int>("serversLeft");
        // Runs: 100 and 50 days old, then 4 recent for one server; 1 for another, 40 days old.
        QTest::newRow("defaults: older than 90 days go") << 90 << 500 << 6 << 2;
        QTest::newRow("30 days: the other server goes entirely") << 30 << 500 << 4 << 1;
        QTest::newRow("two per server") << 90 << 2 << 3 << 2;
    }
    void retention()
    {
        QFETCH(int, days);
        QFETCH(int, scansPerServer);
        QFETCH(int, runsLeft);
        QFETCH(int, serversLeft);
        const QString file = path(QStringLiteral("retention-%1-%2.sqlite").arg(days).arg(scansPerServer));
        HistoryStore store(file);
        store.setRetention({days, scansPerServer});
        ServerKey other = kServer;
        other.port = 8443;
        QVERIFY(store.record(run(other, hoursAgo(40 * 24), "3:+10")));
        for (double age : {100 * 24.0, 50 * 24.0, 4.0, 3.0, 2.0, 1.0})
            QVERIFY(store.record(run(kServer, hoursAgo(age), "3:+10 4:-")));
        QCOMPARE(count(file, "SELECT count(*) FROM scan"), runsLeft);
        QCOMPARE(count(file, "SELECT count(*) FROM server"), serversLeft);
        // The outcomes of dropped runs go with them.
        QCOMPARE(count(file, "SELECT count(*) FROM outcome WHERE scan_id NOT IN (SELECT id FROM scan)"), 0);
    }

    // Neither the file nor its WAL or shared memory ever holds the UUID, in
    // any spelling, while open or after.
    void uuidNeverWritten()
    {
        const QString file = path("secret.sqlite");
        {
            HistoryStore store(file);
            for (int i = 0; i < 5; ++i)
                QVERIFY(store.record(run(kServer, hoursAgo(i), "3:+10 4:- 5:+30")));
            const QByteArray whileOpen = testing::historyBytes(file);
            QVERIFY(QFile::exists(file + "-wal"));
            for (const QByteArray &form : testing::uuidForms(kServer.uuid))
                QVERIFY2(!whileOpen.contains(form), form.toHex().constData());
            QVERIFY(whileOpen.contains("edge.example.test")); // the search does see the rows
        }
        const QByteArray closed = testing::historyBytes(file);
        for (const QByteArray &form : testing::uuidForms(kServer.uuid))
            QVERIFY(!closed.contains(form));
        // Two files keep different digests of the same UUID (each its own salt).
        const QString another = path("secret-2.sqlite");
        QVERIFY(HistoryStore(another).record(run(kServer, hoursAgo(1), "3:+10")));
        const auto digest = [](const QString &f) {
            SqliteDb db;
            db.open(f, std::chrono::milliseconds(1000));
            Statement s(db, "SELECT uuid_digest FROM server");
            return s.nextRow() ? s.blob(0) : QByteArray();
        };
        QVERIFY(!digest(file).isEmpty());
        QVERIFY(digest(file) != digest(another));
        QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    }

    // Two writers at once (two connections, two threads): every run and every
    // outcome arrives.
    void twoWritersLoseNothing()
    {
        const QString file = path("busy.sqlite");
        constexpr int kRuns = 40;
        QString pattern;
        for (int ip = 1; ip <= 254; ++ip)
            pattern += QStringLiteral("%1:%2 ").arg(ip).arg(ip % 3 ? QStringLiteral("+%1").arg(ip) : QStringLiteral("-"));
        {
            HistoryWriter a(file, {90, 1000});
            HistoryWriter b(file, {90, 1000});
            ServerKey otherUser = kServer;
            otherUser.uuid = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
            for (int i = 0; i < kRuns; ++i) {
                a.record(run(kServer, hoursAgo(i / 10.0), pattern));
                b.record(run(otherUser, hoursAgo(i / 10.0), pattern));
            }
            a.waitForIdle();
            b.waitForIdle();
            QVERIFY2(a.problem().isEmpty(), qPrintable(a.problem()));
            QVERIFY2(b.problem().isEmpty(), qPrintable(b.problem()));
        }
        QCOMPARE(count(file, "SELECT count(*) FROM scan"), 2 * kRuns);
        QCOMPARE(count(file, "SELECT count(*) FROM outcome"), 2 * kRuns * 254);
    }

    // Files the store cannot use: it says why, changes nothing and a writer
    // tells it once however many runs follow.
    void unusableFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a database") << "garbage" << "file is not a database";
        QTest::newRow("broken inside") << "corrupt" << "malformed";
        QTest::newRow("from a newer program") << "newer" << "newer version";
        QTest::newRow("locked by another writer") << "locked" << "locked";
        QTest::newRow("read-only folder") << "read-only" << "";
    }
    void unusableFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath("history.sqlite");
        SqliteDb holder; // keeps the lock in the locked case
        if (kind == u"garbage") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, 'x'));
        } else if (kind == u"corrupt") {
            QVERIFY(HistoryStore(file).record(run(kServer, hoursAgo(1), "3:+10 4:-")));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(4096); // the second page onwards: the tables' own pages
            f.write(QByteArray(f.size() - 4096, '\xee'));
        } else if (kind == u"newer") {
            QVERIFY(HistoryStore(file).record(run(kServer, hoursAgo(1), "3:+10")));
            SqliteDb db;
            QVERIFY(db.open(file, std::chrono::milliseconds(100)) && db.exec("PRAGMA user_version = 99"));
        } else if (kind == u"locked") {
            QVERIFY(HistoryStore(file).record(run(kServer, hoursAgo(1), "3:+10")));
        }
        // Read before the lock: closing any descriptor of the file drops this
        // process's POSIX locks on it, the holder's included.
        const QByteArray before = testing::historyBytes(file);
        if (kind == u"locked")
            QVERIFY(holder.open(file, std::chrono::milliseconds(100)) && holder.exec("BEGIN IMMEDIATE"));
        std::optional<testing::UnwritableFolder> readOnly;
        if (kind == u"read-only" && !readOnly.emplace(dir.path()).ok())
            QSKIP("cannot make a folder unwritable here");

        {
            HistoryWriter writer(file, {}, std::chrono::milliseconds(200));
            QSignalSpy told(&writer, &HistoryWriter::unavailable);
            for (int i = 0; i < 3; ++i)
                writer.record(run(kServer, hoursAgo(0), "3:+10"));
            writer.waitForIdle();
            QTRY_COMPARE(told.count(), 1);
            QVERIFY2(writer.problem().contains(message), qPrintable(writer.problem()));
            QVERIFY2(writer.problem().contains(file), qPrintable(writer.problem()));
        }
        holder.close(); // a write that got through would now reach the file
        QCOMPARE(testing::historyBytes(file), before);
    }
};

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "test_history_store.moc"
