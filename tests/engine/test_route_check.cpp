// Which route a scan's addresses would take, asked of a real kernel in a
// network namespace of the test's own (tun device, dummy link, policy rules).
// Only routes are looked up: no packet is sent anywhere.

#include "engine/route_check.h"
#include "engine/route_guard.h"
#include "engine/route_netlink.h"
#include "engine/vless_scanner.h"

#include "route_namespace.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTest>

#include <arpa/inet.h>
#include <linux/if_arp.h>

using namespace mosswick;
using namespace mosswick::testing;

namespace {

const char *const kInside = "MOSSWICK_ROUTE_TEST_INSIDE";

quint32 address(const char *text)
{
    in_addr a{};
    ::inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
}

} // namespace

class TestRouteCheck : public QObject
{
    Q_OBJECT

    // Runs one of this test's functions again inside a namespace set up by `setup`.
    void runInside(const char *function, const QStringList &setup)
    {
        const NamespaceRun run = runInNamespace(setup, QCoreApplication::applicationFilePath(), {function},
                                                {QString::fromLatin1(kInside) + QStringLiteral("=1")});
        if (!run.skipped.isEmpty())
            QSKIP(qPrintable(run.skipped));
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
    }

    bool inside() const { return qEnvironmentVariableIsSet(kInside); }

private slots:
    void initTestCase()
    {
        qputenv("MOSSWICK_LOOPBACK_ONLY", "1"); // before the engine's first connect reads it
    }

