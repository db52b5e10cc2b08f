// Which address texts the probe will connect to: only the form that names the
// host it shows.

#include "engine/ipv4_address.h"

#include <QTest>

using namespace mosswick;

class TestIpv4Address : public QObject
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
        const std::optional<Ipv4Address> address = Ipv4Address::parse(text);
        QCOMPARE(address.has_value(), plain);
        if (address)
            QCOMPARE(address->text(), text); // the plain form reads back unchanged
    }

    // Held as a number in network order: sorting and /24 arithmetic follow the
    // address, not its text ("10.0.0.9" before "10.0.0.10").
    void orderAndValue()
    {
        const auto nine = Ipv4Address::parse(u"10.0.0.9");
        const auto ten = Ipv4Address::parse(u"10.0.0.10");
        QVERIFY(nine && ten);
        QVERIFY(*nine < *ten);
        QCOMPARE(ten->value(), 0x0a00000au);
        QCOMPARE(Ipv4Address(0xff000001u).text(), QStringLiteral("255.0.0.1"));
    }

    // The leading octets of a /24 written short, by the same rule.
    void leadingOctets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("value"); // -1: refused
        QTest::newRow("a /24") << "104.16.5" << 3 << qint64(0x681005);
        QTest::newRow("one too many") << "104.16.5.1" << 3 << qint64(-1);
        QTest::newRow("one too few") << "104.16" << 3 << qint64(-1);
        QTest::newRow("leading zero") << "104.016.5" << 3 << qint64(-1);
        QTest::newRow("trailing dot") << "104.16.5." << 3 << qint64(-1);
        QTest::newRow("256") << "104.256.5" << 3 << qint64(-1);
    }
    void leadingOctets()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(qint64, value);
        const std::optional<quint32> got = parsePlainOctets(text, count);
        QCOMPARE(got ? qint64(*got) : qint64(-1), value);
    }
};

QTEST_GUILESS_MAIN(TestIpv4Address)
#include "test_ipv4_address.moc"
