// The whole chain against real peers: nginx (TLS, SNI routing, WebSocket
// proxy) in front of v2ray (VLESS over WebSocket) and a local 204 responder.

#include "engine/vless_parser.h"
#include "engine/vless_scanner.h"

#include "real_lab.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace mosswick;
using namespace mosswick::lab;

class TestRealLab : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    std::unique_ptr<RealLab> m_lab;
    const QStringList m_served = {"127.0.0.7", "127.0.0.42", "127.0.0.200"};

    QList<ScanResult> scan(const QString &uuid, const QString &path)
    {
        const RealLabSetup &s = m_lab->setup();
        return QCoro::waitFor(scanSubnet(QStringLiteral("127.0.0."), ProbeTarget{s.domain, uuid, path, m_lab->port()},
                                         std::make_shared<ScanAbort>(), ScanOptions{}, ScanEvents{}));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        addTrustedRoots(m_ca.roots());
        RealLabSetup setup;
        for (const QString &ip : m_served)
            setup.addresses << QHostAddress(ip);
        m_lab = std::make_unique<RealLab>(m_ca, setup);
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));
    }

    void scanFindsExactlyTheServedAddresses()
    {
        const QList<ScanResult> ranked = scan(m_lab->setup().uuid, m_lab->setup().path);
        QStringList found;
        for (const ScanResult &r : ranked) {
            QVERIFY(r.ok);
            found << r.ip;
        }
        for (qsizetype i = 1; i < ranked.size(); ++i)
            QVERIFY(ranked[i - 1].delayMs <= ranked[i].delayMs);
        found.sort();
        QStringList served = m_served;
        served.sort();
        QCOMPARE(found, served);
        // Each clean address took three real requests through the tunnel.
        QCOMPARE(m_lab->responder().requests(), 3 * int(m_served.size()));
        QVERIFY(m_lab->responder().lastRequest().startsWith("GET /generate_204 HTTP/1.1\r\n"));
    }

    void linkFromTheLabProbesClean()
    {
        const auto config = parseFirst(m_lab->link()).config;
        QVERIFY(config);
        const ScanResult r = QCoro::waitFor(
            testIpRealDelay(m_served.first(), ProbeTarget::of(*config)));
        QVERIFY(r.ok);
    }

    void wrongServerFindsNone_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("path");
        QTest::newRow("wrong uuid") << "11111111-2222-3333-4444-555555555555" << m_lab->setup().path;
        QTest::newRow("wrong path") << m_lab->setup().uuid << "/elsewhere";
    }
    void wrongServerFindsNone()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, path);
        QCOMPARE(scan(uuid, path), QList<ScanResult>{});
    }
};

QTEST_GUILESS_MAIN(TestRealLab)
#include "test_real_lab.moc"
