// Which address texts the probe will connect to: only the form that names the
// host it shows.

#include "engine/ipv4_text.h"

#include <QTest>

using namespace mosswick;

class TestIpv4Text : public QObject
{
    Q_OBJECT

private slots:
    void plainForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plain");
        QTest::newRow("ordinary") << "69.46.46.1" << true;
        QTest::newRow("all zeros") << "0.0.0.0" << true;
        QTest::newRow("all 255") << "255.255.255.255" << true;
        QTest::newRow("loopback") << "127.0.0.254" << true;
        QTest::newRow("octet 256") << "1.2.3.256" << false;
        QTest::newRow("four-digit octet") << "1.2.3.1234" << false;
        QTest::newRow("three octets") << "127.0.11" << false;
        QTest::newRow("two octets") << "104.16" << false;
        QTest::newRow("one number") << "2130706433" << false;
        QTest::newRow("five octets") << "1.2.3.4.5" << false;
        QTest::newRow("trailing dot") << "1.2.3.4." << false;
        QTest::newRow("empty octet") << "1..3.4" << false;
        QTest::newRow("octal") << "0177.0.0.1" << false;
        QTest::newRow("leading zero") << "69.046.46.1" << false;
        QTest::newRow("zero-padded") << "127.000.000.011" << false;
        QTest::newRow("hex") << "0x7f.0.0.1" << false;
        QTest::newRow("trailing space") << "1.2.3.4 " << false;
        QTest::newRow("leading space") << " 1.2.3.4" << false;
        QTest::newRow("sign") << "+1.2.3.4" << false;
        QTest::newRow("non-ASCII digit") << QString::fromUtf8("1.2.3.\u0664") << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("IPv6") << "::1" << false;
    }
    void plainForm()
    {
        QFETCH(QString, text);
        QFETCH(bool, plain);
        QCOMPARE(isPlainIpv4(text), plain);
    }
};

QTEST_GUILESS_MAIN(TestIpv4Text)
#include "test_ipv4_text.moc"
