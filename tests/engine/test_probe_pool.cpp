// The worker pool every scan tests through: addresses leave in list order,
// never more than `workers` tests run at once, and once told to stop it takes
// no address and hands over no result that finishes afterwards, on the
// caller's thread or the engine's.

#include "engine/probe_pool.h"
#include "engine/scan_engine.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>

using namespace mosswick;
using namespace std::chrono_literals;

namespace {

// A test that takes `lengthOf(ip)` and passes; counts how many run at once.
struct SlowTests {
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    QStringList started; // on the thread the tests run on

    AddressTest test()
    {
        return [this](QString ip) -> QCoro::Task<ScanResult> {
            started << ip;
            const int now = ++running;
            mostAtOnce = std::max(mostAtOnce.load(), now);
            // the last octet, in milliseconds: later addresses may finish first
            co_await QCoro::sleepFor(std::chrono::milliseconds(ip.section(u'.', 3).toInt()));
            --running;
            co_return ScanResult{ip, true, 1};
        };
    }
};

QStringList addresses(std::initializer_list<int> lastOctets)
{
    QStringList out;
    for (int octet : lastOctets)
        out << QStringLiteral("10.0.0.%1").arg(octet);
    return out;
}

} // namespace

class TestProbePool : public QObject
{
    Q_OBJECT

private slots:
    void takesInOrderWithBoundedWorkers_data()
    {
        QTest::addColumn<bool>("onEngine");
        QTest::addColumn<int>("workers");
        QTest::addColumn<int>("mostAtOnce");
        QTest::newRow("here, three workers") << false << 3 << 3;
        QTest::newRow("here, no worker asked: one") << false << 0 << 1;
        QTest::newRow("here, more workers than addresses") << false << 50 << 6;
        QTest::newRow("engine thread, three workers") << true << 3 << 3;
    }
    void takesInOrderWithBoundedWorkers()
    {
        QFETCH(bool, onEngine);
        QFETCH(int, workers);
        QFETCH(int, mostAtOnce);
        SlowTests tests;
        const QStringList list = addresses({40, 5, 30, 5, 20, 5});
        QList<qsizetype> finished;
        QStringList finishedIps;
        bool offThisThread = false;
        const PoolResult onResult = [&](qsizetype index, const ScanResult &r) {
            offThisThread = offThisThread || QThread::currentThread() != thread();
            finished << index;
            finishedIps << r.ip;
        };
        const AddressSequence sequence = AddressSequence::of(list);
        QCoro::waitFor(onEngine ? testInOrderOnEngine(sequence, workers, tests.test(), nullptr, onResult)
                                : testInOrder(sequence, workers, tests.test(), nullptr, onResult));
        QCOMPARE(tests.started, list);
        QCOMPARE(tests.mostAtOnce.load(), mostAtOnce);
        QCOMPARE(finished.size(), list.size());
        for (qsizetype i = 0; i < finished.size(); ++i)
            QCOMPARE(list[finished[i]], finishedIps[i]); // each result with its own address's index
        QVERIFY(!offThisThread);
        if (workers >= 2)
            QVERIFY(finished.first() != 0); // handed over as they finish, not in list order
    }

    void stopTakesNoMoreAndDropsLateResults_data()
    {
        QTest::addColumn<bool>("onEngine");
        QTest::newRow("here") << false;
        QTest::newRow("engine thread") << true;
    }
    void stopTakesNoMoreAndDropsLateResults()
    {
        QFETCH(bool, onEngine);
        SlowTests tests;
        // Two workers: .5 and .60 start; .5 finishes, then .6 starts and the
        // stop comes after its result; .60 and anything after are dropped.
        const QStringList list = addresses({5, 60, 6, 7, 8});
        std::atomic<bool> stop = false;
        QStringList handed;
        const PoolResult onResult = [&](qsizetype, const ScanResult &r) {
            handed << r.ip;
            if (r.ip == QStringLiteral("10.0.0.6"))
                stop = true;
        };
        const ShouldStop shouldStop = [&stop] { return stop.load(); };
        const AddressSequence sequence = AddressSequence::of(list);
        QCoro::waitFor(onEngine ? testInOrderOnEngine(sequence, 2, tests.test(), shouldStop, onResult)
                                : testInOrder(sequence, 2, tests.test(), shouldStop, onResult));
        QCOMPARE(handed, addresses({5, 6}));
        QVERIFY(!tests.started.contains(QStringLiteral("10.0.0.8")));
    }

    // Tests that end without waiting (a refused connect on this host) still
    // let the event loop free what each left to it before the next result:
    // else a range of them held every probe's objects to the end.
    void testsEndingAtOnceFreeAsTheyGo()
    {
        QStringList list;
        for (int i = 0; i < 50; ++i)
            list << QStringLiteral("10.0.1.%1").arg(i);
        int freed = 0;
        const AddressTest test = [&freed](QString ip) -> QCoro::Task<ScanResult> {
            auto *leftover = new QObject;
            QObject::connect(leftover, &QObject::destroyed, [&freed] { ++freed; });
            leftover->deleteLater();
            co_return ScanResult{ip, false, 0, ProbeFailure::refused};
        };
        int handed = 0;
        QList<int> freedAtResult;
        const PoolResult onResult = [&](qsizetype, const ScanResult &) {
            ++handed;
            freedAtResult << freed;
        };
        QCoro::waitFor(testInOrder(AddressSequence::of(list), 3, test, nullptr, onResult));
        QCOMPARE(handed, 50);
        for (int i = 0; i < freedAtResult.size(); ++i)
            QVERIFY2(freedAtResult[i] > i, qPrintable(QStringLiteral("result %1: %2 freed").arg(i).arg(freedAtResult[i])));
    }
};

QTEST_GUILESS_MAIN(TestProbePool)
#include "test_probe_pool.moc"
