// The pure parts of a download through the tunnel: the HTTP answer counted as
// it streams in, the download URL a user may give and where a redirect leads.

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
        QTest::newRow("redirect") << QByteArray("HTTP/1.1 301 Moved\r\nLocation: https://a.example/x\r\n\r\n")
                                  << false << qint64(-1) << S::refused << qint64(0);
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

    // Only a redirect's Location is taken, and only from a redirect; a
    // chunked body announces no length, whatever a Content-Length says.
    void redirectsAndLengths()
    {
        const auto read = [](const QByteArray &answer) {
            auto counter = std::make_unique<HttpBodyCounter>();
            counter->feed(answer);
            return counter;
        };
        QCOMPARE(read("HTTP/1.1 308 Permanent Redirect\r\nX: y\r\nlocation: /next\r\n\r\n")->location(),
                 QStringLiteral("/next"));
        const auto notFound = read("HTTP/1.1 404 Not Found\r\nLocation: /next\r\n\r\n");
        QCOMPARE(notFound->location(), std::nullopt);
        QCOMPARE(notFound->problem(), QStringLiteral("HTTP/1.1 404 Not Found"));
        QCOMPARE(read("HTTP/1.1 302 Found\r\n\r\n")->location(), std::nullopt);
        const auto chunked = read("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nab");
        QCOMPARE(chunked->announcedLength(), std::nullopt);
        QVERIFY(chunked->chunked());
        chunked->finish();
        QCOMPARE(chunked->state(), HttpBodyCounter::State::cut);
        QCOMPARE(chunked->bodyBytes(), 2);
    }

    void downloadUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::addColumn<bool>("tls");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");
        QTest::newRow("default") << kDefaultDownloadUrl << "speed.cloudflare.com" << true << 443
                                 << "/__down?bytes={bytes}";
        QTest::newRow("plain") << "http://speed.example/__down?bytes={bytes}" << "speed.example" << false << 80
                               << "/__down?bytes={bytes}";
        QTest::newRow("port, no path") << "http://files.example:8080" << "files.example" << false << 8080 << "/";
        QTest::newRow("https, port") << "HTTPS://files.example:8443/f" << "files.example" << true << 8443 << "/f";
        QTest::newRow("query without a path") << "HTTP://files.example?x=1#frag" << "files.example" << false << 80
                                              << "/?x=1";
        QTest::newRow("fragment right after the host") << "https://files.example#top" << "files.example" << true
                                                       << 443 << "/";
        QTest::newRow("ftp") << "ftp://speed.example/x" << "" << false << 0 << "";
        QTest::newRow("no host") << "https:///x" << "" << false << 0 << "";
        QTest::newRow("bad port") << "http://a.example:70000/x" << "" << false << 0 << "";
        QTest::newRow("space in path") << "http://a.example/a b" << "" << false << 0 << "";
        QTest::newRow("NUL in host") << QStringLiteral("http://a.example") + QChar(0) + "/x" << "" << false << 0 << "";
    }
    void downloadUrls()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(bool, tls);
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
        QCOMPARE(target->tls, tls);
        QCOMPARE(int(target->port), port);
        QCOMPARE(target->path, path);
        if (url == QLatin1String(kDefaultDownloadUrl)) { // what the help names is what runs
            const DownloadTarget unset;
            QCOMPARE(unset.host, host);
            QCOMPARE(unset.tls, tls);
            QCOMPARE(int(unset.port), port);
            QCOMPARE(unset.path, path);
        }
    }

    // From http://Speed.example:8080/__down?bytes=5: the same host only.
    void redirectTargets_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("url"); // where it leads, as scheme://host:port/path; empty: refused
        QTest::newRow("to https") << "https://speed.example/__down?bytes=5" << "https://speed.example:443/__down?bytes=5";
        QTest::newRow("host in other case") << "HTTPS://SPEED.example/x" << "https://SPEED.example:443/x";
        QTest::newRow("a path") << "/elsewhere?x=1" << "http://Speed.example:8080/elsewhere?x=1";
        QTest::newRow("scheme-relative") << "//speed.example/y" << "http://speed.example:80/y";
        QTest::newRow("another host") << "https://cdn.example/__down" << "";
        QTest::newRow("another scheme") << "ftp://speed.example/x" << "";
        QTest::newRow("a relative path") << "next" << "";
        QTest::newRow("empty") << "" << "";
    }
    void redirectTargets()
    {
        QFETCH(QString, location);
        QFETCH(QString, url);
        const DownloadTarget from = *downloadTargetFromUrl("http://Speed.example:8080/__down?bytes=5");
        QString error;
        const std::optional<DownloadTarget> to = redirectTarget(from, location, &error);
        QCOMPARE(to.has_value(), !url.isEmpty());
        if (!to) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(QStringLiteral("%1://%2:%3%4").arg(to->tls ? "https" : "http", to->host).arg(to->port).arg(to->path),
                 url);
    }
};

QTEST_GUILESS_MAIN(TestDownloadParts)
#include "test_download_parts.moc"
