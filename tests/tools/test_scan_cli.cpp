#include "cli_run.h"

#include <QTest>

using namespace mosswick;
using Run = testing::CliRun;
using testing::runCli;

class TestScanCli : public QObject
{
    Q_OBJECT

private slots:
    void parsePrintsOneObjectPerLink()
    {
        const Run r = runCli({"parse", "junk vless://U@h.example:8443?type=ws&security=tls&path=%2Fws%3Fed%3D2048"
                                       "&host=cdn.example#My%20Server vless://bad\nvless://V@x.example"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral(
                            R"({"uuid":"U","port":8443,"domain":"cdn.example","path":"/ws?ed=2048","security":"tls","type":"ws","name":"My Server"})"
                            "\n"
                            R"({"uuid":"V","port":443,"domain":"x.example","path":"/","security":"tls","type":"ws","name":"Clean Quorvel"})"
                            "\n"));
        QVERIFY(r.err.contains("candidates: 3"));
    }

    void linkRewritesTheFirstValidLink()
    {
        const Run r = runCli({"link", "vless://broken\nvless://U@h.example?path=ws&sni=cdn.example#n", "1.1.1.1", "2.2.2.2"});
        QCOMPARE(r.code, 0);
        const QString tail = QStringLiteral(":443?encryption=none&security=tls&sni=cdn.example&fp=chrome"
                                            "&alpn=http%2F1.1&type=ws&host=cdn.example&path=%2Fws#n\n");
        QCOMPARE(r.out, "vless://U@1.1.1.1" + tail + "vless://U@2.2.2.2" + tail);
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no arguments") << QStringList{} << "Usage:";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << "unknown command";
        QTest::newRow("parse without link") << QStringList{"parse", "hello"} << "no valid vless:// link";
        QTest::newRow("parse extra argument") << QStringList{"parse", "a", "b"} << "exactly one TEXT";
        QTest::newRow("link without link") << QStringList{"link", "hello", "1.1.1.1"} << "no valid vless:// link";
        QTest::newRow("link without ip") << QStringList{"link", "vless://U@h"} << "at least one IP";
    }
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = runCli(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    void helpExplainsCommands()
    {
        const Run r = runCli({"--help"});
        QCOMPARE(r.code, 0);
        for (const char *word : {"parse TEXT", "link TEXT IP", "probe", "scan"})
            QVERIFY(r.out.contains(QLatin1String(word)));
    }
};

QTEST_GUILESS_MAIN(TestScanCli)
#include "test_scan_cli.moc"
