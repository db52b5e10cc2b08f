// End to end with the real engine: the controller parses a link to the
// loopback lab, scans its /24, and copies ready-made links.

#include "controller_fixture.h"

#include "engine/vless_parser.h"

#include "real_lab.h"

using namespace mosswick;
using namespace mosswick::testing;
using namespace mosswick::lab;

// One CA and one lab are shared by the slots. The lab answers only on the addresses in m_served.
class TestControllerLab : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    std::unique_ptr<RealLab> m_lab;
    const QStringList m_served = {"127.0.0.9", "127.0.0.77"};

private slots:
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        addTrustedRoots(m_ca.roots());
        RealLabSetup setup;
        for (const QString &ip : m_served)
            setup.addresses << QHostAddress(ip);
        m_lab = std::make_unique<RealLab>(m_ca, setup);
        // If the lab fails to start, the run stops here with the lab's error, before any slot
        // scans.
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));
    }

    void scanThenGenerateAndCopy()
    {
        QTemporaryDir dir;
        FakeClipboard clipboard;
        RealProbeEngine probes;
        AppController c(probes, PrefsStore(dir.filePath("prefs.json")), clipboard);
        QStringList toasts;
        connect(&c, &AppController::toast, [&](const QString &m) { toasts.append(m); });

        c.intake()->subnetField()->setText("127.0.0.");
        c.intake()->parseLink(m_lab->link());
        QVERIFY(c.intake()->parseHintOk());
        QCoro::waitFor(c.session()->toggleScanTask());

        QCOMPARE(c.session()->status(), ScanSession::ScanStatus::Done);
        QCOMPARE(c.session()->scanned(), 254);
        QStringList found;
        for (const ScanResult &r : c.session()->results())
            found.append(r.ip);
        QStringList expectedFound = m_served;
        // Results are ranked by measured delay, which varies between runs, so both lists are
        // sorted before comparing.
        std::sort(found.begin(), found.end());
        std::sort(expectedFound.begin(), expectedFound.end());
        QCOMPARE(found, expectedFound);

        QCoro::waitFor(c.copy()->generateAndCopyTask());
        const VlessConfig config = *parseFirst(m_lab->link()).config;
        QStringList expected;
        for (int i = 0; i < 5; ++i) // five configs over two clean addresses, fastest first
            expected.append(buildConfigLink(config, c.session()->results().at(i % 2).ip));
        QCOMPARE(clipboard.content.value_or(""), expected.join(u'\n'));
        QCOMPARE(toasts.last(), QStringLiteral("5 configs copied"));

        // Re-testing the rows probes the same addresses through the real tunnel.
        QCoro::waitFor(c.builder()->testTheseTask());
        // After the re-test every row shows a Latency chip, meaning each row got a delay through
        // the tunnel.
        for (const ConfigRow &row : c.builder()->rows())
            QCOMPARE(c.builder()->chipForRow(row).kind, ChipKind::Latency);
    }
};

QTEST_GUILESS_MAIN(TestControllerLab)
#include "test_controller_lab.moc"
