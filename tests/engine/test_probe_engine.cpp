// The re-test engine against the fake edge: bounded concurrency, list order,
// one entry per distinct address.

#include "app/probe_engine.h"
#include "engine/vless_scanner.h"

#include "fake_edge.h"
#include "lab_ports.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace mosswick;
using namespace mosswick::lab;
using namespace std::chrono_literals;

namespace {

const QString kDomain = QStringLiteral("edge.lab.test");

QStringList hosts(int first, int last)
{
    QStringList out;
    for (int host = first; host <= last; ++host)
        out << QStringLiteral("127.0.0.%1").arg(host);
    return out;
}

} // namespace

class TestProbeEngine : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    std::unique_ptr<FakeEdge> m_edge; // clean on every 127.0.0.x, answering after a pause
    VlessConfig m_config;
    RealProbeEngine m_engine;

    QHash<QString, ScanResult> testIps(const QStringList &ips, const VlessConfig &config)
    {
        return QCoro::waitFor(m_engine.testIps(ProbeTarget::of(config), ips));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        addTrustedRoots(m_ca.roots());
        m_edge = std::make_unique<FakeEdge>(m_ca, kDomain);
        QVERIFY(m_edge->serve(QHostAddress::AnyIPv4, EdgeBehaviour::clean));
        m_config.uuid = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
        m_config.domain = kDomain;
        m_config.port = m_edge->port();
        m_config.path = QStringLiteral("/ws");
    }

    void atMostEightAtOnce_data()
    {
        QTest::addColumn<QStringList>("ips");
        QTest::addColumn<int>("distinct");
        QTest::addColumn<int>("expectedPeak");
        QTest::newRow("three addresses, three workers") << hosts(1, 3) << 3 << 3;
        QTest::newRow("twenty addresses, eight workers") << hosts(1, 20) << 20 << 8;
        QTest::newRow("a repeated address is probed twice, kept once")
            << hosts(1, 10) + QStringList{"127.0.0.4"} << 10 << 8;
    }
    void atMostEightAtOnce()
    {
        QFETCH(QStringList, ips);
        QFETCH(int, distinct);
        QFETCH(int, expectedPeak);
        const int accepted = m_edge->acceptedConnections();
        m_edge->setAnswerDelay(300ms); // long enough for every worker's probe to overlap, even on a busy machine
        const auto results = testIps(ips, m_config);
        QCOMPARE(results.size(), distinct);
        for (const QString &ip : ips) {
            QVERIFY(results.contains(ip));
            QCOMPARE(results[ip].ip, ip);
            QVERIFY(results[ip].ok);
        }
        // Every listed address, three probes; a list longer than the eight
        // workers is swept first, one bare connect each.
        const qsizetype swept = ips.size() > 8 ? ips.size() : 0;
        QCOMPARE(m_edge->acceptedConnections() - accepted, 3 * ips.size() + swept);
        QCOMPARE(m_edge->maxPendingAnswers(), expectedPeak);
        QCOMPARE(m_edge->pendingAnswers(), 0);
    }
    void init()
    {
        QTRY_COMPARE(m_edge->pendingAnswers(), 0);
        m_edge->setAnswerDelay(0ms);
        m_edge->resetPeak();
    }

    void emptyListProbesNothing()
    {
        const int accepted = m_edge->acceptedConnections();
        QVERIFY(testIps({}, m_config).isEmpty());
        QCOMPARE(m_edge->acceptedConnections(), accepted);
    }

    void emptyPathIsProbedAsSlash()
    {
        VlessConfig config = m_config;
        config.path.clear();
        const auto results = testIps({"127.0.0.9"}, config);
        QVERIFY(results.value("127.0.0.9").ok);
        QVERIFY(m_edge->transcripts().last().startsWith("GET / HTTP/1.1\r\n"));
    }

    void unreachableAddressesAreNotClean()
    {
        VlessConfig config = m_config;
        config.port = freePort(); // nothing listens there
        const auto results = testIps({"127.0.0.1", "127.0.0.2"}, config);
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.value("127.0.0.2"), (ScanResult{"127.0.0.2", false, 0}));
    }
};

QTEST_GUILESS_MAIN(TestProbeEngine)
#include "test_probe_engine.moc"
