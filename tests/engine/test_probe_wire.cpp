#include "engine/probe_wire.h"

#include <QTest>

using namespace mosswick;

class TestProbeWire : public QObject
{
    Q_OBJECT

private slots:
    void uuidForms_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<bool>("valid");
        QTest::newRow("dashed") << "01234567-89ab-cdef-0123-456789ABCDEF" << true;
        QTest::newRow("braces") << "{01234567-89ab-cdef-0123-456789abcdef}" << true;
        QTest::newRow("urn prefix") << "urn:uuid:01234567-89ab-cdef-0123-456789abcdef" << true;
        QTest::newRow("no dashes") << "0123456789abcdef0123456789abcdef" << true;
        QTest::newRow("brace runs") << "{{0123456789abcdef0123456789abcdef}}" << true;
        QTest::newRow("31 digits") << "01234567-89ab-cdef-0123-456789abcde" << false;
        QTest::newRow("33 digits") << "0123456789abcdef0123456789abcdef0" << false;
        QTest::newRow("not hex") << "0123456789abcdef0123456789abcdeg" << false;
        QTest::newRow("inner brace") << "01234567{89abcdef0123456789abcdef}" << false;
        QTest::newRow("empty") << "" << false;
    }
    void uuidForms()
    {
        QFETCH(QString, uuid);
        QFETCH(bool, valid);
        const auto bytes = uuidBytes(uuid);
        QCOMPARE(bytes.has_value(), valid);
        if (valid)
            QCOMPARE(*bytes, QByteArray::fromHex("0123456789abcdef0123456789abcdef"));
    }

    void upgradeRequestLines_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("requestLine");
        QTest::newRow("bare path gets a slash") << "ws" << QByteArray("GET /ws HTTP/1.1\r\n");
        QTest::newRow("query kept, not encoded") << "/a b?ed=2048" << QByteArray("GET /a b?ed=2048 HTTP/1.1\r\n");
        QTest::newRow("empty path") << "" << QByteArray("GET / HTTP/1.1\r\n");
    }
    void upgradeRequestLines()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, requestLine);
        QCOMPARE(upgradeRequest(QStringLiteral("cdn.example"), path),
                 requestLine + "Host: cdn.example\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                               "User-Agent: Mozilla/5.0 (Android; Brackenfold)\r\n\r\n");
    }

    void upgradeAcceptance_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("101") << QByteArray("HTTP/1.1 101 Switching Protocols\r\n\r\n") << true;
        QTest::newRow("101 anywhere in line one") << QByteArray("HTTP/1.0 200 x1012\r\n\r\n") << true;
        QTest::newRow("101 only on line two") << QByteArray("HTTP/1.1 403 Forbidden\r\nX: 101\r\n\r\n") << false;
        QTest::newRow("bare CR splits lines") << QByteArray("HTTP/1.1 400\r101\r\n\r\n") << false;
        QTest::newRow("malformed UTF-8 tolerated") << QByteArray("\xff\xfe 101\r\n") << true;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void upgradeAcceptance()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QCOMPARE(upgradeAccepted(reply), accepted);
    }

    void frameLengthForms_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("empty") << 0 << QByteArray::fromHex("8280");
        QTest::newRow("125: 7-bit") << 125 << QByteArray::fromHex("82fd");
        QTest::newRow("126: 16-bit") << 126 << QByteArray::fromHex("82fe007e");
        QTest::newRow("300: 16-bit") << 300 << QByteArray::fromHex("82fe012c");
    }
    void frameLengthForms()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, header);
        const QByteArray payload(length, 'x');
        const QByteArray frame = webSocketFrame(payload);
        QCOMPARE(frame.left(header.size()), header);
        QCOMPARE(frame.size(), header.size() + 4 + length);
        const QByteArray key = frame.mid(header.size(), 4);
        for (int i = 0; i < length; ++i)
            QCOMPARE(char(frame[header.size() + 4 + i] ^ key[i % 4]), 'x');
    }

    void payloadIsHeaderThenRequest()
    {
        const QByteArray id = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        const QByteArray host(kConnectivityCheckHost);
        const QByteArray payload = vlessPayload(id);
        QCOMPARE(payload.size(), 100 + 2 * host.size());
        QCOMPARE(payload.left(23), QByteArray(1, 0) + id + QByteArray::fromHex("0001005002") + char(host.size()));
        QCOMPARE(payload.mid(23), host + "GET /generate_204 HTTP/1.1\r\nHost: " + host
                                      + "\r\nUser-Agent: v2rayN\r\nConnection: close\r\n\r\n");
    }

    void tunnelSuccessText_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("success");
        QTest::newRow("status line in a frame")
            << QByteArray::fromHex("821d0000") + "HTTP/1.1 204 No Content\r\n\r\n" << true;
        QTest::newRow("reason only") << QByteArray("HTTP/1.0 204 No Content") << true;
        QTest::newRow("200") << QByteArray("HTTP/1.1 200 OK\r\n\r\n") << false;
        QTest::newRow("204 elsewhere") << QByteArray("HTTP/1.1 200 OK\r\nX: 204\r\n\r\n") << false;
    }
    void tunnelSuccessText()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, success);
        QCOMPARE(tunnelReplySucceeded(reply), success);
    }
};

QTEST_GUILESS_MAIN(TestProbeWire)
#include "test_probe_wire.moc"
