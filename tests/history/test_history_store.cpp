// The history store on real files: what comes back, what is kept, what is
// never written, and files it must not use or harm.

#include "history_fixture.h"

#include "history/history_file_identity.h"
#include "history/history_schema.h"
#include "history/history_store.h"
#include "history/history_writer.h"
#include "history/run_collector.h"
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

bool exec(const QString &path, const char *sql)
{
    SqliteDb db;
    return db.open(path, std::chrono::milliseconds(1000)) && db.exec(sql);
}

// A history as the program wrote it before the file had an identity (format
// 1): servers keyed with their port, every outcome kept one by one. edge on
// 443 and on 8443 are one server now; .4 never passed.
bool writeFormatOne(const QString &path, qint64 nowMs)
{
    SqliteDb db;
    if (!db.open(path, std::chrono::milliseconds(1000)) || !db.exec("PRAGMA journal_mode = WAL"))
        return false;
    const bool tables = db.exec(R"(
        CREATE TABLE meta (key TEXT PRIMARY KEY, value BLOB NOT NULL) WITHOUT ROWID;
        CREATE TABLE server (id INTEGER PRIMARY KEY, domain TEXT NOT NULL, path TEXT NOT NULL,
            port INTEGER NOT NULL, uuid_digest BLOB NOT NULL, UNIQUE (domain, path, port, uuid_digest));
        CREATE TABLE scan (id INTEGER PRIMARY KEY,
            server_id INTEGER NOT NULL REFERENCES server (id) ON DELETE CASCADE, kind INTEGER NOT NULL,
            ending INTEGER NOT NULL, started_ms INTEGER NOT NULL, finished_ms INTEGER NOT NULL, ranges TEXT NOT NULL);
        CREATE INDEX scan_by_server ON scan (server_id, started_ms);
        CREATE INDEX scan_by_start ON scan (started_ms);
        CREATE TABLE outcome (scan_id INTEGER NOT NULL REFERENCES scan (id) ON DELETE CASCADE,
            ip INTEGER NOT NULL, failure INTEGER NOT NULL, delay_ms INTEGER, speed_bps INTEGER,
            PRIMARY KEY (scan_id, ip)) WITHOUT ROWID;
        PRAGMA user_version = 1;
    )");
    const QByteArray salt(32, 's');
    Statement meta(db, "INSERT INTO meta VALUES ('uuid_salt', ?1)");
    if (!tables || !meta.bind(1, salt).run())
        return false;
    const QByteArray digest = uuidDigest(salt, kServer.uuid);
    struct Server { qint64 id; const char *domain; qint64 port; };
    for (const Server &sv : {Server{1, "edge.example.test", 443}, Server{2, "edge.example.test", 8443},
                             Server{3, "other.example.test", 443}}) {
        Statement insert(db, "INSERT INTO server VALUES (?1, ?2, '/ws', ?3, ?4)");
        if (!insert.bind(1, sv.id).bind(2, QString::fromLatin1(sv.domain)).bind(3, sv.port).bind(4, digest).run())
            return false;
    }
    // id, server, kind (1: re-test), hours ago; then ip (127.0.0.x), failure code (2: refused), delay.
    const qint64 runs[][4] = {{1, 1, 0, 3}, {2, 2, 0, 2}, {3, 1, 1, 1}, {4, 3, 0, 1}};
    const qint64 outcomes[][4] = {{1, 3, 0, 40}, {1, 4, 2, 0}, {2, 3, 0, 70}, {2, 5, 0, 20},
                                  {3, 3, 0, 42}, {3, 4, 2, 0}, {4, 9, 0, 10}};
    for (const auto &r : runs) {
        Statement insert(db, "INSERT INTO scan VALUES (?1, ?2, ?3, 0, ?4, ?4, '127.0.0')");
        if (!insert.bind(1, r[0]).bind(2, r[1]).bind(3, r[2]).bind(4, nowMs - r[3] * 3600 * 1000).run())
            return false;
    }
    for (const auto &o : outcomes) {
        Statement insert(db, "INSERT INTO outcome VALUES (?1, ?2, ?3, ?4, NULL)");
        insert.bind(1, o[0]).bind(2, qint64(0x7f000000 + o[1])).bind(3, o[2]);
        if (!(o[2] == 0 ? insert.bind(4, o[3]) : insert.bindNull(4)).run())
            return false;
    }
    return true;
}

