// Downloads through the real tunnel (nginx + v2ray in front of the lab's
// download host, plain and over TLS), through throttled paths, and through
// hostile edges and download hosts.

#include "engine/tunnel_download.h"
#include "engine/vless_parser.h"

#include "fake_edge.h"
#include "real_lab.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace mosswick;
using namespace mosswick::lab;
using namespace std::chrono_literals;

namespace {

const QString kOpen = QStringLiteral("127.0.0.31");      // nginx itself
const QString kThrottled = QStringLiteral("127.0.0.32"); // a relay at kRate in front of it
const QString kDripping = QStringLiteral("127.0.0.33");  // a fake edge
const QString kPinging = QStringLiteral("127.0.0.34");   // a fake edge: the head, then only pings
constexpr qint64 kRate = 400'000;                        // bytes per second

struct Timed {
    DownloadResult result;
    qint64 ms;
};

// Sockets of this process (the engine's thread has descriptors of its own).
int openSockets()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    int sockets = 0;
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::AllEntries))
        sockets += QFileInfo(fds.filePath(fd)).symLinkTarget().contains(QStringLiteral("socket:")) ? 1 : 0;
    return sockets;
}

DownloadOptions fromUrl(const QString &url, std::chrono::milliseconds timeLimit = 10s)
{
    DownloadOptions options;
    options.target = *downloadTargetFromUrl(url);
    options.timeLimit = timeLimit;
    return options;
}

} // namespace

