// A clean answer under 1 ms from beyond loopback cannot have crossed a real
// path: the rule, and the mark the terminal's lines and JSON carry.

#include "result_output.h"

#include "engine/route_check.h"

#include <QTest>

using namespace mosswick;
using namespace mosswick::cli;

class TestImplausibleAnswers : public QObject
{
    Q_OBJECT

private slots:
    void rule_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("suspect");
        QTest::newRow("remote, under 1 ms") << "198.51.100.7" << 0 << true;
        QTest::newRow("remote, 1 ms") << "198.51.100.7" << 1 << false;
        QTest::newRow("private range, under 1 ms") << "10.0.0.1" << 0 << true;
        QTest::newRow("the lab, under 1 ms") << "127.0.0.9" << 0 << false;
        QTest::newRow("loopback's far end") << "127.255.255.254" << 0 << false;
        QTest::newRow("no address") << "198.51.100" << 0 << false;
    }

    void rule()
    {
        QFETCH(QString, ip);
        QFETCH(int, delayMs);
        QFETCH(bool, suspect);
        QCOMPARE(implausiblyFast(ip, delayMs), suspect);
    }

    void terminalMarksTheSuspect()
    {
        const RankedAddress fast{QStringLiteral("198.51.100.7"), 0, {}};
        const RankedAddress real{QStringLiteral("198.51.100.8"), 38, {}};
        QCOMPARE(textLine(fast, false),
                 QStringLiteral("198.51.100.7 0ms suspect: under 1 ms, likely a proxy or VPN on this machine answering for it"));
        QCOMPARE(textLine(real, false), QStringLiteral("198.51.100.8 38ms"));
        QVERIFY(jsonLine(fast, false).contains(QStringLiteral("\"suspect\":true,\"suspect_reason\":\"under 1 ms: likely a proxy or VPN")));
        QVERIFY(!jsonLine(real, false).contains(QStringLiteral("suspect")));
    }
};

QTEST_GUILESS_MAIN(TestImplausibleAnswers)
#include "test_implausible_answers.moc"
