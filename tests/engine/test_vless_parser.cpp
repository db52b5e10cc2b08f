#include "engine/vless_parser.h"

#include <QTest>

using namespace mosswick;

namespace {

VlessConfig cfg(QString uuid, int port, QString domain, QString path = "/", QString security = "tls",
                QString type = "ws", QString name = "Clean Quorvel")
{
    return {uuid, port, domain, path, security, type, name};
}

} // namespace

Q_DECLARE_METATYPE(mosswick::VlessConfig)

class TestVlessParser : public QObject
{
    Q_OBJECT

private slots:
    void parseOne_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<VlessConfig>("expected");

        QTest::newRow("full link")
            << "vless://U@h.example:8443?type=ws&security=tls&path=%2Fws%3Fed%3D2048&host=cdn.example#My%20Server"
            << true << cfg("U", 8443, "cdn.example", "/ws?ed=2048", "tls", "ws", "My Server");
        QTest::newRow("defaults") << "vless://U@h.example" << true << cfg("U", 443, "h.example");
        QTest::newRow("surrounding white space") << QString::fromUtf16(u"\u00a0 vless://U@h.example \n") << true
                                                 << cfg("U", 443, "h.example");
        QTest::newRow("port letters") << "vless://U@h.example:abc" << true << cfg("U", 443, "h.example");
        QTest::newRow("port empty") << "vless://U@h.example:" << true << cfg("U", 443, "h.example");
        QTest::newRow("port zero kept") << "vless://U@h.example:0" << true << cfg("U", 0, "h.example");
        QTest::newRow("extra colon pieces ignored") << "vless://U@h:8443:9" << true << cfg("U", 8443, "h");
        QTest::newRow("arabic-indic port") << QString::fromUtf16(u"vless://U@h:\u0668\u0664\u0664\u0663") << true << cfg("U", 8443, "h");
        QTest::newRow("uuid up to first at") << "vless://a@b@h?sni=h" << true << cfg("a", 443, "h");
        // No usable server name: the certificate's name check can't be made.
        QTest::newRow("empty host") << "vless://U@:443?type=ws&security=tls" << false << VlessConfig{};
        QTest::newRow("empty host and sni") << "vless://U@:443?sni=" << false << VlessConfig{};
        QTest::newRow("NUL sni") << "vless://U@h.example?sni=%00" << false << VlessConfig{};
        QTest::newRow("name cut by NUL") << "vless://U@h.example?sni=a.example%00.evil" << false << VlessConfig{};
        QTest::newRow("space in sni") << "vless://U@h.example?sni=a%20b" << false << VlessConfig{};
        QTest::newRow("at sign in host") << "vless://a@b@h" << false << VlessConfig{};
        QTest::newRow("empty label") << "vless://U@h..example" << false << VlessConfig{};
        QTest::newRow("trailing dot") << "vless://U@h.example." << false << VlessConfig{};
        QTest::newRow("label over 63") << "vless://U@" + QString(64, 'a') + ".example" << false << VlessConfig{};
        QTest::newRow("address literal") << "vless://U@h.example?sni=192.0.2.1" << true << cfg("U", 443, "192.0.2.1");
        // The name is kept as it goes on the wire: what is tested is written.
        QTest::newRow("internationalised name") << QString::fromUtf16(u"vless://U@b\u00fccher.example") << true
                                                << cfg("U", 443, "xn--bcher-kva.example");
        QTest::newRow("invisible character first") << QString::fromUtf16(u"vless://U@\u200bh.example") << true
                                                   << cfg("U", 443, "h.example");
        QTest::newRow("invisible character in sni") << "vless://U@h.example?sni=%E2%80%8Bcdn.example" << true
                                                    << cfg("U", 443, "cdn.example");
        QTest::newRow("hash before query") << "vless://U@h.example#x?y=1" << false << VlessConfig{};
        QTest::newRow("incomplete escape in name") << "vless://U@h.example?x=1#50%" << false << VlessConfig{};
        QTest::newRow("bad value, unknown key") << "vless://U@h.example?foo=%zz" << false << VlessConfig{};
        QTest::newRow("no at") << "vless://h.example" << false << VlessConfig{};
        QTest::newRow("wrong scheme case") << "VLESS://U@h" << false << VlessConfig{};
        QTest::newRow("sni then host") << "vless://U@h?sni=a&host=b" << true << cfg("U", 443, "a");
        QTest::newRow("host then sni") << "vless://U@h?host=b&sni=a" << true << cfg("U", 443, "a");
        QTest::newRow("first host wins") << "vless://U@h?host=b&host=c" << true << cfg("U", 443, "b");
        QTest::newRow("host equal to authority") << "vless://U@h?host=h&host=c" << true << cfg("U", 443, "c");
        QTest::newRow("empty sni") << "vless://U@h?sni=" << true << cfg("U", 443, "h");
        QTest::newRow("keys in upper case") << "vless://U@h?PATH=/x" << true << cfg("U", 443, "h", "/x");
        QTest::newRow("plus in path") << "vless://U@h?path=a+b" << true << cfg("U", 443, "h", "a b");
        QTest::newRow("skipped params") << "vless://U@h?path&a=b=c&&security=none" << true
                                        << cfg("U", 443, "h", "/", "none");
        QTest::newRow("later key overrides") << "vless://U@h?type=grpc&type=ws2" << true
                                             << cfg("U", 443, "h", "/", "tls", "ws2");
        QTest::newRow("empty name") << "vless://U@h#" << true << cfg("U", 443, "h", "/", "tls", "ws", "");
        QTest::newRow("query and empty name") << "vless://U@h?path=/p#" << true
                                              << cfg("U", 443, "h", "/p", "tls", "ws", "");
    }
    void parseOne()
    {
        QFETCH(QString, link);
        QFETCH(bool, valid);
        QFETCH(VlessConfig, expected);
        const auto parsed = parse(link);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, expected);
    }

    void candidates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("no link") << "hello world" << QStringList{};
        QTest::newRow("run together and lines") << "hello vless://A@x vless://B@y\nvless://C@z\n"
                                                << QStringList{"vless://A@x", "vless://B@y", "vless://C@z"};
        QTest::newRow("empty scheme then link") << "vless://\nvless://A@x" << QStringList{"vless://A@x"};
        QTest::newRow("break and space after scheme") << "vless://\n A@x" << QStringList{"vless://A@x"};
        QTest::newRow("ends at line break") << "vless://A@x trailing\nnext" << QStringList{"vless://A@x trailing"};
        QTest::newRow("crlf list") << "vless://A@x\r\nvless://B@y\r\n" << QStringList{"vless://A@x", "vless://B@y"};
    }
    void candidates()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(splitCandidates(text), expected);
    }

    void parseFirstCountsCandidates()
    {
        const FirstParse none = parseFirst("no links here");
        QVERIFY(!none.config);
        QCOMPARE(none.candidates, 0);

        const FirstParse second = parseFirst("vless://broken vless://U@good.example#ok\nvless://V@x");
        QVERIFY(second.config);
        QCOMPARE(second.config->domain, QStringLiteral("good.example"));
        QCOMPARE(second.candidates, 3);
    }

    void parseAllKeepsOrderAndDuplicates()
    {
        const QList<VlessConfig> all = parseAll("vless://U@a vless://bad\nvless://U@a\nvless://W@b");
        QCOMPARE(all.size(), 3);
        QCOMPARE(all.at(0), all.at(1));
        QCOMPARE(all.at(2).uuid, QStringLiteral("W"));
    }

    void uriEncode_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unreserved and marks") << "Node-1_(a).b~c!*'" << "Node-1_(a).b~c!*'";
        QTest::newRow("reserved") << " /#&=?%+" << "%20%2F%23%26%3D%3F%25%2B";
        QTest::newRow("e acute") << QString::fromUtf16(u"\u00e9") << "%C3%A9";
        QTest::newRow("emoji") << QString::fromUcs4(U"\U0001F600") << "%F0%9F%98%80";
        QTest::newRow("control byte has leading zero") << QString::fromUtf16(u"\x01") << "%01";
    }
    void uriEncode()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(mosswick::uriEncode(input), expected);
    }

    void buildLink_data()
    {
        QTest::addColumn<VlessConfig>("config");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        const QString head = "vless://U@1.2.3.4:443?encryption=none&security=tls&sni=d.example"
                             "&fp=chrome&alpn=http%2F1.1&type=ws&host=d.example&path=";
        QTest::newRow("empty path") << cfg("U", 443, "d.example", "") << "1.2.3.4" << head + "%2F#Clean%20Quorvel";
        QTest::newRow("relative path") << cfg("U", 443, "d.example", "ws") << "1.2.3.4" << head + "%2Fws#Clean%20Quorvel";
        QTest::newRow("path with query") << cfg("U", 443, "d.example", "/ws?ed=2048") << "1.2.3.4"
                                         << head + "%2Fws%3Fed%3D2048#Clean%20Quorvel";
        QTest::newRow("double slash kept") << cfg("U", 443, "d.example", "//x") << "1.2.3.4"
                                           << head + "%2F%2Fx#Clean%20Quorvel";
        QTest::newRow("empty name ends with hash") << cfg("U", 443, "d.example", "/", "tls", "ws", "") << "1.2.3.4"
                                                   << head + "%2F#";
        QTest::newRow("non-latin name") << cfg("U", 443, "d.example", "/", "tls", "ws", QString::fromUtf16(u"\u0645")) << "1.2.3.4"
                                        << head + "%2F#%D9%85";
        // A config from typed fields is written with the name the probe sends.
        QTest::newRow("invisible character first") << cfg("U", 443, QString::fromUtf16(u"\u200bd.example"), "")
                                                   << "1.2.3.4" << head + "%2F#Clean%20Quorvel";
        QTest::newRow("internationalised name")
            << cfg("U", 443, QString::fromUtf16(u"b\u00fccher.example")) << "1.2.3.4"
            << QString(head).replace("d.example", "xn--bcher-kva.example") + "%2F#Clean%20Quorvel";
        QTest::newRow("a name never sent cannot add parameters")
            << cfg("U", 443, "a.example&sni=b.example") << "1.2.3.4"
            << QString(head).replace("d.example", "a.example%26sni%3Db.example") + "%2F#Clean%20Quorvel";
        QTest::newRow("port, case and address unchanged")
            << cfg("U-1", 8443, "CDN.Example", "/p", "reality", "grpc", "n") << "not an ip"
            << "vless://U-1@not an ip:8443?encryption=none&security=reality&sni=CDN.Example"
               "&fp=chrome&alpn=http%2F1.1&type=grpc&host=CDN.Example&path=%2Fp#n";
    }
    void buildLink()
    {
        QFETCH(VlessConfig, config);
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(buildConfigLink(config, address), expected);
    }

    void writtenLinkParsesBack()
    {
        const VlessConfig original = cfg("id", 2053, "cdn.example", "/ws?ed=2048", "tls", "ws", QString::fromUtf16(u"Caf\u00e9 #1 & co"));
        const auto back = parse(buildConfigLink(original, "104.16.0.1"));
        QVERIFY(back);
        QCOMPARE(*back, original);
    }
};

QTEST_APPLESS_MAIN(TestVlessParser)
#include "test_vless_parser.moc"
