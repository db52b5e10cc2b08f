// What `serve` reads from the history and leaves in it: its periods are runs
// of their own kind, kept apart from scans in retention and in what counts as
// known good; the ranges to fill up from come from scans and discoveries.

#include "history_fixture.h"

#include "history/history_store.h"

#include <QTemporaryDir>
#include <QTest>

using namespace mosswick;
using namespace mosswick::history;
using testing::run;

namespace {

const ServerKey kServer{QStringLiteral("edge.lab.test"), QStringLiteral("/ws"), 443,
                        QStringLiteral("5f1c2a3e-8b7d-4c6e-9a0f-1e2d3c4b5a69")};

QDateTime minutesAgo(int m)
{
    return QDateTime::currentDateTimeUtc().addSecs(-60 * m);
}

ScanRecord named(ScanRecord r, QStringList ranges)
{
    r.ranges = std::move(ranges);
    return r;
}

} // namespace

class TestWatchHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void periodsNeitherCountAsScansNorPushThemOut()
    {
        HistoryStore store(m_dir.filePath(QStringLiteral("periods.sqlite")));
        store.setRetention({90, 3});
        QVERIFY(store.record(run(kServer, minutesAgo(500), "3:+40 4:+50")));
        // A day of periods: far more than the cap of each kind.
        for (int i = 0; i < 10; ++i)
            QVERIFY(store.record(run(kServer, minutesAgo(400 - i * 15), "3:- 9:+20", RunKind::watch)));
        QStringList good;
        QVERIFY(store.knownGood(kServer, 3, &good));
        QCOMPARE(good, (QStringList{"127.0.0.3", "127.0.0.4"})); // the scan's; .9 came from periods only
        std::optional<StoredScan> newest;
        QVERIFY(store.newestScan(kServer, &newest));
        QVERIFY(newest);
        QCOMPARE(newest->kind, RunKind::watch);
        QCOMPARE(newest->cleanCount(), 1);
        QList<AddressFigures> figures;
        QVERIFY(store.addresses(kServer, {}, FigureRules{}, &figures));
        // The scan is still there beside the three newest periods.
        QCOMPARE(figures.size(), 3);
    }

    void rangesComeFromScansAndDiscoveriesNewestFirst()
    {
        HistoryStore store(m_dir.filePath(QStringLiteral("ranges.sqlite")));
        QVERIFY(store.record(named(run(kServer, minutesAgo(50), "3:+40"), {"198.51.100", "203.0.113"})));
        QVERIFY(store.record(named(run(kServer, minutesAgo(40), "3:+40", RunKind::discovery), {"198.18.0.0/15"})));
        QVERIFY(store.record(named(run(kServer, minutesAgo(30), "3:+40", RunKind::retest), {"history"})));
        QVERIFY(store.record(named(run(kServer, minutesAgo(20), "3:+40", RunKind::watch), {"served", "192.0.2"})));
        QVERIFY(store.record(named(run(kServer, minutesAgo(10), "3:+40"), {"203.0.113", "127.0.0"})));
        QStringList ranges;
        QVERIFY(store.scannedRanges(kServer, 3, &ranges));
        QCOMPARE(ranges, (QStringList{"203.0.113", "127.0.0", "198.18.0.0/15", "198.51.100"}));
        QVERIFY(store.scannedRanges(kServer, 1, &ranges));
        QCOMPARE(ranges, (QStringList{"203.0.113", "127.0.0"}));
        ServerKey stranger = kServer;
        stranger.uuid = QStringLiteral("00000000-0000-0000-0000-000000000000");
        QVERIFY(store.scannedRanges(stranger, 3, &ranges));
        QVERIFY(ranges.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWatchHistory)
#include "test_watch_history.moc"
