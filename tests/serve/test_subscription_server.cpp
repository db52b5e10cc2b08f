// The subscription server's own HTTP reader and its bounds: hostile requests,
// too many clients, a client that never finishes its request.

#include "serve_lab.h"

#include "serve/request_reader.h"
#include "serve/subscription_server.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using namespace mosswick;
using namespace mosswick::serve;
using namespace std::chrono_literals;

namespace {

// 22 characters in the token alphabet, the same length as the tokens serve makes.
const QByteArray kToken = "AAAAAAAAAAAAAAAAAAAAAw";

// The smallest set of documents the server can serve. updateHours 2 comes back as
// Profile-Update-Interval "2" on every 200 reply.
SubscriptionDocuments documents()
{
    SubscriptionDocuments docs;
    docs.links = "vless://x@192.0.2.1:443#a\n";
    docs.subscription = docs.links.toBase64();
    docs.v2rayJson = "{}\n";
    docs.updateHours = 2;
    return docs;
}

} // namespace

class TestSubscriptionServer : public QObject
{
    Q_OBJECT

private slots:
    void readerBounds_data()
    {
        QTest::addColumn<QByteArray>("request");
        // A nonzero status is the one the reader must refuse with, and the target is then not
        // checked.
        QTest::addColumn<int>("status"); // 0: complete
        QTest::addColumn<QByteArray>("target");
        const QByteArray end = "Host: a\r\n\r\n";
        QTest::newRow("plain GET") << "GET /t/sub HTTP/1.1\r\n" + end << 0 << QByteArray("/t/sub");
        // HEAD, HTTP/1.0 and line ends without CR are all accepted.
        QTest::newRow("HEAD, HTTP/1.0, bare LF") << QByteArray("HEAD /t/sub HTTP/1.0\nHost: a\n\n") << 0
                                                 << QByteArray("/t/sub");
        // Empty lines before the request line are skipped.
        QTest::newRow("empty lines first") << "\r\n\r\nGET /x HTTP/1.1\r\n" + end << 0 << QByteArray("/x");
        QTest::newRow("POST") << "POST /t/sub HTTP/1.1\r\n" + end << 405 << QByteArray();
        // Only an origin-form target starting with '/' is accepted. "*" and the absolute form both
        // get 400.
        QTest::newRow("OPTIONS *") << "OPTIONS * HTTP/1.1\r\n" + end << 400 << QByteArray();
        QTest::newRow("absolute target") << "GET http://a/t/sub HTTP/1.1\r\n" + end << 400 << QByteArray();
        // An escape character in the target is refused, so terminal control sequences never reach
        // a log.
        QTest::newRow("control character in target") << "GET /t/\x1b[2J HTTP/1.1\r\n" + end << 400 << QByteArray();
        // The HTTP/2 preface gets 400, not 505.
        QTest::newRow("HTTP/2 preface") << QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") << 400 << QByteArray();
        // A well-formed line with an unsupported version gets 505.
        QTest::newRow("HTTP/3.0") << "GET / HTTP/3.0\r\n" + end << 505 << QByteArray();
        QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << 400 << QByteArray();
        // A newline is appended, so the reader has a complete line to refuse.
        QTest::newRow("TLS hello") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + "\n" << 400
                                   << QByteArray();
        // The line does end, but at over 2 KiB it still gets 414.
        QTest::newRow("request line over 2 KiB") << "GET /" + QByteArray(3000, 'a') + " HTTP/1.1\r\n" << 414
                                                 << QByteArray();
        // No newline ever arrives, so the 414 must come from the number of bytes buffered.
        QTest::newRow("request line never ends") << "GET /" + QByteArray(5000, 'a') << 414 << QByteArray();
        // The header line never ends, and its length alone brings the 431.
        QTest::newRow("one header over 8 KiB") << "GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'a') << 431
                                               << QByteArray();
        QByteArray many = "GET / HTTP/1.1\r\n";
        for (int i = 0; i < 65; ++i)
            many += "X: y\r\n";
        // 65 headers, each short, are refused with 431.
        QTest::newRow("65 headers") << many + "\r\n" << 431 << QByteArray();
        // A folded continuation line is refused rather than joined to the header before it.
        QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n") << 400 << QByteArray();
        QTest::newRow("space before colon") << QByteArray("GET / HTTP/1.1\r\nHost : a\r\n\r\n") << 400
                                            << QByteArray();
        // Announcing a body, by length or by chunked encoding, is refused, since a GET body is
        // never read.
        QTest::newRow("a body announced") << QByteArray("GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello") << 400
                                          << QByteArray();
        QTest::newRow("chunked") << QByteArray("GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n") << 400
                                 << QByteArray();
    }
    void readerBounds()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, target);
        // Byte by byte and all at once read alike.
        for (const bool bytewise : {false, true}) {
            RequestReader reader;
            if (bytewise)
                for (const char c : request)
                    reader.feed(QByteArrayView(&c, 1));
            else
                reader.feed(request);
            if (status == 0) {
                QCOMPARE(reader.state(), RequestReader::State::complete);
                QCOMPARE(reader.target(), target);
            } else {
                QCOMPARE(reader.state(), RequestReader::State::refused);
                QCOMPARE(reader.status(), status);
            }
        }
    }

    void answersOverTheWire_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("sub") << "GET /" + kToken + "/sub HTTP/1.1\r\n\r\n" << 200 << documents().subscription;
        QTest::newRow("sub with a client's query") << "GET /" + kToken + "/sub?flag=v2ray HTTP/1.1\r\n\r\n" << 200
                                                   << documents().subscription;
        QTest::newRow("links") << "GET /" + kToken + "/links HTTP/1.1\r\n\r\n" << 200 << documents().links;
        QTest::newRow("v2ray.json") << "GET /" + kToken + "/v2ray.json HTTP/1.1\r\n\r\n" << 200
                                    << documents().v2rayJson;
        QTest::newRow("HEAD: no body") << "HEAD /" + kToken + "/sub HTTP/1.1\r\n\r\n" << 200 << QByteArray();
        QTest::newRow("POST") << "POST /" + kToken + "/sub HTTP/1.1\r\n\r\n" << 405 << QByteArray();
        QTest::newRow("wrong token") << QByteArray("GET /AAAAAAAAAAAAAAAAAAAAAA/sub HTTP/1.1\r\n\r\n") << 404
                                     << QByteArray();
        QTest::newRow("path escape") << "GET /" + kToken + "/../sub HTTP/1.1\r\n\r\n" << 404 << QByteArray();
    }
    void answersOverTheWire()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Each row gets a fresh server on port 0, so the kernel picks a free port.
        SubscriptionServer server(kToken);
        QString error;
        QVERIFY2(server.listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
        server.setDocuments(documents());
        // exchange sends the bytes as they are, so malformed requests reach the server unchanged.
        const serve_lab::HttpReply reply = serve_lab::exchange(server.port(), request);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body, body);
        // Errors carry no-store too.
        QCOMPARE(reply.header("Cache-Control"), QByteArray("no-store"));
        // The update interval is only sent with a 200.
        QCOMPARE(reply.header("Profile-Update-Interval"), status == 200 ? QByteArray("2") : QByteArray());
        if (status == 405)
            QCOMPARE(reply.header("Allow"), QByteArray("GET, HEAD"));
        if (request.startsWith("HEAD"))
            QCOMPARE(reply.header("Content-Length"), QByteArray::number(documents().subscription.size()));
    }

    // Clients beyond the limit wait in the kernel's queue and are taken once
    // one closes.
    void boundedConnections()
    {
        ServerLimits limits;
        limits.connections = 2;
        // An hour-long idle limit keeps the cut-off for idle clients out of this test.
        limits.idle = 1h;
        SubscriptionServer server(kToken, limits);
        QString error;
        QVERIFY2(server.listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
        server.setDocuments(documents());
        QSignalSpy closed(&server, &SubscriptionServer::connectionClosed);
        // All three connects complete: the kernel finishes the third's handshake in its backlog
        // even though the server does not take it.
        QTcpSocket clients[3];
        for (QTcpSocket &c : clients) {
            c.connectToHost(QHostAddress::LocalHost, server.port());
            QVERIFY(c.waitForConnected(5000));
        }
        // The server takes exactly its limit of two.
        QTRY_COMPARE(server.connectionCount(), 2);
        // The third is in the queue, not taken: its request goes unanswered.
        clients[2].write("GET /" + kToken + "/links HTTP/1.1\r\n\r\n");
        clients[0].write("GET /" + kToken + "/links HTTP/1.1\r\n\r\n");
        // The server closes each connection after its answer, which is what frees the place.
        QTRY_COMPARE(clients[0].state(), QAbstractSocket::UnconnectedState);
        QVERIFY(clients[0].readAll().startsWith("HTTP/1.1 200"));
        // Its place went to the third, which is answered now.
        QTRY_COMPARE(clients[2].state(), QAbstractSocket::UnconnectedState);
        QVERIFY(clients[2].readAll().startsWith("HTTP/1.1 200"));
        // connectionClosed fired for the first and third clients.
        QCOMPARE(closed.count(), 2);
        // The second client, which never sent anything, still holds its place.
        QCOMPARE(server.connectionCount(), 1);
    }

    // A client that never finishes its request is cut off, freeing its place.
    void idleClientIsCutOff()
    {
        ServerLimits limits;
        limits.connections = 1;
        // A single place with a 200 ms idle limit, so the slow client blocks everyone until it is
        // cut off.
        limits.idle = 200ms;
        SubscriptionServer server(kToken, limits);
        QString error;
        QVERIFY2(server.listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
        QTcpSocket slow;
        slow.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(slow.waitForConnected(5000));
        // The request line never ends, so the reader stays incomplete until the idle limit runs
        // out.
        slow.write("GET /" + kToken); // and never more
        QTRY_COMPARE_WITH_TIMEOUT(slow.state(), QAbstractSocket::UnconnectedState, 20000);
        QCOMPARE(server.connectionCount(), 0);
        // The freed place takes a new client, whose request is answered.
        QCOMPARE(serve_lab::get(server.port(), "/x").status, 404);
    }

    void closeReleasesEverySocket()
    {
        SubscriptionServer server(kToken);
        QString error;
        QVERIFY2(server.listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
        const quint16 port = server.port();
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client.waitForConnected(5000));
        QTRY_COMPARE(server.connectionCount(), 1);
        // The connection count is zero right after close returns, before any event is processed.
        server.close();
        QCOMPARE(server.connectionCount(), 0);
        QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
        QTcpServer again;
        // Listening again on the same port shows that close released the listening socket.
        QVERIFY(again.listen(QHostAddress::LocalHost, port));
    }
};

QTEST_GUILESS_MAIN(TestSubscriptionServer)
#include "test_subscription_server.moc"
