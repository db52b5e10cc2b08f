// The /24 scan against the fake edge: reporting and ranking, stopping, and
// abort() closing every socket at once without leaking descriptors.

#include "engine/probe_connection.h"
#include "engine/scan_engine.h"
#include "engine/vless_scanner.h"

#include "fake_edge.h"
#include "lab_ports.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

using namespace mosswick;
using namespace mosswick::lab;

namespace {

const QString kDomain = QStringLiteral("edge.lab.test");
const QString kUuid = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");

struct Reported {
    QList<int> finished;
    QList<int> totals;
    QList<ScanResult> results;
    QList<ScanResult> passed() const
    {
        QList<ScanResult> out;
        for (const auto &r : results)
            if (r.ok)
                out << r;
        return out;
    }
};

// A scan started but not awaited, with the caller's two stop actions.
struct RunningScan {
    ScanAbortPtr abort = std::make_shared<ScanAbort>();
    bool stop = false;
    bool onEngineThread = false;
    bool reportedOffThisThread = false;
    Reported reported;
    std::optional<QList<ScanResult>> returned;
    QCoro::Task<> task;

    void start(quint16 port, const QString &subnet)
    {
        task = run(port, subnet);
    }
    QCoro::Task<> run(quint16 port, QString subnet)
    {
        // Callbacks and the scan task as named values: g++ 12 mishandles
        // non-trivial temporaries inside a co_await expression.
        const ScanProgress onProgress = [this](int finished, int total, const ScanResult &r) {
            reportedOffThisThread = reportedOffThisThread || QThread::currentThread() != qApp->thread();
            reported.finished << finished;
            reported.totals << total;
            reported.results << r;
        };
        const ShouldStop shouldStop = [this] { return stop; };
        const QString path = QStringLiteral("/ws");
        const ProbeTarget target{kDomain, kUuid, path, port};
        const ScanEvents events{onProgress, shouldStop};
        auto scan = onEngineThread ? ScanEngine::instance().scanSubnet(subnet, target, abort, ScanOptions{}, events)
                                   : scanSubnet(subnet, target, abort, ScanOptions{}, events);
        returned = co_await scan;
    }
    void cancel()
    {
        stop = true;
        abort->abort();
    }
};

} // namespace

class TestSubnetScan : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    std::unique_ptr<FakeEdge> m_mixed;   // a few clean and hostile addresses, the rest refused
    std::unique_ptr<FakeEdge> m_stalled; // .1-.3 clean, then frames never answered

    const QStringList m_clean = {"127.0.0.5", "127.0.0.77", "127.0.0.254"};

