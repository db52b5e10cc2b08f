// mosswick-scan in a network namespace whose default route leaves through a
// tun device: the commands that probe refuse, naming the interface, unless
// told --through-tunnel; the loopback lab is never refused. The suite's guard
// keeps every connect on loopback, so nothing is ever sent to the tun device.

#include "../engine/route_namespace.h"

#include <QTest>

using namespace mosswick::testing;

namespace {

const QString kLink = QStringLiteral("vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@edge.lab.test:443?path=%2Fws");

} // namespace

class TestTunnelRefusalCli : public QObject
{
    Q_OBJECT

private slots:
    void refusedUnlessThroughTunnel_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("refused");
        QTest::newRow("scan") << QStringList{"scan", kLink, "198.51.100.7"} << 2 << true;
        QTest::newRow("scan of a block") << QStringList{"scan", kLink, "198.51.100.0/23"} << 2 << true;
        QTest::newRow("discover") << QStringList{"discover", kLink, "198.51.100.0/22"} << 2 << true;
        // Goes on to probe: the guard refuses the connect, so nothing is clean.
        QTest::newRow("scan --through-tunnel") << QStringList{"scan", kLink, "198.51.100.7", "--through-tunnel"} << 1
                                               << false;
        QTest::newRow("the lab") << QStringList{"scan", kLink, "127.0.0.9"} << 1 << false;
    }

    void refusedUnlessThroughTunnel()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(bool, refused);
        const NamespaceRun run = runInNamespace(tunDefaultRoute(), QStringLiteral(MOSSWICK_SCAN_BINARY),
                                                args << "--no-history" << "-q", {"QT_QPA_PLATFORM=offscreen"});
        if (!run.skipped.isEmpty())
            QSKIP(qPrintable(run.skipped));
        QVERIFY2(run.code == code, qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        const QString refusal = QStringLiteral("would leave through tun0 (the route of 198.51.100.");
        QCOMPARE(run.err.contains(refusal), refused);
        if (refused)
            QVERIFY2(run.err.contains("--through-tunnel"), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestTunnelRefusalCli)
#include "test_tunnel_refusal_cli.moc"
