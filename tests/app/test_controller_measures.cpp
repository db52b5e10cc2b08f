// After a scan: extra rounds give loss and jitter, the speed test MB/s; the
// list's order (delay, speed, stability) is what "Copy top 5" and the
// builder take; slow and lossy addresses are marked in words.

#include "controller_fixture.h"

using namespace mosswick;
using namespace mosswick::testing;
using Order = ScanTuning::Order;

namespace {

// Stability is set only when loss or jitter is above zero, so measured(0.2) has none. The ordering
// test gives d an empty one by hand.
AddressMeasure measured(std::optional<double> speed, double loss = 0, int jitter = 0)
{
    AddressMeasure m;
    m.mbPerSecond = speed;
    if (loss > 0 || jitter > 0) {
        m.stability = Stability{};
        m.stability->lossPercent = loss;
        m.stability->jitterMs = jitter;
    }
    return m;
}

} // namespace

class TestControllerMeasures : public QObject
{
    Q_OBJECT

private slots:
    void ordering_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        // a 10 ms (no speed), b 20 ms (1.0 MB/s, 33 % loss), c 30 ms (49.7 MB/s, 5 ms jitter), d 40 ms (0.2 MB/s)
        QTest::newRow("delay") << int(Order::Delay) << QStringList{"a", "b", "c", "d"};
        // Speeds go c 49.7, b 1.0, d 0.2; a has no entry at all, so it comes last.
        QTest::newRow("speed: unmeasured last") << int(Order::Speed) << QStringList{"c", "b", "d", "a"};
        QTest::newRow("stability: loss, then jitter, ties by delay")
            << int(Order::Stability) << QStringList{"d", "c", "b", "a"};
    }

    void ordering()
    {
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        AddressMeasures measures;
        measures.insert("b", measured(1.0, 100.0 / 3));
        measures.insert("c", measured(49.7, 0, 5));
        measures.insert("d", measured(0.2));
        measures["d"].stability = Stability{};
        // The input is shuffled so that each expected order comes from rankBy and not from the
        // input order.
        QList<ScanResult> results{{"c", true, 30}, {"a", true, 10}, {"d", true, 40}, {"b", true, 20}};
        rankBy(results, Order(order), measures);
        QCOMPARE(ips(results), expected);
    }

    void roundsAndSpeedAfterTheScan()
    {
        Fixture f;
        f.scan.scripts["a.example"] = {{"10.0.0.1", true, 40}, {"10.0.0.2", true, 20}, {"10.0.0.3", true, 30},
                                       {"10.0.0.4", false, 0}};
        // Each extra round: .2 fails, the others answer.
        f.engine.answers.insert("10.0.0.1", {"10.0.0.1", true, 50});
        f.engine.answers.insert("10.0.0.3", {"10.0.0.3", true, 10});
        f.engine.speeds.insert("10.0.0.3", 49.7);
        f.engine.speeds.insert("10.0.0.1", 1.0); // .2, measured too, fails its download
        AppController &c = f.make();
        c.tuning()->setRounds(2);
        c.tuning()->setSpeedCount(3);
        c.intake()->domainField()->setText("a.example");
        c.intake()->uuidField()->setText("id");
        QCoro::waitFor(c.session()->toggleScanTask());

        QCOMPARE(c.session()->status(), ScanSession::ScanStatus::Done);
        // Two calls means one for each extra round. Each round retests the three clean addresses
        // in delay order (.2 20, .3 30, .1 40), and .4 is never retested.
        QCOMPARE(f.engine.calls.size(), 2);
        QCOMPARE(f.engine.calls.first().ips, (QStringList{"10.0.0.2", "10.0.0.3", "10.0.0.1"}));
        QCOMPARE(f.engine.speedCalls.size(), 1);
        // Ranked by the median of every test, as the command line does: .3 (10, 10, 30), .2 (20 alone), .1 (50, 50, 40).
        QCOMPARE(ips(c.session()->results()), (QStringList{"10.0.0.3", "10.0.0.2", "10.0.0.1"}));
        QCOMPARE(c.session()->results().first().delayMs, 10);
        // 13 probes in all: 4 scanned, then 3 addresses times 2 rounds, then 3 downloads.
        QCOMPARE(c.session()->scanned(), 4 + 2 * 3 + 3);
        QCOMPARE(c.session()->hostCount(), c.session()->scanned());

        const ResultsModel *model = c.session()->resultsModel();
        QCOMPARE(model->figuresOf("10.0.0.3"), QStringLiteral("loss 0 % · jitter 10 ms · 49.7 MB/s"));
        QCOMPARE(model->marksOf("10.0.0.3"), QString());
        // Loss 67 % is .2 failing both extra rounds, 2 of its 3 tests.
        QCOMPARE(model->figuresOf("10.0.0.2"), QStringLiteral("loss 67 % · jitter 0 ms · speed test failed"));
        QCOMPARE(model->marksOf("10.0.0.2"), QStringLiteral("slow, lossy"));
        QCOMPARE(model->marksOf("10.0.0.1"), QStringLiteral("slow"));
        QCOMPARE(model->firstFigures(), model->figuresOf("10.0.0.3"));

        // The order the user picks is what the list, "Copy top 5" and the builder take.
        c.tuning()->setOrder(Order::Stability);
        // Under Stability, .2's 67 % loss puts it last. .1 and .3 have no loss and are ordered by
        // jitter.
        QCOMPARE(ips(c.session()->results()), (QStringList{"10.0.0.1", "10.0.0.3", "10.0.0.2"}));
        QCOMPARE(model->firstIp(), QStringLiteral("10.0.0.1"));
        QCOMPARE(c.builder()->rows().first().ip.value_or(""), QStringLiteral("10.0.0.1"));
        c.tuning()->setOrder(Order::Speed);
        QCoro::waitFor(c.copy()->copyTop5Task());
        // By speed: .3 at 49.7, then .1 at 1.0, then .2, whose download failed. Copy top 5 copies
        // bare addresses one per line, here only the three that exist.
        QCOMPARE(f.clipboard.content.value_or(""), QStringLiteral("10.0.0.3\n10.0.0.1\n10.0.0.2"));
        QCOMPARE(f.prefs().value("list_order", -1), int(Order::Speed));

        // The builder's re-test downloads again: the list re-ranks by what it measured.
        f.engine.answers.insert("10.0.0.2", {"10.0.0.2", true, 22});
        f.engine.speeds = {{"10.0.0.3", 2.0}, {"10.0.0.1", 3.0}, {"10.0.0.2", 40.0}};
        c.builder()->setCount(3);
        QCoro::waitFor(c.builder()->testTheseTask());
        // With the new speeds, .2 at 40, .1 at 3 and .3 at 2, the speed order becomes .2, .1, .3.
        // At 2.0, .3 is now marked slow.
        QCOMPARE(ips(c.session()->results()), (QStringList{"10.0.0.2", "10.0.0.1", "10.0.0.3"}));
        QCOMPARE(model->marksOf("10.0.0.3"), QStringLiteral("slow"));
    }

    // With no rounds and no speed count the engine is never called again. The list stays in delay
    // order with no figures, and the host count is the 254 addresses of the default /24, even
    // though only two results are scripted.
    void defaultsLeaveTheScanAlone()
    {
        Fixture f;
        f.scan.scripts["a.example"] = {{"10.0.0.1", true, 40}, {"10.0.0.2", true, 20}};
        AppController &c = f.make();
        QCOMPARE(c.tuning()->rounds(), 0);
        QCOMPARE(c.tuning()->speedCount(), 0);
        QCOMPARE(c.tuning()->order(), Order::Delay);
        c.intake()->domainField()->setText("a.example");
        c.intake()->uuidField()->setText("id");
        QCoro::waitFor(c.session()->toggleScanTask());
        QVERIFY(f.engine.calls.isEmpty());
        QVERIFY(f.engine.speedCalls.isEmpty());
        QCOMPARE(ips(c.session()->results()), (QStringList{"10.0.0.2", "10.0.0.1"}));
        QCOMPARE(c.session()->resultsModel()->figuresOf("10.0.0.2"), QString());
        QCOMPARE(c.session()->hostCount(), 254);
    }
};

QTEST_GUILESS_MAIN(TestControllerMeasures)
#include "test_controller_measures.moc"