private slots:
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        addTrustedRoots(m_ca.roots());
        m_mixed = std::make_unique<FakeEdge>(m_ca, kDomain);
        for (const QString &ip : m_clean)
            QVERIFY(m_mixed->serve(QHostAddress(ip), EdgeBehaviour::clean));
        QVERIFY(m_mixed->serve(QHostAddress("127.0.0.6"), EdgeBehaviour::forbidden));
        QVERIFY(m_mixed->serve(QHostAddress("127.0.0.8"), EdgeBehaviour::wrongName));
        QVERIFY(m_mixed->serve(QHostAddress("127.0.0.9"), EdgeBehaviour::closeAfterTls));

        m_stalled = std::make_unique<FakeEdge>(m_ca, kDomain);
        for (int host = 1; host <= 40; ++host)
            QVERIFY(m_stalled->serve(QHostAddress(QStringLiteral("127.0.0.%1").arg(host)),
                                     host <= 3 ? EdgeBehaviour::clean : EdgeBehaviour::silentAfterUpgrade));
    }

    void reportsEveryAddressAndRanksThePassed_data()
    {
        QTest::addColumn<bool>("onEngineThread");
        QTest::newRow("on the caller's loop") << false;
        QTest::newRow("on the engine thread") << true;
    }
    void reportsEveryAddressAndRanksThePassed()
    {
        QFETCH(bool, onEngineThread);
        RunningScan scan;
        scan.onEngineThread = onEngineThread;
        scan.start(m_mixed->port(), QStringLiteral("127.0.0")); // no final dot: one is added
        QCoro::waitFor(scan.task);

        QList<int> expectedCounts;
        for (int i = 1; i <= 254; ++i)
            expectedCounts << i;
        QCOMPARE(scan.reported.finished, expectedCounts);
        QCOMPARE(scan.reported.totals, QList<int>(254, 254));
        QStringList seen;
        for (const ScanResult &r : scan.reported.results)
            seen << r.ip;
        seen.sort();
        QStringList all;
        for (int i = 1; i <= 254; ++i)
            all << QStringLiteral("127.0.0.%1").arg(i);
        all.sort();
        QCOMPARE(seen, all); // .0 and .255 never

        QVERIFY(scan.returned);
        const QList<ScanResult> ranked = *scan.returned;
        QStringList rankedIps;
        for (const ScanResult &r : ranked) {
            QVERIFY(r.ok);
            rankedIps << r.ip;
        }
        QStringList sortedIps = rankedIps;
        sortedIps.sort();
        QStringList clean = m_clean;
        clean.sort();
        QCOMPARE(sortedIps, clean);
        for (qsizetype i = 1; i < ranked.size(); ++i)
            QVERIFY(ranked[i - 1].delayMs <= ranked[i].delayMs);

        // Equal delays keep finishing order: the ranking is a stable sort of
        // the passed results in the order they were reported.
        QList<ScanResult> expected = scan.reported.passed();
        std::stable_sort(expected.begin(), expected.end(),
                         [](const ScanResult &a, const ScanResult &b) { return a.delayMs < b.delayMs; });
        QCOMPARE(ranked, expected);
    }

    void stopBeforeStartProbesNothing()
    {
        RunningScan scan;
        scan.stop = true;
        const int accepted = m_mixed->acceptedConnections();
        scan.start(m_mixed->port(), QStringLiteral("127.0.0."));
        QCoro::waitFor(scan.task);
        QCOMPARE(*scan.returned, QList<ScanResult>{});
        QVERIFY(scan.reported.results.isEmpty());
        QCOMPARE(m_mixed->acceptedConnections(), accepted);
    }

    void abortClosesEverySocketAtOnce_data()
    {
        QTest::addColumn<bool>("onEngineThread");
        QTest::newRow("on the caller's loop") << false;
        QTest::newRow("on the engine thread, aborted from the caller's") << true;
    }
    void abortClosesEverySocketAtOnce()
    {
        QFETCH(bool, onEngineThread);
        RunningScan scan;
        scan.onEngineThread = onEngineThread;
        scan.start(m_stalled->port(), QStringLiteral("127.0.0."));
        // Twelve probes stalled on unanswered frames after the clean three passed.
        QTRY_VERIFY_WITH_TIMEOUT(scan.reported.passed().size() == 3 && m_stalled->openConnections() == 12, 5000);
        QCOMPARE(scan.abort->socketCount(), 12);

        QElapsedTimer sinceAbort;
        sinceAbort.start();
        scan.cancel();
        QCOMPARE(scan.abort->socketCount(), 0);
        // Well inside the 2.4 s the stalled probes would otherwise wait; a busy
        // machine can hold the edge's event loop back for a while.
        QTRY_VERIFY_WITH_TIMEOUT(m_stalled->openConnections() == 0, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(scan.returned.has_value(), 1000);
        QVERIFY2(sinceAbort.elapsed() < 1000, qPrintable(QString::number(sinceAbort.elapsed())));

        // Exactly what was reported before the stop comes back.
        QList<ScanResult> expected = scan.reported.passed();
        std::stable_sort(expected.begin(), expected.end(),
                         [](const ScanResult &a, const ScanResult &b) { return a.delayMs < b.delayMs; });
        QCOMPARE(*scan.returned, expected);
        // Besides the clean three, only the refusals of .41 on, which the
        // sweep decided without a test; nothing of the stalled probes.
        QCOMPARE(scan.reported.passed().size(), 3);
        for (const ScanResult &r : std::as_const(scan.reported.results))
            QVERIFY2(r.ok || (r.failure == ProbeFailure::refused && r.ip.section(u'.', 3).toInt() > 40),
                     qPrintable(r.ip));
        QVERIFY(!scan.reportedOffThisThread);
    }

    void repeatedAbortsLeakNoDescriptors()
    {
        QTRY_COMPARE(m_stalled->openConnections(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the last scan's sockets
        const int before = openDescriptorCount();
        for (int round = 0; round < 20; ++round) {
            RunningScan scan;
            scan.start(m_stalled->port(), QStringLiteral("127.0.0."));
            // Twelve probes mid-exchange at the edge, not merely connecting.
            QTRY_VERIFY_WITH_TIMEOUT(m_stalled->openConnections() == 12 && scan.abort->socketCount() == 12, 5000);
            scan.cancel();
            QTRY_VERIFY_WITH_TIMEOUT(scan.returned.has_value(), 1000);
        }
        QTRY_COMPARE(m_stalled->openConnections(), 0);
        QTRY_COMPARE(openDescriptorCount(), before);
    }

    void abortedHandleDestroysLateSockets()
    {
        const auto handle = std::make_shared<ScanAbort>();
        ProbeConnection stranger;
        handle->unregisterConnection(&stranger); // not registered: nothing happens
        handle->abort();
        QVERIFY(handle->isAborted());

        // A probe that starts after the abort loses its socket as it registers it.
        QElapsedTimer timer;
        timer.start();
        const ScanResult r =
            QCoro::waitFor(runSingleProbe(m_clean.first(), ProbeTarget{kDomain, kUuid, "/ws", m_mixed->port()},
                                          handle));
        QCOMPARE(r, (ScanResult{m_clean.first(), false, 0}));
        QCOMPARE(r.failure, ProbeFailure::aborted);
        QVERIFY(timer.elapsed() < 1000);
        QCOMPARE(handle->socketCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSubnetScan)
#include "test_subnet_scan.moc"
