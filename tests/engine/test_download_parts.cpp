// The pure parts of a download through the tunnel: the HTTP answer counted as
// it streams in, and the download URL a user may give.

#include "engine/http_body_counter.h"
#include "engine/tunnel_download.h"

#include <QTest>

using namespace mosswick;

Q_DECLARE_METATYPE(mosswick::HttpBodyCounter::State)

class TestDownloadParts : public QObject
{
    Q_OBJECT

private slots:
    void bodyCounting_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("connectionEnds"); // finish() after the bytes
        QTest::addColumn<qint64>("mostBody");
        QTest::addColumn<HttpBodyCounter::State>("state");
        QTest::addColumn<qint64>("counted");
        using S = HttpBodyCounter::State;
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        QTest::newRow("Content-Length, whole") << ok + "Content-Length: 5\r\n\r\nhello" << false << qint64(-1)
                                               << S::done << qint64(5);
        QTest::newRow("bytes past the length ignored") << ok + "Content-Length: 5\r\n\r\nhello, more" << false
                                                       << qint64(-1) << S::done << qint64(5);
        QTest::newRow("Content-Length, cut short") << ok + "Content-Length: 50\r\n\r\nhello" << true << qint64(-1)
                                                   << S::cut << qint64(5);
        QTest::newRow("still coming") << ok + "Content-Length: 50\r\n\r\nhello" << false << qint64(-1) << S::body
                                      << qint64(5);
        QTest::newRow("no length: ends with the connection") << ok + "\r\nhello" << true << qint64(-1) << S::done
                                                             << qint64(5);
        QTest::newRow("chunked") << ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\na;x=1\r\n0123456789\r\n0\r\n\r\n"
                                 << false << qint64(-1) << S::done << qint64(15);
        QTest::newRow("chunked, cut short") << ok + "Transfer-Encoding: chunked\r\n\r\n10\r\nhello" << true
                                            << qint64(-1) << S::cut << qint64(5);
        QTest::newRow("chunked, bad size") << ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\nhello" << false
                                           << qint64(-1) << S::refused << qint64(0);
        QTest::newRow("stops at the most asked for") << ok + "\r\n" + QByteArray(100, 'x') << false << qint64(40)
                                                     << S::done << qint64(100);
        QTest::newRow("HTTP/1.0 200 without reason") << QByteArray("HTTP/1.0 200\r\nContent-Length: 1\r\n\r\nx")
                                                     << false << qint64(-1) << S::done << qint64(1);
        QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nhello") << false
                             << qint64(-1) << S::refused << qint64(0);
        QTest::newRow("2000") << QByteArray("HTTP/1.1 2000 x\r\n\r\n") << false << qint64(-1) << S::refused
                              << qint64(0);
        QTest::newRow("two lengths that differ") << ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello"
                                                 << false << qint64(-1) << S::refused << qint64(0);
        QTest::newRow("head never ends") << ok + "X: " + QByteArray(20000, 'a') << false << qint64(-1)
                                         << S::refused << qint64(0);
        QTest::newRow("nothing, then closed") << QByteArray() << true << qint64(-1) << S::refused << qint64(0);
    }
    void bodyCounting()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, connectionEnds);
        QFETCH(qint64, mostBody);
        QFETCH(HttpBodyCounter::State, state);
        QFETCH(qint64, counted);
        // Fed whole, and byte by byte: the split must not matter.
        for (const qsizetype piece : {answer.size(), qsizetype(1)}) {
            HttpBodyCounter counter(mostBody);
            for (qsizetype at = 0; at < answer.size(); at += std::max<qsizetype>(piece, 1))
                counter.feed(QByteArrayView(answer).sliced(at, std::min(piece, answer.size() - at)));
            if (connectionEnds)
                counter.finish();
            QCOMPARE(counter.state(), state);
            if (mostBody < 0)
                QCOMPARE(counter.bodyBytes(), counted);
            else
                QVERIFY(counter.bodyBytes() >= mostBody);
        }
    }

    void downloadUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");
        QTest::newRow("default form") << "http://speed.example/__down?bytes={bytes}" << "speed.example" << 80
                                      << "/__down?bytes={bytes}";
        QTest::newRow("port, no path") << "http://files.example:8080" << "files.example" << 8080 << "/";
        QTest::newRow("query without a path") << "HTTP://files.example?x=1#frag" << "files.example" << 80 << "/?x=1";
        QTest::newRow("https") << "https://speed.example/x" << "" << 0 << "";
        QTest::newRow("no host") << "http:///x" << "" << 0 << "";
        QTest::newRow("bad port") << "http://a.example:70000/x" << "" << 0 << "";
        QTest::newRow("space in path") << "http://a.example/a b" << "" << 0 << "";
        QTest::newRow("NUL in host") << QStringLiteral("http://a.example") + QChar(0) + "/x" << "" << 0 << "";
    }
    void downloadUrls()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, path);
        QString error;
        const std::optional<DownloadTarget> target = downloadTargetFromUrl(url, &error);
        QCOMPARE(target.has_value(), !host.isEmpty());
        if (!target) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(target->host, host);
        QCOMPARE(int(target->port), port);
        QCOMPARE(target->path, path);
    }
};

QTEST_GUILESS_MAIN(TestDownloadParts)
#include "test_download_parts.moc"
