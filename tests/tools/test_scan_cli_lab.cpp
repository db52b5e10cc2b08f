// mosswick-scan probe/scan against the loopback lab: nginx + v2ray on the clean
// addresses, hostile fake edges beside them on the same port.

#include "cli_run.h"

#include "fake_edge.h"
#include "real_lab.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

using namespace mosswick;
using namespace mosswick::lab;

namespace {

using Run = testing::CliRun;
using testing::runCli;

QStringList lines(const QString &text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestScanCliLab : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    std::unique_ptr<FakeEdge> m_hostile;
    std::unique_ptr<RealLab> m_lab;
    const QStringList m_clean = {"127.0.0.3", "127.0.0.9"};

    QStringList withCa(QStringList args) const { return args << "--ca" << m_ca.rootPath(); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        RealLabSetup setup;
        m_hostile = std::make_unique<FakeEdge>(m_ca, setup.domain);
        QVERIFY(m_hostile->serve(QHostAddress("127.0.0.4"), EdgeBehaviour::forbidden));
        QVERIFY(m_hostile->serve(QHostAddress("127.0.0.5"), EdgeBehaviour::okThroughTunnel));
        QVERIFY(m_hostile->serve(QHostAddress("127.0.0.6"), EdgeBehaviour::selfSigned));
        QVERIFY(m_hostile->serve(QHostAddress("127.0.0.8"), EdgeBehaviour::late204));
        setup.port = m_hostile->port();
        for (const QString &ip : m_clean)
            setup.addresses << QHostAddress(ip);
        m_lab = std::make_unique<RealLab>(m_ca, setup);
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));
    }

    void scanPrintsTheRankedCleanAddresses()
    {
        const Run r = runCli(withCa({"scan", m_lab->link(), "127.0.0"}));
        QCOMPARE(r.code, 0);
        QVERIFY(r.err.contains("probed 254/254, clean 2"));
        static const QRegularExpression line(QStringLiteral("^(\\S+) (\\d+)ms$"));
        QStringList found;
        int previous = -1;
        for (const QString &l : lines(r.out)) {
            const auto m = line.match(l);
            QVERIFY2(m.hasMatch(), qPrintable(l));
            found << m.captured(1);
            QVERIFY(m.captured(2).toInt() >= previous);
            previous = m.captured(2).toInt();
        }
        found.sort();
        QCOMPARE(found, m_clean);
    }

    void scanJsonIsOneObjectPerLine()
    {
        const Run r = runCli(withCa({"scan", m_lab->link(), "127.0.0.", "--json"}));
        QCOMPARE(r.code, 0);
        QStringList found;
        for (const QString &l : lines(r.out)) {
            QVERIFY2(l.startsWith("{\"ip\":\""), qPrintable(l));
            const QJsonObject o = QJsonDocument::fromJson(l.toUtf8()).object();
            QCOMPARE(o.keys(), (QStringList{"delayMs", "ip"}));
            QVERIFY(o.value("delayMs").isDouble());
            found << o.value("ip").toString();
        }
        found.sort();
        QCOMPARE(found, m_clean);
    }

    void probeOneAddress_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("pattern");
        // Patterns without raw strings: moc's preprocessor trips over them.
        QTest::newRow("clean") << "127.0.0.3" << false << "^127\\.0\\.0\\.3 ok \\d+ms\n$";
        QTest::newRow("clean as json") << "127.0.0.9" << true
                                       << "^\\{\"ip\":\"127\\.0\\.0\\.9\",\"ok\":true,\"delayMs\":\\d+\\}\n$";
        QTest::newRow("403") << "127.0.0.4" << false << "^127\\.0\\.0\\.4 fail\n$";
        QTest::newRow("self-signed as json")
            << "127.0.0.6" << true << "^\\{\"ip\":\"127\\.0\\.0\\.6\",\"ok\":false,\"delayMs\":0\\}\n$";
        QTest::newRow("nothing listens") << "127.0.0.77" << false << "^127\\.0\\.0\\.77 fail\n$";
    }
    void probeOneAddress()
    {
        QFETCH(QString, ip);
        QFETCH(bool, json);
        QFETCH(QString, pattern);
        QStringList args = withCa({"probe", m_lab->link(), ip});
        if (json)
            args << "--json";
        const Run r = runCli(args);
        QCOMPARE(r.code, 0);
        QVERIFY2(QRegularExpression(pattern).match(r.out).hasMatch(), qPrintable(r.out));
    }

    void ctrlCStopsAndPrintsWhatWasFound()
    {
        QProcess scan;
        QByteArray err;
        connect(&scan, &QProcess::readyReadStandardError, this, [&] { err += scan.readAllStandardError(); });
        scan.start(QStringLiteral(MOSSWICK_SCAN_BINARY), withCa({"scan", m_lab->link(), "127.0.0"}));
        QVERIFY(scan.waitForStarted());
        // The stalling edges (.5, .8) keep the scan busy for 2.4 s.
        QTRY_VERIFY_WITH_TIMEOUT(err.contains("probed "), 5000);
        ::kill(pid_t(scan.processId()), SIGINT);
        QTRY_VERIFY_WITH_TIMEOUT(scan.state() == QProcess::NotRunning, 2000);
        QCOMPARE(scan.exitStatus(), QProcess::NormalExit);
        QCOMPARE(scan.exitCode(), 130);
        QVERIFY2(err.contains("interrupted"), err.constData());
        for (const QString &l : lines(QString::fromUtf8(scan.readAllStandardOutput())))
            QVERIFY2(m_clean.contains(l.section(u' ', 0, 0)), qPrintable(l));
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString link = QStringLiteral("vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@edge.lab.test:443?path=%2Fws");
        QTest::newRow("probe without ip") << QStringList{"probe", link} << "expected TEXT and IP";
        QTest::newRow("probe bad ip") << QStringList{"probe", link, "127.0.0.256"} << "not a valid IP";
        QTest::newRow("probe no link") << QStringList{"probe", "hello", "127.0.0.1"} << "no valid vless:// link";
        QTest::newRow("scan bad subnet") << QStringList{"scan", link, "127.0.0.1"} << "not a valid SUBNET";
        QTest::newRow("scan unknown option") << QStringList{"scan", link, "127.0.0", "--fast"} << "unknown option";
        QTest::newRow("--ca without file") << QStringList{"scan", link, "127.0.0", "--ca"} << "--ca needs a FILE";
        QTest::newRow("--ca not PEM") << QStringList{"probe", link, "127.0.0.1", "--ca", "/dev/null"}
                                      << "no PEM certificate";
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = runCli(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestScanCliLab)
#include "test_scan_cli_lab.moc"
