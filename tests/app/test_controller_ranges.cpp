// Ranges in the Subnet field: three octets as before, a block up to a /16
// scanned whole, a larger one discovered; what is refused and why; and a
// discovery's progress, ranking and record.

#include "controller_fixture.h"

#include "history/history_writer.h"

#include <QCoro/QCoroTimer>

using namespace mosswick;
using namespace mosswick::testing;
using Status = ScanSession::ScanStatus;

namespace {

// Fills domain and UUID so a server counts as loaded, then puts the range under test in the Subnet
// field; the history lookup in the discovery test finds the run under this same server, with path
// "/" and port 443.
void loadServer(AppController &c, const QString &range)
{
    c.intake()->domainField()->setText(QStringLiteral("a.example"));
    c.intake()->uuidField()->setText(QStringLiteral("id"));
    c.intake()->subnetField()->setText(range);
}

// A discovery replaying samples, then the whole scans, as the engine reports them.
struct ScriptedDiscovery {
    // Replayed in order as the sampling stage's results.
    QList<ScanResult> samples;
    // Replayed as the scanning stage's results, only when sampling ends without an abort.
    QList<ScanResult> scanned;
    int planned = 0;  // /24s the sampling stage plans for
    // Number of /24s the second stage reports it plans; onPlanned gets bestSubnets *
    // kHostsPerSubnet, which the ranking test expects to be 2 * 254 hosts.
    int bestSubnets = 2;
    // The /24 list the session handed over, kept so a test can check how a block was split; it
    // stays empty when discovery is never called.
    QList<quint32> subnets; // as asked
    // Called after the scanning stage is planned and before its first result, so a test can read
    // the session's description and ring size between the two stages.
    std::function<void()> atSecondStage;

    // Adapts this object to the RangeDiscovery signature, ignoring the probe target and ports; the
    // lambda holds this, so the ScriptedDiscovery must outlive the scan it serves.
    RangeDiscovery fn()
    {
        // Only the subnet list, the abort handle and the event callbacks reach run; the probe
        // target and ports are dropped here.
        return [this](QList<quint32> asked, ProbeTarget, QList<int>, ScanAbortPtr abort, DiscoveryEvents events) {
            return run(std::move(asked), std::move(abort), std::move(events));
        };
    }

    // Plays samples and then the whole scans through events, each stage announced first by
    // onPlanned. An abort during sampling skips the second stage entirely. The clean list comes
    // from the last result seen per address, sorted by delay.
    QCoro::Task<DiscoveryOutcome> run(QList<quint32> asked, ScanAbortPtr abort, DiscoveryEvents events)
    {
        subnets = asked;
        DiscoveryOutcome outcome;
        QHash<QString, ScanResult> latest;
        const auto play = [&](DiscoveryStage stage, const QList<ScanResult> &results) -> QCoro::Task<bool> {
            for (const ScanResult &r : results) {
                // Each result waits 1 ms so the event loop turns between results, letting a stop
                // press and QTRY polling run mid-stage.
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                // Checked after the sleep and before reporting, so nothing is reported once a stop
                // lands; false marks the outcome stopped.
                if (abort->isAborted())
                    co_return false;
                latest.insert(r.ip, r);
                events.onResult(stage, r);
            }
            co_return true;
        };
        // The first stage plans one host per sample, 4 in the ranking test.
        events.onPlanned(DiscoveryStage::sampling, int(samples.size()));
        auto sampling = play(DiscoveryStage::sampling, samples);
        outcome.stopped = !co_await sampling;
        if (!outcome.stopped) {
            events.onPlanned(DiscoveryStage::scanning, bestSubnets * kHostsPerSubnet);
            if (atSecondStage)
                atSecondStage();
            auto scanning = play(DiscoveryStage::scanning, scanned);
            outcome.stopped = !co_await scanning;
        }
        // QHash order is unspecified, so only the delay sort below fixes the final ranking.
        for (const ScanResult &r : std::as_const(latest))
            if (r.ok)
                outcome.clean << r;
        std::stable_sort(outcome.clean.begin(), outcome.clean.end(),
                         [](const ScanResult &a, const ScanResult &b) { return a.delayMs < b.delayMs; });
        co_return outcome;
    }
};

} // namespace