// Another program's SQLite files, and ours from a newer program, each as
// it must stay.
bool writeOtherDatabase(const QString &path, const QString &kind)
{
    if (kind == u"newer-rollback") { // ours, from a program that left WAL
        if (!HistoryStore(path).record(run(kServer, hoursAgo(1), "3:+10")))
            return false;
        return exec(path, "PRAGMA journal_mode = DELETE; PRAGMA user_version = 99");
    }
    SqliteDb db;
    if (!db.open(path, std::chrono::milliseconds(1000)))
        return false;
    if (kind != u"foreign-rollback" && !db.exec("PRAGMA journal_mode = WAL"))
        return false;
    if (kind == u"other-app-id" && !db.exec("PRAGMA application_id = 42"))
        return false;
    // Tables named like ours must not pass for ours.
    const char *tables = kind == u"foreign-meta" ? "CREATE TABLE meta (key TEXT PRIMARY KEY, value BLOB)"
                                                 : "CREATE TABLE notes (body TEXT)";
    return db.exec(tables) && db.exec("CREATE TABLE scan (id INTEGER PRIMARY KEY)");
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
        QVERIFY(store.record(run(otherUser, hoursAgo(5), "3:- 7:+5", RunKind::discovery)));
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
        QCOMPARE(newest->outcomes.size(), 2); // the failures, of addresses never clean, only counted
        QCOMPARE(newest->outcomes[0].ip, "127.0.0.9"); // clean first, fastest first
        QCOMPARE(newest->outcomes[0].delayMs, 20);
        QCOMPARE(newest->cleanCount(), 2);
        const QMap<ProbeFailure, qint64> expected{{ProbeFailure::refused, 1}, {ProbeFailure::tlsExpired, 1}};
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
        QTest::addColumn<int>("runsPerKind");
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
        QFETCH(int, runsPerKind);
        QFETCH(int, runsLeft);
        QFETCH(int, serversLeft);
        const QString file = path(QStringLiteral("retention-%1-%2.sqlite").arg(days).arg(runsPerKind));
        HistoryStore store(file);
        store.setRetention({days, runsPerKind});
        ServerKey other = kServer;
        other.domain = QStringLiteral("other.example.test");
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
        QCOMPARE(count(file, "SELECT (SELECT count(*) FROM outcome) + (SELECT sum(count) FROM failure_tally)"),
                 2 * kRuns * 254);
    }

    // A history is never written through a symbolic link at the file or at
    // its own folder; a link further up is the user's layout and fine.
    void symbolicLinks_data()
    {
        QTest::addColumn<QString>("history");  // relative to the folder
        QTest::addColumn<QString>("linkName");
        QTest::addColumn<QString>("linkTo");
        QTest::addColumn<bool>("usable");
        QTest::newRow("link to another program's file")
            << "data/history.sqlite" << "data/history.sqlite" << "real/other.sqlite" << false;
        QTest::newRow("link to a history") << "data/history.sqlite" << "data/history.sqlite" << "real/history.sqlite"
                                           << false;
        QTest::newRow("dangling link") << "data/history.sqlite" << "data/history.sqlite" << "real/missing.sqlite" << false;
        QTest::newRow("linked folder") << "linked/history.sqlite" << "linked" << "real" << false;
        QTest::newRow("linked folder above it") << "up/Mosswick/history.sqlite" << "up" << "real" << true;
    }
    void symbolicLinks()
    {
        QFETCH(QString, history);
        QFETCH(QString, linkName);
        QFETCH(QString, linkTo);
        QFETCH(bool, usable);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("real") && QDir(dir.path()).mkpath("data"));
        QVERIFY(writeOtherDatabase(dir.filePath("real/other.sqlite"), "foreign-rollback"));
        QVERIFY(HistoryStore(dir.filePath("real/history.sqlite")).record(run(kServer, hoursAgo(1), "3:+10")));
        QVERIFY(QFile::link(dir.filePath(linkTo), dir.filePath(linkName)));
        const auto snapshot = [&] {
            QByteArray all;
            for (const QFileInfo &f : QDir(dir.filePath("real")).entryInfoList(QDir::Files, QDir::Name))
                all += f.fileName().toUtf8() + '\n' + testing::historyBytes(f.filePath());
            return all;
        };
        const QByteArray before = snapshot();

        HistoryStore store(dir.filePath(history));
        QVERIFY2(store.record(run(kServer, hoursAgo(0), "5:+20")) == usable, qPrintable(store.error()));
        if (usable) {
            QVERIFY(QFile::exists(dir.filePath("real/Mosswick/history.sqlite")));
            return;
        }
        QVERIFY2(store.error().contains("symbolic link"), qPrintable(store.error()));
        QStringList good;
        QVERIFY(!store.knownGood(kServer, 3, &good)); // reads are refused alike
        QCOMPARE(snapshot(), before);
    }

    // An older history (format 1, no identity) is recognised, stamped and
    // upgraded in one step, losing nothing: a server's ports become one
    // server, each outcome keeps its port. Also while an older program has
    // it open, its last writes still in the WAL.
    void upgradeFromFormatOne_data()
    {
        QTest::addColumn<bool>("openElsewhere");
        QTest::newRow("closed") << false;
        QTest::newRow("open in an older program") << true;
    }
    void upgradeFromFormatOne()
    {
        QFETCH(bool, openElsewhere);
        const QString file = path(QStringLiteral("format-1-%1.sqlite").arg(openElsewhere));
        QVERIFY(writeFormatOne(file, QDateTime::currentMSecsSinceEpoch()));
        SqliteDb older;
        if (openElsewhere) {
            QVERIFY(older.open(file, std::chrono::milliseconds(1000)));
            QVERIFY(older.exec("UPDATE scan SET ranges = '127.0.0.0/24'"));
        }
        QCOMPARE(QFile::exists(file + "-wal"), openElsewhere);
        HistoryStore store(file);
        QVERIFY2(store.open(), qPrintable(store.error()));
        QCOMPARE(count(file, "PRAGMA application_id"), kHistoryApplicationId);
        QCOMPARE(count(file, "PRAGMA user_version"), kSchemaVersion);
        QCOMPARE(count(file, "SELECT count(*) FROM server"), 2);
        QCOMPARE(count(file, "SELECT count(*) FROM outcome"), 7);
        QCOMPARE(count(file, "SELECT count(*) FROM pragma_foreign_key_check"), 0);

        QList<AddressFigures> all;
        QVERIFY(store.addresses(kServer, {}, {}, &all));
        QCOMPARE(all.size(), 2);
        QCOMPARE(figuresFor(all, "127.0.0.3").clean, 2);
        QCOMPARE(figuresFor(all, "127.0.0.4").probed, 2); // failures of format 1 stay one by one
        ServerKey otherPort = kServer;
        otherPort.port = 8443;
        QStringList good;
        QVERIFY(store.knownGood(otherPort, 3, &good));
        QCOMPARE(good, (QStringList{"127.0.0.5", "127.0.0.3"}));
        std::optional<StoredScan> newest;
        QVERIFY(store.newestScan(kServer, &newest) && newest);
        QCOMPARE(newest->kind, RunKind::retest);
        QCOMPARE(newest->outcomes.size(), 2);
        QCOMPARE(newest->ranges.first(), openElsewhere ? "127.0.0.0/24" : "127.0.0"); // the log's writes too
        // The salt came along: the server is found, and new runs join it.
        QVERIFY(store.record(run(kServer, hoursAgo(0), "3:+41")));
        QCOMPARE(count(file, "SELECT count(*) FROM server"), 2);
    }

    // Retention never drops the run it just recorded; runs dated in the
    // future count as recorded now; each kind of run has its own cap.
    void retentionKeepsTheNewRun()
    {
        const QString file = path("future.sqlite");
        HistoryStore store(file);
        store.setRetention({90, 3});
        const QDateTime nextYear = QDateTime::currentDateTimeUtc().addDays(365);
        for (int i = 0; i < 5; ++i)
            QVERIFY(store.record(run(kServer, nextYear, "3:+10")));
        const char *runsOf4 = "SELECT count(*) FROM outcome WHERE ip = 2130706436";
        QVERIFY(store.record(run(kServer, hoursAgo(0.1), "4:+20")));
        QCOMPARE(count(file, runsOf4), 1);
        QVERIFY(store.record(run(kServer, hoursAgo(0), "5:+30")));
        QCOMPARE(count(file, runsOf4), 1); // the run before stays too
        QCOMPARE(count(file, "SELECT count(*) FROM scan"), 3);
        QVERIFY(count(file, "SELECT max(started_ms) FROM scan") <= QDateTime::currentMSecsSinceEpoch());

        // Older than kept: recorded all the same, dropped by the next one.
        QVERIFY(store.record(run(kServer, hoursAgo(100 * 24), "6:+10")));
        QCOMPARE(count(file, "SELECT count(*) FROM outcome WHERE ip = 2130706438"), 1);
        for (int i = 0; i < 10; ++i)
            QVERIFY(store.record(run(kServer, hoursAgo(0), "3:+15", RunKind::retest)));
        QCOMPARE(count(file, "SELECT count(*) FROM scan WHERE kind = 1"), 3);
        QCOMPARE(count(file, "SELECT count(*) FROM scan WHERE kind = 0"), 2); // re-checks pushed no scan out
        QCOMPARE(count(file, runsOf4), 1);
    }

    // Failures of addresses never clean for the server are counted per /24
    // and reason; those of addresses clean before are kept one by one, the
    // same whether the run comes whole or streamed.
    void failuresKeptOrCounted_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("whole run") << false;
        QTest::newRow("streamed in batches") << true;
    }
    void failuresKeptOrCounted()
    {
        QFETCH(bool, streamed);
        const QString file = path(QStringLiteral("failures-%1.sqlite").arg(streamed));
        ScanRecord first = run(kServer, hoursAgo(2), "3:+40 4:- 5:-");
        first.outcomes << Outcome{QStringLiteral("127.0.1.7"), false, 0, {}, ProbeFailure::tlsOther};
        const ScanRecord second = run(kServer, hoursAgo(1), "3:- 4:- 5:+50 4:-");
        {
            HistoryWriter writer(file);
            for (const ScanRecord &r : {first, second}) {
                if (!streamed) {
                    writer.record(r);
                    continue;
                }
                ScanRecord header = r;
                header.outcomes.clear();
                writer.beginRun(header);
                for (qsizetype i = 0; i < r.outcomes.size(); i += 2)
                    writer.addOutcomes(r.outcomes.mid(i, 2));
                writer.endRun(RunEnd::finished);
            }
            writer.waitForIdle();
            QVERIFY2(writer.problem().isEmpty(), qPrintable(writer.problem()));
        }
        HistoryStore store(file);
        std::optional<StoredScan> newest;
        QVERIFY(store.newestScan(kServer, &newest) && newest);
        QCOMPARE(newest->outcomes.size(), 2);
        QCOMPARE(newest->outcomes[0].ip, "127.0.0.5");
        QCOMPARE(newest->outcomes[1].ip, "127.0.0.3");
        QCOMPARE(newest->outcomes[1].failure, ProbeFailure::refused);
        const QList<FailureCount> counted{{0x7f0000, ProbeFailure::refused, 2}};
        QCOMPARE(newest->counted, counted);
        QCOMPARE(newest->failureCounts().value(ProbeFailure::refused), 3);
        QCOMPARE(count(file, "SELECT sum(count) FROM failure_tally"), 5);
        QCOMPARE(count(file, "SELECT count FROM failure_tally WHERE subnet = 8323073 AND failure = 7"), 1);

        QList<AddressFigures> all;
        QVERIFY(store.addresses(kServer, {}, {}, &all));
        QCOMPARE(figuresFor(all, "127.0.0.3").probed, 2);
        QCOMPARE(figuresFor(all, "127.0.0.3").clean, 1);
        QCOMPARE(figuresFor(all, "127.0.0.5").probed, 1);
        QVERIFY(figuresFor(all, "127.0.0.4").ip.isEmpty());
    }

    // What a run holds while it goes grows with its finds and its /24s, not
    // with the addresses it tried.
    void collectorKeepsCountsNotAddresses()
    {
        const quint32 known = 0x7f000009;
        ScanRecord header;
        header.server = kServer;
        RunCollector collector(header, {known});
        for (quint32 ip = 0x7f010000; ip < 0x7f020000; ++ip)
            collector.add({Ipv4Address(ip).text(), false, 0, {}, ProbeFailure::refused});
        collector.add({Ipv4Address(known).text(), false, 0, {}, ProbeFailure::connectTimeout});
        collector.add({QStringLiteral("127.2.0.1"), true, 33, {}, ProbeFailure::none});
        const ScanRecord taken = collector.take(RunEnd::stopped, QDateTime::currentDateTimeUtc());
        QCOMPARE(taken.end, RunEnd::stopped);
        QCOMPARE(taken.outcomes.size(), 2);
        QCOMPARE(taken.failureCounts.size(), 256);
        qint64 sum = 0;
        for (const FailureCount &c : taken.failureCounts)
            sum += c.count;
        QCOMPARE(sum, 65536);
        QVERIFY(collector.isEmpty());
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
        QTest::newRow("another program's file") << "foreign-rollback" << "not a Mosswick history";
        QTest::newRow("another program's WAL file") << "foreign-wal" << "not a Mosswick history";
        QTest::newRow("a meta table, but not ours") << "foreign-meta" << "not a Mosswick history";
        QTest::newRow("another application id") << "other-app-id" << "application id 42";
        QTest::newRow("newer, in rollback mode") << "newer-rollback" << "newer version";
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
        } else if (kind != u"read-only") {
            QVERIFY(writeOtherDatabase(file, kind));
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