    void tunnelLikeInterfaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("hardware");
        QTest::addColumn<bool>("tunnel");
        QTest::newRow("tun") << "tun0" << ARPHRD_NONE << false << true;
        QTest::newRow("wireguard") << "wg0" << ARPHRD_NONE << false << true;
        QTest::newRow("tap, an ethernet of its own") << "tap1" << ARPHRD_ETHER << true << true;
        QTest::newRow("ppp") << "ppp0" << ARPHRD_PPP << false << true;
        QTest::newRow("unnamed tun") << "proton0" << ARPHRD_NONE << false << true;
        QTest::newRow("gre") << "gre1" << ARPHRD_IPGRE << false << true;
        QTest::newRow("ipip") << "ipip0" << ARPHRD_TUNNEL << false << true;
        QTest::newRow("ethernet") << "enp3s0" << ARPHRD_ETHER << true << false;
        QTest::newRow("wifi") << "wlan0" << ARPHRD_ETHER << true << false;
        QTest::newRow("ethernet without an address") << "veth9" << ARPHRD_ETHER << false << true;
        QTest::newRow("loopback") << "lo" << ARPHRD_LOOPBACK << true << false;
    }

    void tunnelLikeInterfaces()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(bool, hardware);
        QFETCH(bool, tunnel);
        QCOMPARE(isTunnelLike(name, type, hardware), tunnel);
    }

    void samplesTakeTheFirstOfEachSubnetSpread()
    {
        const QList<quint32> list{address("10.0.0.1"), address("10.0.0.2"), address("10.0.1.7"), address("10.0.0.9"),
                                  address("10.0.2.1")};
        QCOMPARE(routeSamples(list), (QList<quint32>{address("10.0.0.1"), address("10.0.1.7"), address("10.0.2.1")}));
        QList<quint32> many;
        for (quint32 i = 0; i < 100; ++i)
            many << (address("10.0.0.1") + (i << 8));
        const QList<quint32> spread = routeSamples(many, 10);
        QCOMPARE(spread.size(), 10);
        QCOMPARE(spread.first(), many.first());
        QCOMPARE(spread.last(), many.at(90));
    }

    // The suite's own guard: under test no probe connects beyond loopback,
    // whatever routes the namespace has.
    void probesBeyondLoopbackAreRefusedUnderTest()
    {
        QVERIFY(connectAllowed(htonl(address("127.0.0.9"))));
        QVERIFY(!connectAllowed(htonl(address("198.51.100.7"))));
        const ScanResult r = QCoro::waitFor(testIpRealDelay("198.51.100.7", {"cdn.example", "U", "/", 443}));
        QVERIFY(!r.ok);
        QCOMPARE(r.failure, ProbeFailure::refused);
        QCOMPARE(r.failureDetail, QStringLiteral("not loopback: refused under test"));
    }

    void tunDefaultRouteIsFlagged()
    {
        runInside("insideTunNamespace", tunDefaultRoute());
    }
    void insideTunNamespace()
    {
        if (!inside())
            QSKIP("runs inside the namespace tunDefaultRouteIsFlagged makes");
        const TunnelCheck check = findTunnelRoute({address("198.51.100.7")}, 443);
        QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        QVERIFY(check.tunnel);
        QCOMPARE(check.tunnel->interfaceName, QStringLiteral("tun0"));
        QCOMPARE(check.tunnel->address, QStringLiteral("198.51.100.7"));
        // The lab is answered by this machine whatever the default route says.
        const TunnelCheck lab = findTunnelRoute({address("127.0.0.9"), address("127.0.3.1")}, 443);
        QVERIFY(lab.error.isEmpty());
        QVERIFY(!lab.tunnel);
        // Found behind loopback addresses in a mixed list too.
        QCOMPARE(findTunnelRoute({address("127.0.0.9"), address("203.0.113.5")}, 443).tunnel->address,
                 QStringLiteral("203.0.113.5"));
    }

    // A VPN that takes only TCP to 443 by a policy rule, beside an ordinary
    // link (one end of a veth pair, an ethernet) holding the default route.
    void policyRoutingByPortIsSeen()
    {
        runInside("insidePolicyNamespace",
                  {"ip link add veth0 type veth peer name veth1", "ip link set veth1 up", "ip link set veth0 up",
                   "ip addr add 10.9.0.2/24 dev veth0", "ip route add default via 10.9.0.1 dev veth0",
                   "ip tuntap add dev tun0 mode tun",
                   "ip link set tun0 up", "ip route add default dev tun0 table 100",
                   "ip rule add ipproto tcp dport 443 lookup 100"});
    }
    void insidePolicyNamespace()
    {
        if (!inside())
            QSKIP("runs inside the namespace policyRoutingByPortIsSeen makes");
        const TunnelCheck https = findTunnelRoute({address("198.51.100.7")}, 443);
        QVERIFY2(https.error.isEmpty(), qPrintable(https.error));
        QVERIFY(https.tunnel);
        QCOMPARE(https.tunnel->interfaceName, QStringLiteral("tun0"));
        const TunnelCheck other = findTunnelRoute({address("198.51.100.7")}, 8443);
        QVERIFY2(other.error.isEmpty(), qPrintable(other.error));
        QVERIFY(!other.tunnel);

        RouteTable table;
        QString error;
        const auto route = table.defaultRoute(&error);
        QVERIFY2(route, qPrintable(error));
        QCOMPARE(route->gateway.value_or(0), address("10.9.0.1"));
        const auto link = table.link(route->interfaceIndex, &error);
        QVERIFY(link);
        QCOMPARE(link->name, QStringLiteral("veth0"));
        QCOMPARE(link->type, ARPHRD_ETHER);
    }

    // Only loopback up: nothing has a route, and nothing is a tunnel.
    void noRouteIsNoTunnel()
    {
        runInside("insideBareNamespace", {});
    }
    void insideBareNamespace()
    {
        if (!inside())
            QSKIP("runs inside the namespace noRouteIsNoTunnel makes");
        const TunnelCheck check = findTunnelRoute({address("198.51.100.7"), address("127.0.0.1")}, 443);
        QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        QVERIFY(!check.tunnel);
        RouteTable table;
        QString error;
        QVERIFY(!table.defaultRoute(&error));
        QVERIFY(error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRouteCheck)
#include "test_route_check.moc"