class TestControllerRanges : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a Subnet text refused before any scan starts, with the exact reason the session
    // must give.
    void refusedAtTheField_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("reason");
        QTest::newRow("words") << "abc" << "Subnet: three numbers from 0 to 255, like 104.16.5";
        QTest::newRow("leading zero") << "010.1.1" << "Subnet: three numbers from 0 to 255, like 104.16.5";
        QTest::newRow("four octets") << "104.16.5.1" << "Subnet: three numbers from 0 to 255, like 104.16.5";
        QTest::newRow("short block") << "104.16/12"
                                     << "Subnet: a block is written as its first address and size, like 104.16.0.0/12";
        QTest::newRow("no size") << "104.16.0.0/" << "Subnet: a block is written as its first address and size, like 104.16.0.0/12";
        QTest::newRow("/7") << "104.0.0.0/7" << "Subnet: /7 is too large; blocks from /8 to /24 only";
        QTest::newRow("/25") << "104.16.5.0/25" << "Subnet: /25 is smaller than a /24; blocks from /8 to /24 only";
        QTest::newRow("host bits") << "104.16.5.0/12" << "Subnet: that block starts at 104.16.0.0/12";
    }

    // A refusal shows as both the field error and the scan description, leaves the session Idle,
    // and calls neither the whole-block scan nor discovery.
    void refusedAtTheField()
    {
        QFETCH(QString, range);
        QFETCH(QString, reason);
        Fixture f;
        ScriptedDiscovery discovery;
        AppController &c = f.make();
        c.session()->setDiscovery(discovery.fn());
        loadServer(c, range);
        QCoro::waitFor(c.session()->toggleScanTask());
        QCOMPARE(c.session()->subnetError(), reason);
        QCOMPARE(c.session()->scanDescription(), reason);
        QCOMPARE(c.session()->status(), Status::Idle);
        QVERIFY(f.scan.calls.isEmpty());
        QVERIFY(discovery.subnets.isEmpty());
        c.intake()->subnetField()->setText(QStringLiteral("104.16.0.0/12")); // an edit clears the reason
        QCOMPARE(c.session()->subnetError(), QString());
    }

    // Up to a /16 the scan takes the block whole, its ring counting every address.
    void wholeBlocks_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<int>("total");
        // Three octets and a /24 both reach the scan as the dotted three-octet prefix; /20 and /16
        // pass as written, their rings counting 16 and 256 /24s of 254 hosts.
        QTest::newRow("three octets") << "104.16.5" << "104.16.5." << 254;
        QTest::newRow("/24") << "104.16.5.0/24" << "104.16.5." << 254;
        QTest::newRow("/20") << "104.16.0.0/20" << "104.16.0.0/20" << 16 * 254;
        QTest::newRow("/16") << "104.16.0.0/16" << "104.16.0.0/16" << 256 * 254;
    }

    // The script returns the same two clean results whatever the range; they come back ranked by
    // delay, the 30 ms address first.
    void wholeBlocks()
    {
        QFETCH(QString, range);
        QFETCH(QString, asked);
        QFETCH(int, total);
        Fixture f;
        f.scan.scripts["a.example"] = {{"104.16.3.9", true, 80}, {"104.16.0.4", true, 30}};
        AppController &c = f.make();
        loadServer(c, range);
        QCoro::waitFor(c.session()->toggleScanTask());
        QCOMPARE(f.scan.calls.size(), 1);
        QCOMPARE(f.scan.calls.first().subnet, asked);
        QCOMPARE(c.session()->hostCount(), total);
        QCOMPARE(ips(c.session()->results()), (QStringList{"104.16.0.4", "104.16.3.9"}));
        // A block must end the summary as typed; three octets are checked as the text followed by
        // x.
        QVERIFY(c.intake()->configSummary().endsWith(range.contains(u'/') ? range : range + u'x'));
    }

    // A /12 is larger than the /16 a whole scan takes, so it goes to discovery and the fixture's
    // scan is never called.
    void discoveryRanksAcrossSubnetsAndIsRecorded()
    {
        QTemporaryDir dir;
        history::HistoryWriter writer(dir.filePath(QStringLiteral("history.sqlite")));
        Fixture f;
        ScriptedDiscovery discovery;
        discovery.samples = {{"10.16.7.3", true, 40}, {"10.17.0.9", false, 0}, {"10.16.2.5", true, 25},
                             {"10.30.0.1", false, 0}};
        // The whole scans test a sampled address again: its later result stands.
        discovery.scanned = {{"10.16.7.3", true, 60}, {"10.16.7.4", true, 12}, {"10.16.2.5", false, 0},
                             {"10.16.2.6", true, 33}};
        AppController &c = f.make();
        c.session()->setDiscovery(discovery.fn());
        c.session()->setHistory(&writer);
        loadServer(c, QStringLiteral("10.16.0.0/12"));
        QString stage;
        int totalAtStage2 = 0;
        discovery.atSecondStage = [&] {
            stage = c.session()->scanDescription();
            totalAtStage2 = c.session()->hostCount();
        };
        QStringList stages;
        connect(c.session(), &ScanSession::stateChanged, [&] {
            if (c.session()->scanning() && !stages.contains(c.session()->scanDescription()))
                stages << c.session()->scanDescription();
        });
        QCoro::waitFor(c.session()->toggleScanTask());

        QCOMPARE(discovery.subnets.size(), 4096);
        QCOMPARE(discovery.subnets.first(), 0x0a100000u);
        QCOMPARE(discovery.subnets.last(), 0x0a1fff00u);
        QVERIFY2(stages.contains(QStringLiteral("Step 1 of 2: sampling a few addresses of each of 4096 /24s…")),
                 qPrintable(stages.join(u'|')));
        QCOMPARE(stage, QStringLiteral("Step 2 of 2: scanning the best 2 /24s whole…"));
        QCOMPARE(totalAtStage2, 4 + 2 * 254); // the samples taken and the scans planned
        QCOMPARE(c.session()->status(), Status::Done);
        QCOMPARE(ips(c.session()->results()), (QStringList{"10.16.7.4", "10.16.2.6", "10.16.7.3"}));
        // Four samples plus four whole-scan results.
        QCOMPARE(c.session()->scanned(), 8);
        QCOMPARE(c.session()->hostCount(), 8); // done: the ring is full
        QVERIFY(f.scan.calls.isEmpty());

        writer.waitForIdle();
        std::optional<history::StoredScan> stored;
        history::HistoryStore store(dir.filePath(QStringLiteral("history.sqlite")));
        QVERIFY(store.open());
        // The key matches loadServer's server with the default path "/" and port 443.
        QVERIFY(store.newestScan({"a.example", "/", 443, "id"}, &stored));
        QVERIFY(stored);
        QCOMPARE(stored->kind, history::RunKind::discovery);
        QCOMPARE(stored->ranges, QStringList{"10.16.0.0/12"});
        QCOMPARE(stored->cleanCount(), 3);
    }

    void stopDuringDiscoveryKeepsItsFinds()
    {
        Fixture f;
        ScriptedDiscovery discovery;
        for (int i = 1; i <= 200; ++i)
            discovery.samples << ScanResult{QStringLiteral("10.0.%1.7").arg(i), i % 50 == 1, i};
        AppController &c = f.make();
        c.session()->setDiscovery(discovery.fn());
        loadServer(c, QStringLiteral("10.0.0.0/8"));
        // Not awaited: the test polls for two clean results, and the second toggle is the stop
        // request.
        c.session()->toggleScan();
        QTRY_VERIFY(c.session()->results().size() >= 2);
        c.session()->toggleScan();
        QTRY_COMPARE(c.session()->status(), Status::Stopped);
        // Fewer than 200 reported, since the abort is checked after each 1 ms sleep.
        QVERIFY(c.session()->scanned() < 200);
        QCOMPARE(ips(c.session()->results()).first(), QStringLiteral("10.0.1.7"));
        QCOMPARE(c.session()->hostCount(), 200 + 5 * 254); // the plan stands: the run was not finished
    }
};

QTEST_GUILESS_MAIN(TestControllerRanges)
#include "test_controller_ranges.moc"
