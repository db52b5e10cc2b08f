#include "engine/probe_wire.h"
#include "engine/server_name.h"
#include "engine/tunnel_stream.h"

#include <QTest>

using namespace mosswick;

Q_DECLARE_METATYPE(mosswick::TunnelStream::State)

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
        QTest::newRow("101 without a reason") << QByteArray("HTTP/1.1 101\r\nUpgrade: websocket\r\n\r\n") << true;
        QTest::newRow("101 in the reason") << QByteArray("HTTP/1.1 403 Forbidden (ref 1011)\r\n\r\n") << false;
        QTest::newRow("1010 code") << QByteArray("HTTP/1.1 1010 x\r\n\r\n") << false;
        QTest::newRow("101 only on line two") << QByteArray("HTTP/1.1 403 Forbidden\r\nX: 101\r\n\r\n") << false;
        QTest::newRow("header never ends") << QByteArray("HTTP/1.1 101 Switching Protocols\r\nX-Filler: aaaa")
                                           << false;
        QTest::newRow("HTTP/1.0") << QByteArray("HTTP/1.0 101 Switching Protocols\r\n\r\n") << false;
        QTest::newRow("bare CR splits lines") << QByteArray("HTTP/1.1 400\r101\r\n\r\n") << false;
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

    void status204_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("verdict"); // -1 undecided, 0 refused, 1 passed
        QTest::newRow("204") << QByteArray("HTTP/1.1 204 No Content\r\n") << 1;
        QTest::newRow("HTTP/1.0 204") << QByteArray("HTTP/1.0 204 No Content") << 1;
        QTest::newRow("204 without a reason") << QByteArray("HTTP/1.1 204\r\n") << 1;
        QTest::newRow("status line not yet whole") << QByteArray("HTTP/1.1 20") << -1;
        QTest::newRow("nothing yet") << QByteArray() << -1;
        QTest::newRow("200") << QByteArray("HTTP/1.1 200 OK\r\n\r\n") << 0;
        QTest::newRow("200 known early") << QByteArray("HTTP/1.1 20") + "0" << 0;
        QTest::newRow("2040") << QByteArray("HTTP/1.1 2040 x") << 0;
        QTest::newRow("204 later in the reply") << QByteArray("HTTP/1.1 200 OK\r\nX: 204 No Content\r\n") << 0;
        QTest::newRow("text before the status") << QByteArray("xHTTP/1.1 204 No Content") << 0;
        QTest::newRow("reason alone") << QByteArray("204 No Content\r\n") << 0;
    }
    void status204()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, verdict);
        const std::optional<bool> got = startsWithStatus204(head);
        QCOMPARE(got ? int(*got) : -1, verdict);
    }

    // Server frames are fed in pieces of every size: the tunnelled bytes and
    // the stream's state must not depend on where the pieces break.
    void tunnelStream_data()
    {
        QTest::addColumn<QByteArray>("frames");
        QTest::addColumn<QByteArray>("tunnelled");
        QTest::addColumn<TunnelStream::State>("state");
        const auto frame = [](quint8 first, const QByteArray &payload) {
            QByteArray f(1, char(first));
            if (payload.size() < 126)
                f += char(payload.size());
            else if (payload.size() < 65536)
                f += char(126) + QByteArray::fromHex(QByteArray::number(quint16(payload.size()), 16).rightJustified(4, '0'));
            else
                f += char(127) + QByteArray::fromHex(QByteArray::number(payload.size(), 16).rightJustified(16, '0'));
            return f + payload;
        };
        const QByteArray vless("\x00\x00", 2);
        const QByteArray ok = "HTTP/1.1 204 No Content\r\n\r\n";
        using S = TunnelStream::State;
        QTest::newRow("one binary frame") << frame(0x82, vless + ok) << ok << S::open;
        QTest::newRow("split over two frames") << frame(0x82, vless + "HTTP/1.1 2") + frame(0x82, "04 No Content")
                                               << QByteArray("HTTP/1.1 204 No Content") << S::open;
        QTest::newRow("fragments and a ping between")
            << frame(0x02, vless + "HTTP/1.1 2") + frame(0x89, "hi") + frame(0x80, "04 No Content")
            << QByteArray("HTTP/1.1 204 No Content") << S::open;
        QTest::newRow("add-ons skipped") << frame(0x82, QByteArray::fromHex("0003aabbcc") + ok) << ok << S::open;
        QTest::newRow("VLESS header alone first") << frame(0x82, vless) + frame(0x82, ok) << ok << S::open;
        QTest::newRow("16-bit length") << frame(0x82, vless + QByteArray(300, 'x')) << QByteArray(300, 'x') << S::open;
        QTest::newRow("64-bit length") << frame(0x82, vless + QByteArray(70000, 'x')) << QByteArray(70000, 'x')
                                       << S::open;
        QTest::newRow("close frame") << frame(0x88, "") + frame(0x82, vless + ok) << QByteArray() << S::closed;
        QTest::newRow("raw HTTP, no frame") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << QByteArray()
                                            << S::broken;
        QTest::newRow("masked frame") << QByteArray::fromHex("82820102030401") << QByteArray() << S::broken;
        QTest::newRow("VLESS version 1") << frame(0x82, QByteArray("\x01\x00", 2) + ok) << QByteArray() << S::broken;
        QTest::newRow("continuation without a start") << frame(0x80, vless + ok) << QByteArray() << S::broken;
        QTest::newRow("unknown opcode") << frame(0x83, vless + ok) << QByteArray() << S::broken;
    }
    void tunnelStream()
    {
        QFETCH(QByteArray, frames);
        QFETCH(QByteArray, tunnelled);
        QFETCH(TunnelStream::State, state);
        for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(1024), frames.size()}) {
            TunnelStream stream;
            QByteArray got;
            for (qsizetype at = 0; at < frames.size(); at += piece)
                stream.feed(QByteArrayView(frames).sliced(at, std::min(piece, frames.size() - at)), got);
            QCOMPARE(got, tunnelled);
            QCOMPARE(stream.state(), state);
        }
    }

    void serverNamesOnWire_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("onWire"); // empty: refused
        QTest::newRow("host name") << "cdn.Example.com" << "cdn.Example.com";
        QTest::newRow("internationalised") << QString::fromUtf16(u"b\u00fccher.example") << "xn--bcher-kva.example";
        QTest::newRow("IPv6 literal") << "2001:db8::1" << "2001:db8::1";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("NUL") << QString(QChar(0)) << "";
        QTest::newRow("NUL inside") << QStringLiteral("a.example") + QChar(0) + "b" << "";
        QTest::newRow("slash") << "a.example/x" << "";
        QTest::newRow("leading hyphen") << "-a.example" << "";
        QTest::newRow("over 253") << QString(50, 'a') + "." + QString(50, 'b') + "." + QString(50, 'c') + "."
                                         + QString(50, 'd') + "." + QString(50, 'e') + ".ex" << "";
    }
    void serverNamesOnWire()
    {
        QFETCH(QString, name);
        QFETCH(QString, onWire);
        QCOMPARE(serverNameOnWire(name).value_or(QString()), onWire);
    }
};

QTEST_GUILESS_MAIN(TestProbeWire)
#include "test_probe_wire.moc"
