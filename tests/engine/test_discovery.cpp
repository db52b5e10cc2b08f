// The two stages of discovery against a scripted network: which /24s are
// found, which are scanned whole, what is skipped, and what a stop keeps.

#include "engine/discovery.h"

#include <QCoro/QCoroTimer>
#include <QSet>
#include <QTest>
#include <QThread>

using namespace mosswick;

namespace {

using namespace std::chrono_literals;

// Every /24 answers TCP and fails TLS, except the ones scripted here.
struct FakeNet {
    QHash<QString, int> cleanDelay; // "a.b.c" -> delay of every address
    QSet<QString> firstTestOnly;    // of those, clean only for the /24's first test
    QSet<QString> silent;           // connects time out
    QHash<QString, int> tests;      // per /24
    QSet<QThread *> threads;        // where the tests ran
};

QCoro::Task<ScanResult> fakeTest(FakeNet *net, QString ip)
{
    net->threads.insert(QThread::currentThread());
    const QString subnet = ip.section(u'.', 0, 2);
    const int earlier = net->tests[subnet]++;
    co_await QCoro::sleepFor(0ms); // let the workers interleave, as real tests do
    if (net->silent.contains(subnet))
        co_return ScanResult{ip, false, 0, ProbeFailure::connectTimeout};
    if (net->cleanDelay.contains(subnet) && (earlier == 0 || !net->firstTestOnly.contains(subnet)))
        co_return ScanResult{ip, true, net->cleanDelay.value(subnet)};
    co_return ScanResult{ip, false, 0, ProbeFailure::tlsWrongName};
}

AddressTest testOn(FakeNet *net)
{
    return [net](QString ip) { return fakeTest(net, ip); };
}

QList<quint32> subnetsOfBlock(const QString &block)
{
    return subnetsOf({*parseBlock(block).block});
}

QStringList names(const QList<SubnetFinding> &findings)
{
    QStringList out;
    for (const SubnetFinding &f : findings)
        out << subnetName(f.subnet);
    return out;
}

struct Seen {
    QList<ScanResult> sampled, scanned;
    QHash<DiscoveryStage, int> lastTotal;
    QSet<QThread *> threads;

    DiscoveryEvents events()
    {
        DiscoveryEvents e;
        e.onPlanned = [this](DiscoveryStage stage, int total) {
            threads.insert(QThread::currentThread());
            lastTotal[stage] = total;
        };
        e.onResult = [this](DiscoveryStage stage, const ScanResult &r) {
            threads.insert(QThread::currentThread());
            (stage == DiscoveryStage::sampling ? sampled : scanned) << r;
        };
        e.shouldStop = [] { return false; };
        return e;
    }
};

} // namespace

class TestDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void findsTheCleanSubnetsAndScansOnlyTheBest()
    {
        FakeNet net;
        net.cleanDelay = {{"10.0.7", 30}, {"10.0.99", 10}, {"10.0.200", 20}, {"10.0.255", 40}, {"10.0.50", 10}};
        net.firstTestOnly = {"10.0.50"}; // one clean sample of two: ranks below 10.0.99 at the same median
        Seen seen;
        DiscoveryOptions options;
        options.topSubnets = 3;
        const DiscoveryOutcome outcome
            = QCoro::waitFor(discoverOnEngine(subnetsOfBlock("10.0.0.0/16"), testOn(&net), options, seen.events()));

        // Tests on the engine thread, events on this one.
        QCOMPARE(net.threads.size(), 1);
        QVERIFY(!net.threads.contains(QThread::currentThread()));
        QCOMPARE(seen.threads, QSet<QThread *>{QThread::currentThread()});

        QCOMPARE(seen.sampled.size(), 512);
        QCOMPARE(seen.lastTotal.value(DiscoveryStage::sampling), 512);
        QCOMPARE(names(outcome.subnets),
                 (QStringList{"10.0.99.0/24", "10.0.50.0/24", "10.0.200.0/24", "10.0.7.0/24", "10.0.255.0/24"}));
        QCOMPARE(outcome.subnets[1].cleanSamples(), 1);
        QCOMPARE(outcome.subnets[1].sampled, 2);

        // Stage two: every host of the three best, nothing else.
        QSet<QString> scanned;
        for (const ScanResult &r : std::as_const(seen.scanned))
            scanned.insert(r.ip);
        QSet<QString> expected;
        for (const QString subnet : {"10.0.99", "10.0.50", "10.0.200"})
            for (int host = 1; host <= 254; ++host)
                expected.insert(subnet + u'.' + QString::number(host));
        QCOMPARE(seen.scanned.size(), 762);
        QCOMPARE(scanned, expected);
        QCOMPARE(seen.lastTotal.value(DiscoveryStage::scanning), 762);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(outcome.subnets[i].scanned, i < 3);
        QCOMPARE(outcome.subnets[0].scannedClean, 254);
        QCOMPARE(outcome.subnets[1].scannedClean, 0);

        // Listed: the whole scans' clean finds and the clean samples of the
        // /24s left out, fastest first; 10.0.50's sample failed when scanned.
        QCOMPARE(outcome.clean.size(), 254 + 254 + 2 + 2);
        QVERIFY(std::is_sorted(outcome.clean.cbegin(), outcome.clean.cend(),
                               [](const ScanResult &a, const ScanResult &b) { return a.delayMs < b.delayMs; }));
        QVERIFY(outcome.clean.first().ip.startsWith("10.0.99."));
        QVERIFY(outcome.clean.last().ip.startsWith("10.0.255."));
        for (const ScanResult &r : outcome.clean)
            QVERIFY2(!r.ip.startsWith("10.0.50."), qPrintable(r.ip));
        QVERIFY(!outcome.stopped);
    }

    void aSubnetThatOnlyTimesOutIsSampledOnce()
    {
        FakeNet net;
        net.silent = {"10.0.9", "10.0.10"};
        net.cleanDelay = {{"10.0.11", 15}};
        Seen seen;
        DiscoveryOptions options;
        options.perSubnet = 3;
        const DiscoveryOutcome outcome
            = QCoro::waitFor(discover(subnetsOfBlock("10.0.8.0/22"), testOn(&net), options, seen.events()));
        QCOMPARE(net.tests.value("10.0.9"), 1);
        QCOMPARE(net.tests.value("10.0.10"), 1);
        QCOMPARE(net.tests.value("10.0.8"), 3); // failing fast is no reason to stop sampling
        QCOMPARE(seen.sampled.size(), 3 + 1 + 1 + 3);
        QCOMPARE(seen.lastTotal.value(DiscoveryStage::sampling), 8);
        QCOMPARE(names(outcome.subnets), QStringList{"10.0.11.0/24"});
        QCOMPARE(net.tests.value("10.0.11"), 3 + 254);
    }

    // A stop in either stage: nothing starts afterwards, results finishing
    // afterwards are dropped, and what was reported is kept.
    void stopKeepsWhatWasReported_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("reportedBeforeStop");
        QTest::newRow("while sampling") << int(DiscoveryStage::sampling) << 300;
        QTest::newRow("while scanning") << int(DiscoveryStage::scanning) << 100;
    }
    void stopKeepsWhatWasReported()
    {
        QFETCH(int, stage);
        QFETCH(int, reportedBeforeStop);
        FakeNet net;
        net.cleanDelay = {{"10.0.3", 12}, {"10.0.200", 25}};
        Seen seen;
        bool stop = false;
        DiscoveryEvents events = seen.events();
        const auto record = events.onResult;
        events.onResult = [&](DiscoveryStage s, const ScanResult &r) {
            record(s, r);
            const auto &list = s == DiscoveryStage::sampling ? seen.sampled : seen.scanned;
            stop = stop || (int(s) == stage && list.size() == reportedBeforeStop);
        };
        events.shouldStop = [&] { return stop; };
        const DiscoveryOutcome outcome
            = QCoro::waitFor(discover(subnetsOfBlock("10.0.0.0/16"), testOn(&net), {}, events));

        QVERIFY(outcome.stopped);
        const bool inSampling = stage == int(DiscoveryStage::sampling);
        QCOMPARE(seen.sampled.size(), inSampling ? reportedBeforeStop : 512);
        QCOMPARE(seen.scanned.size(), inSampling ? 0 : reportedBeforeStop);
        int started = 0;
        for (int n : std::as_const(net.tests))
            started += n;
        QVERIFY(started - int(seen.sampled.size() + seen.scanned.size()) <= DiscoveryOptions().workers);

        QSet<QString> reportedClean;
        for (const ScanResult &r : seen.sampled + seen.scanned)
            if (r.ok)
                reportedClean.insert(r.ip);
        QSet<QString> listed;
        for (const ScanResult &r : outcome.clean)
            listed.insert(r.ip);
        QCOMPARE(listed, reportedClean);
        QSet<QString> foundSubnets;
        for (const ScanResult &r : std::as_const(seen.sampled))
            if (r.ok)
                foundSubnets.insert(r.ip.section(u'.', 0, 2) + ".0/24");
        const QStringList found = names(outcome.subnets);
        QCOMPARE(QSet<QString>(found.cbegin(), found.cend()), foundSubnets);
    }

    // No second stage: when asked for none, or when no sample was clean.
    void noWholeScan_data()
    {
        QTest::addColumn<int>("topSubnets");
        QTest::addColumn<QString>("cleanSubnet");
        QTest::addColumn<int>("listed");
        QTest::newRow("asked for none") << 0 << "10.0.3" << 2;
        QTest::newRow("nothing clean") << 5 << "" << 0;
    }
    void noWholeScan()
    {
        QFETCH(int, topSubnets);
        QFETCH(QString, cleanSubnet);
        QFETCH(int, listed);
        FakeNet net;
        if (!cleanSubnet.isEmpty())
            net.cleanDelay = {{cleanSubnet, 12}};
        Seen seen;
        DiscoveryOptions options;
        options.topSubnets = topSubnets;
        const DiscoveryOutcome outcome
            = QCoro::waitFor(discover(subnetsOfBlock("10.0.0.0/20"), testOn(&net), options, seen.events()));
        QCOMPARE(seen.sampled.size(), 32);
        QVERIFY(!seen.lastTotal.contains(DiscoveryStage::scanning));
        QCOMPARE(seen.scanned.size(), 0);
        QCOMPARE(outcome.subnets.size(), listed ? 1 : 0);
        QCOMPARE(outcome.clean.size(), listed);
    }
};

QTEST_GUILESS_MAIN(TestDiscovery)
#include "test_discovery.moc"