class TestTunnelDownload : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    std::unique_ptr<FakeEdge> m_edge;
    std::unique_ptr<RealLab> m_lab;
    VlessConfig m_server;
    int m_sockets = 0;

    Timed download(const QString &ip, DownloadOptions options)
    {
        QElapsedTimer timer;
        timer.start();
        const DownloadResult r = QCoro::waitFor(downloadThroughTunnel(ip, m_server, options));
        return {r, timer.elapsed()};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        addTrustedRoots(m_ca.roots());
        RealLabSetup setup;
        m_edge = std::make_unique<FakeEdge>(m_ca, setup.domain);
        QVERIFY(m_edge->serve(QHostAddress(kDripping), EdgeBehaviour::dripBody));
        QVERIFY(m_edge->serve(QHostAddress(kPinging), EdgeBehaviour::pingsAfterHead));
        setup.port = m_edge->port();
        setup.addresses << QHostAddress(kOpen);
        m_lab = std::make_unique<RealLab>(m_ca, setup);
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));
        QVERIFY(m_lab->throttle(QHostAddress(kThrottled), kRate));
        m_server = *parseFirst(m_lab->link()).config;
        m_sockets = openSockets();
    }

    // The whole body, asked for by size from the download host through the
    // tunnel: over TLS with the host by default, or plain.
    void wholeBodyThroughTheTunnel_data()
    {
        QTest::addColumn<QString>("url"); // empty: the default
        QTest::addColumn<bool>("overTls");
        QTest::newRow("https, the default") << QString() << true;
        QTest::newRow("plain http") << "http://speed.cloudflare.com/__down?bytes={bytes}" << false;
        QTest::newRow("https, chunked") << "https://speed.cloudflare.com/__down?bytes={bytes}&chunked" << true;
    }
    void wholeBodyThroughTheTunnel()
    {
        QFETCH(QString, url);
        QFETCH(bool, overTls);
        DownloadOptions options = url.isEmpty() ? DownloadOptions{} : fromUrl(url);
        options.bytes = 3'000'000;
        const Timed t = download(kOpen, options);
        QVERIFY2(t.result.ok, qPrintable(t.result.failureDetail));
        QCOMPARE(t.result.bytes, 3'000'000);
        QVERIFY(!t.result.cutByTimeLimit && !t.result.shortBody);
        QVERIFY(t.result.mbPerSecond > 0);
        QVERIFY(t.result.firstByteMs <= t.ms);
        const QByteArray asked = m_lab->responder().lastRequest();
        QVERIFY2(asked.startsWith("GET /__down?bytes=3000000"), asked.constData());
        QVERIFY2(asked.contains(" HTTP/1.1\r\nHost: speed.cloudflare.com\r\n"), asked.constData());
        QCOMPARE(m_lab->responder().lastRequestOverTls(), overTls);
    }

    // A plain URL redirected to https on the same host is followed through a
    // new tunnel; the redirect counts against the first byte, not the speed.
    void redirectToHttpsFollowed()
    {
        DownloadOptions options = fromUrl("http://speed.cloudflare.com/__down?bytes={bytes}&moved=https");
        options.bytes = 1'000'000;
        const int before = m_lab->responder().requests();
        const Timed t = download(kOpen, options);
        QVERIFY2(t.result.ok, qPrintable(t.result.failureDetail));
        QCOMPARE(t.result.bytes, 1'000'000);
        QCOMPARE(m_lab->responder().requests(), before + 2);
        QVERIFY(m_lab->responder().lastRequestOverTls());
        QVERIFY2(m_lab->responder().lastRequest().startsWith("GET /__down?bytes=1000000&moved=done HTTP/1.1\r\n"),
                 m_lab->responder().lastRequest().constData());
    }

    // Answers that are no body to measure: each a failure with its reason,
    // never a speed. The host (or an edge) that sends the head and then
    // nothing, or only pings, is held no longer than the time limit.
    void noBodyIsNoSpeed_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("shortBody");
        const QString down = QStringLiteral("https://speed.cloudflare.com/__down?bytes={bytes}");
        QTest::newRow("head, then nothing") << kOpen << down + "&stall" << "no body byte within 1.5 s" << false;
        QTest::newRow("head, then nothing (plain)") << kOpen << "http://lab.test/__down?bytes={bytes}&stall"
                                                    << "no body byte within 1.5 s" << false;
        QTest::newRow("head, then only pings") << kPinging << "http://lab.test/__down?bytes={bytes}"
                                               << "no body byte within 1.5 s" << false;
        QTest::newRow("chunked, cut inside a chunk") << kOpen << down + "&chunked&short"
                                                     << "the body ended after 0.10 MB, before its last chunk" << true;
        QTest::newRow("Content-Length, cut") << kOpen << down + "&short" << "the body ended after 0.10 of 1.00 MB"
                                             << true;
        QTest::newRow("an empty 200") << kOpen << "https://speed.cloudflare.com/__down?bytes=0"
                                      << "the answer had no body" << false;
        QTest::newRow("redirect to another host") << kOpen << down + "&moved=away"
                                                  << "a redirect to another host (elsewhere.lab.test)" << false;
        QTest::newRow("a second redirect") << kOpen << down + "&moved=again"
                                           << "redirected again (to /__down?bytes=1000000&moved=again): "
                                              "one redirect is followed"
                                           << false;
        QTest::newRow("certificate for another host") << kOpen << "https://other.lab.test/__down?bytes={bytes}"
                                                      << "TLS with other.lab.test: " << false;
    }
    void noBodyIsNoSpeed()
    {
        QFETCH(QString, ip);
        QFETCH(QString, url);
        QFETCH(QString, detail);
        QFETCH(bool, shortBody);
        DownloadOptions options = fromUrl(url, 1500ms);
        options.bytes = 1'000'000;
        const Timed t = download(ip, options);
        QVERIFY(!t.result.ok);
        QCOMPARE(t.result.failure, ProbeFailure::downloadFailed);
        QVERIFY2(t.result.failureDetail.startsWith(detail), qPrintable(t.result.failureDetail));
        QCOMPARE(t.result.shortBody, shortBody);
        QCOMPARE(t.result.mbPerSecond, 0.0);
        QVERIFY(!t.result.cutByTimeLimit);
        QVERIFY2(t.ms < 10'000, qPrintable(QString::number(t.ms))); // bounded by the limits, not hung
    }

    // A throttled path: the download stops at its time limit, says so, and
    // reports the speed so far, which is the path's.
    void cutByTheTimeLimit()
    {
        DownloadOptions options;
        options.bytes = 50'000'000;
        options.timeLimit = 2s;
        const Timed t = download(kThrottled, options);
        QVERIFY2(t.result.ok, qPrintable(t.result.failureDetail));
        QVERIFY(t.result.cutByTimeLimit);
        QVERIFY(!t.result.shortBody);
        QVERIFY2(t.ms < 3000, qPrintable(QString::number(t.ms)));
        QVERIFY2(std::abs(t.result.mbPerSecond * 1e6 / kRate - 1) < 0.15, qPrintable(QString::number(t.result.mbPerSecond)));
        QVERIFY(t.result.bytes < 2.5 * kRate);
    }

    // Anything but a 200 from the download host is no download.
    void otherAnswerRefused()
    {
        DownloadOptions options;
        options.target.path = QStringLiteral("/generate_204");
        const Timed t = download(kOpen, options);
        QVERIFY(!t.result.ok);
        QCOMPARE(t.result.failure, ProbeFailure::downloadFailed);
        QCOMPARE(t.result.failureDetail, QStringLiteral("HTTP/1.1 204 No Content"));
    }

    // A malformed user id is read at one moment for every use of the tunnel:
    // the download fails as the probe does, and nothing is asked of the host.
    void badUuidFailsLikeTheProbe()
    {
        VlessConfig server = m_server;
        server.uuid = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f"); // 31 digits
        const int before = m_lab->responder().requests();
        const DownloadResult d = QCoro::waitFor(downloadThroughTunnel(kOpen, server, DownloadOptions{}));
        const ScanResult probe = QCoro::waitFor(runSingleProbe(kOpen, ProbeTarget::of(server)));
        QVERIFY(!d.ok);
        QCOMPARE(d.failure, ProbeFailure::tunnelSilent);
        QCOMPARE(d.failure, probe.failure);
        QCOMPARE(d.failureDetail, probe.failureDetail);
        QCOMPARE(m_lab->responder().requests(), before);
    }

    // An edge dripping the body a byte at a time holds the download no longer
    // than its limit.
    void drippingEdgeIsBounded()
    {
        const DownloadOptions options = fromUrl("http://lab.test/__down?bytes={bytes}", 1500ms);
        const Timed t = download(kDripping, options);
        QVERIFY2(t.ms < 2500, qPrintable(QString::number(t.ms)));
        QVERIFY(t.result.ok);
        QVERIFY(t.result.cutByTimeLimit);
        QVERIFY(t.result.bytes < 100);
        QVERIFY(t.result.mbPerSecond < 0.001);
    }

    // A list, one after another, each reported as it ends; the steps before
    // the download fail as the probe's do.
    void listMeasuredInOrder()
    {
        DownloadOptions options;
        options.bytes = 500'000;
        QStringList seen;
        const QList<DownloadResult> results = QCoro::waitFor(measureDownloadsOnEngine(
            {kOpen, "127.0.0.39", kOpen}, m_server, options, nullptr,
            [&](int done, int total, const DownloadResult &r) {
                QCOMPARE(total, 3);
                QCOMPARE(done, seen.size() + 1);
                seen << r.ip;
            }));
        QCOMPARE(seen, (QStringList{kOpen, "127.0.0.39", kOpen}));
        QCOMPARE(results.size(), 3);
        QVERIFY(results[0].ok && results[2].ok);
        QCOMPARE(results[1].failure, ProbeFailure::refused);
    }

    // Every connection of every download above, failed ones included, is
    // closed again (the lab's own ends once v2ray lets go of theirs).
    void noSocketLeft()
    {
        QVERIFY(m_sockets > 0);
        QTRY_COMPARE_WITH_TIMEOUT(openSockets(), m_sockets, 15000);
    }
};

QTEST_GUILESS_MAIN(TestTunnelDownload)
#include "test_tunnel_download.moc"
