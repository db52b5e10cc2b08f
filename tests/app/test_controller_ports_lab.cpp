// The window's scan with the ports setting, end to end with the real engine:
// the server behind two ports, each filtered on some addresses of a /24.
// Every address is found on the port where it is clean, rows name the other
// port, links go through it, and the setting reads like --ports.

#include "controller_fixture.h"

#include "two_port_edges.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

using namespace mosswick;
using namespace mosswick::testing;
using namespace mosswick::lab;

namespace {

QString edgeLink(const FakeEdge &edge)
{
    const RealLabSetup s;
    return "vless://" + s.uuid + "@" + s.domain + ":" + QString::number(edge.port())
           + "?type=ws&security=tls&path=" + QString::fromUtf8(QUrl::toPercentEncoding(s.path)) + "#lab";
}

} // namespace

class TestControllerPortsLab : public QObject
{
    Q_OBJECT

    LabCa m_ca;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        addTrustedRoots(m_ca.roots());
    }

    void scanFindsEachAddressOnItsCleanPort()
    {
        TwoPortEdges edges(m_ca, QStringLiteral("127.0.8"));
        QVERIFY(edges.ok);
        const FakeEdge &first = edges.first;
        const int a = edges.first.port();
        const int b = edges.second.port();

        QTemporaryDir dir;
        const QString prefsPath = dir.filePath("prefs.json");
        FakeClipboard clipboard;
        RealProbeEngine probes;
        AppController c(probes, PrefsStore(prefsPath), clipboard);
        c.intake()->subnetField()->setText("127.0.8.");
        c.intake()->parseLink(edgeLink(first));
        QVERIFY(c.intake()->parseHintOk());
        QCOMPARE(c.ports()->placeholder(), QString::number(a));
        c.ports()->setText(QStringLiteral("%1,%2").arg(a).arg(b));
        QVERIFY(c.ports()->acceptable());
        QCoro::waitFor(c.session()->toggleScanTask());

        QCOMPARE(c.session()->status(), ScanSession::ScanStatus::Done);
        // The ring counts every host on each port.
        QCOMPARE(c.session()->scanned(), 2 * 254);
        QCOMPARE(c.session()->hostCount(), 2 * 254);
        // Rows on the link's own port name none; the other port is shown.
        QStringList shown;
        for (int row = 0; row < c.session()->resultsModel()->count(); ++row)
            shown << c.session()->resultsModel()->ipAt(row);
        shown.sort();
        QStringList expected{"127.0.8.1", "127.0.8.2", QStringLiteral("127.0.8.2:%1").arg(b),
                             QStringLiteral("127.0.8.3:%1").arg(b)};
        expected.sort();
        QCOMPARE(shown, expected);

        // Built links go through the port each address was clean on: .1 only
        // on the first, .3 only on the second.
        QCoro::waitFor(c.copy()->generateAndCopyTask());
        const QStringList links = clipboard.content.value_or(QString()).split(u'\n');
        QCOMPARE(links.size(), 5);
        QSet<QString> seen;
        const QRegularExpression where("@(127\\.0\\.8\\.\\d+):(\\d+)\\?");
        for (const QString &link : links) {
            const auto m = where.match(link);
            QVERIFY2(m.hasMatch(), qPrintable(link));
            const QString ip = m.captured(1);
            const int port = m.captured(2).toInt();
            seen << ip;
            if (ip == u"127.0.8.1")
                QCOMPARE(port, a);
            else if (ip == u"127.0.8.3")
                QCOMPARE(port, b);
            else
                QVERIFY(port == a || port == b);
        }
        QVERIFY(seen.contains("127.0.8.1") && seen.contains("127.0.8.3"));

        // Remembered: the next window starts with the same ports.
        AppController again(probes, PrefsStore(prefsPath), clipboard);
        QCOMPARE(again.ports()->ports(), (QList<int>{a, b}));
    }

    // The setting reads as --ports does, says why not, and holds a scan back
    // while it does not read; a bad text is never saved.
    void settingReadsLikeTheCommandLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("ports");
        QTest::addColumn<QString>("error"); // part of it
        QTest::newRow("empty: the link's") << "" << QList<int>{} << "";
        QTest::newRow("list") << " 443,2053,8443 " << QList<int>{443, 2053, 8443} << "";
        QTest::newRow("zero") << "443,0" << QList<int>{} << "“0” is not a port";
        QTest::newRow("too high") << "65536" << QList<int>{} << "“65536” is not a port";
        QTest::newRow("gap") << "443,,2053" << QList<int>{} << "“” is not a port";
        QTest::newRow("spaces inside") << "443, 2053" << QList<int>{} << "“ 2053” is not a port";
        QTest::newRow("twice") << "443,2053,443" << QList<int>{} << "443 is named twice";
        QTest::newRow("too many") << "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17" << QList<int>{}
                                  << "at most 16, not 17";
    }
    void settingReadsLikeTheCommandLine()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, ports);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString prefsPath = dir.filePath("prefs.json");
        FakeClipboard clipboard;
        ScriptedProbeEngine probes;
        ScriptedScan scan;
        AppController c(probes, PrefsStore(prefsPath), clipboard, scan.fn());
        QStringList toasts;
        connect(&c, &AppController::toast, [&](const QString &m) { toasts.append(m); });
        c.ports()->setText("2053");
        c.ports()->setText(text);
        QCOMPARE(c.ports()->ports(), ports);
        QVERIFY2(c.ports()->error().contains(error), qPrintable(c.ports()->error()));
        QCOMPARE(c.ports()->acceptable(), error.isEmpty());
        // Only a list that reads replaces the saved one.
        const QList<int> saved = error.isEmpty() ? ports : QList<int>{2053};
        QCOMPARE(AppController(probes, PrefsStore(prefsPath), clipboard, scan.fn()).ports()->ports(), saved);

        if (error.isEmpty())
            return;
        c.intake()->parseLink(QStringLiteral("vless://5f1c2a3e-8b7d-4c6e-9a0f-1e2d3c4b5a69@edge.lab.test:443"
                                             "?type=ws&security=tls&path=%2F#x"));
        QCoro::waitFor(c.session()->toggleScanTask());
        QVERIFY(c.session()->idle());
        QCOMPARE(toasts.value(toasts.size() - 1), c.ports()->error());
    }
};

QTEST_GUILESS_MAIN(TestControllerPortsLab)
#include "test_controller_ports_lab.moc"
