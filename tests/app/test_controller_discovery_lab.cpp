// End to end with the real engine: a block larger than a /16 typed into the
// Subnet field is discovered in the loopback lab, and every address of its
// clean /24s is listed, ranked across them.

#include "controller_fixture.h"

#include "discovery_lab.h"

using namespace mosswick;
using namespace mosswick::testing;
using namespace mosswick::lab;

class TestControllerDiscoveryLab : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    const QStringList m_clean = {"127.16.0", "127.16.131", "127.17.255"}; // first, middle and last of the /15
    std::unique_ptr<DiscoveryLab> m_lab;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        addTrustedRoots(m_ca.roots());
        m_lab = std::make_unique<DiscoveryLab>(m_ca, m_clean);
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));
    }

    void blockIsDiscoveredAndItsCleanSubnetsListed()
    {
        QTemporaryDir dir;
        FakeClipboard clipboard;
        RealProbeEngine probes;
        AppController c(probes, PrefsStore(dir.filePath("prefs.json")), clipboard);
        c.intake()->subnetField()->setText(QStringLiteral("127.16.0.0/15"));
        c.intake()->parseLink(m_lab->link());
        QVERIFY(c.intake()->parseHintOk());
        QCoro::waitFor(c.session()->toggleScanTask());

        QCOMPARE(c.session()->status(), ScanSession::ScanStatus::Done);
        QSet<QString> subnets;
        QSet<QString> addresses;
        int previous = 0;
        for (const ScanResult &r : c.session()->results()) {
            subnets.insert(r.ip.section(u'.', 0, 2));
            addresses.insert(r.ip);
            QVERIFY(r.delayMs >= previous); // one ranking across the /24s
            previous = r.delayMs;
        }
        QCOMPARE(subnets, QSet<QString>(m_clean.cbegin(), m_clean.cend()));
        QCOMPARE(addresses.size(), 3 * 254);
        QCOMPARE(c.session()->results().size(), 3 * 254); // each address once
        QCOMPARE(c.session()->scanned(), c.session()->hostCount()); // the ring is full
        QCOMPARE(c.session()->scanned(), 2 * 512 + 3 * 254);
    }
};

QTEST_GUILESS_MAIN(TestControllerDiscoveryLab)
#include "test_controller_discovery_lab.moc"
