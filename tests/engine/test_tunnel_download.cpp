// Downloads through the real tunnel (nginx + v2ray in front of the lab's
// download host), through throttled paths, and through hostile edges.

#include "engine/tunnel_download.h"
#include "engine/vless_parser.h"

#include "fake_edge.h"
#include "real_lab.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTest>

using namespace mosswick;
using namespace mosswick::lab;
using namespace std::chrono_literals;

namespace {

const QString kOpen = QStringLiteral("127.0.0.31");      // nginx itself
const QString kThrottled = QStringLiteral("127.0.0.32"); // a relay at kRate in front of it
const QString kDripping = QStringLiteral("127.0.0.33");  // a fake edge
constexpr qint64 kRate = 400'000;                        // bytes per second

struct Timed {
    DownloadResult result;
    qint64 ms;
};

} // namespace

class TestTunnelDownload : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    std::unique_ptr<FakeEdge> m_edge;
    std::unique_ptr<RealLab> m_lab;
    VlessConfig m_server;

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
        setup.port = m_edge->port();
        setup.addresses << QHostAddress(kOpen);
        m_lab = std::make_unique<RealLab>(m_ca, setup);
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));
        QVERIFY(m_lab->throttle(QHostAddress(kThrottled), kRate));
        m_server = *parseFirst(m_lab->link()).config;
    }

    // The whole body, asked for by size from the download host, through the tunnel.
    void wholeBodyThroughTheTunnel()
    {
        DownloadOptions options;
        options.bytes = 3'000'000;
        const Timed t = download(kOpen, options);
        QVERIFY2(t.result.ok, qPrintable(t.result.failureDetail));
        QCOMPARE(t.result.bytes, 3'000'000);
        QVERIFY(!t.result.cutByTimeLimit && !t.result.shortBody);
        QVERIFY(t.result.mbPerSecond > 0);
        QVERIFY(t.result.firstByteMs <= t.ms);
        const QByteArray asked = m_lab->responder().lastRequest();
        QVERIFY2(asked.startsWith("GET /__down?bytes=3000000 HTTP/1.1\r\nHost: speed.cloudflare.com\r\n"),
                 asked.constData());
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

    // A host that stops early: reported as a short body, not as a speed.
    void shortBodyIsNoSpeed()
    {
        DownloadOptions options;
        options.bytes = 2'000'000;
        options.target.path = QStringLiteral("/__down?bytes={bytes}&short=1");
        const Timed t = download(kOpen, options);
        QVERIFY(!t.result.ok);
        QVERIFY(t.result.shortBody);
        QCOMPARE(t.result.failure, ProbeFailure::downloadFailed);
        QCOMPARE(t.result.bytes, 200'000);
        QVERIFY2(t.result.failureDetail.contains("0.20 of 2.00 MB"), qPrintable(t.result.failureDetail));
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

    // An edge dripping the body a byte at a time holds the download no longer
    // than its limit.
    void drippingEdgeIsBounded()
    {
        DownloadOptions options;
        options.timeLimit = 1500ms;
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
};

QTEST_GUILESS_MAIN(TestTunnelDownload)
#include "test_tunnel_download.moc"
