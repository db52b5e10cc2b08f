// The tunnel probe against the fake edge: what goes on the wire, and how every
// hostile answer ends (not clean, within its bound).

#include "engine/probe_wire.h"
#include "engine/vless_scanner.h"

#include "fake_edge.h"
#include "renegotiating_edge.h"
#include "syn_drop_listener.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

using namespace mosswick;
using namespace mosswick::lab;

Q_DECLARE_METATYPE(mosswick::lab::EdgeBehaviour)

namespace {

const QString kDomain = QStringLiteral("edge.lab.test");
const QString kUuid = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");

enum class Bound { atOnce, afterBudget };

struct Timed {
    ScanResult result;
    qint64 ms;
};

// True when `edge` had accepted nothing before a connection made now: the
// kernel hands one listener's connections over in the order they came, so a
// connect started earlier (by a probe that should not have made one) would be
// accepted first.
bool acceptedNothingEarlier(const FakeEdge &edge)
{
    QTcpSocket marker;
    marker.connectToHost(QHostAddress::LocalHost, edge.port());
    if (!marker.waitForConnected(5000))
        return false;
    if (!QTest::qWaitFor([&] { return edge.acceptedConnections() > 0; }, 5000))
        return false;
    return edge.acceptedConnections() == 1;
}

} // namespace

Q_DECLARE_METATYPE(Bound)
Q_DECLARE_METATYPE(mosswick::ProbeFailure)

class TestTunnelProbe : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    std::unique_ptr<FakeEdge> m_edge;
    QHash<EdgeBehaviour, QString> m_address;
    int m_nextHost = 1;

    QString serve(EdgeBehaviour behaviour)
    {
        if (!m_address.contains(behaviour)) {
            const QString ip = QStringLiteral("127.0.0.%1").arg(m_nextHost++);
            if (!m_edge->serve(QHostAddress(ip), behaviour))
                qFatal("fake edge cannot listen on %s", qPrintable(ip));
            m_address.insert(behaviour, ip);
        }
        return m_address.value(behaviour);
    }

    Timed probe(const QString &ip, const QString &uuid = kUuid, const QString &path = QStringLiteral("/ws"))
    {
        QElapsedTimer timer;
        timer.start();
        const ScanResult r = QCoro::waitFor(testIpRealDelay(ip, ProbeTarget{kDomain, uuid, path, m_edge->port()}));
        return {r, timer.elapsed()};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        addTrustedRoots(m_ca.roots());
        m_edge = std::make_unique<FakeEdge>(m_ca, kDomain);
    }

    void cleanEdgePasses_data()
    {
        QTest::addColumn<EdgeBehaviour>("behaviour");
        QTest::newRow("101 then the 204 frame") << EdgeBehaviour::clean;
        QTest::newRow("101 and the 204 frame in one piece") << EdgeBehaviour::cleanOnePiece;
        QTest::newRow("204 split over two frames") << EdgeBehaviour::split204;
    }
    void cleanEdgePasses()
    {
        QFETCH(EdgeBehaviour, behaviour);
        const QString ip = serve(behaviour);
        const int before = m_edge->acceptedConnections();
        const Timed t = probe(ip);
        QCOMPARE(t.result.ip, ip);
        QVERIFY(t.result.ok);
        QVERIFY(t.result.delayMs >= 0 && t.result.delayMs <= t.ms);
        QCOMPARE(m_edge->acceptedConnections() - before, 3); // three probes in a row
    }

    // One fixed input, checked byte for byte at the edge.
    void wireBytes()
    {
        const QString ip = serve(EdgeBehaviour::clean);
        QVERIFY(probe(ip, QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"), QStringLiteral("ws?ed=2048")).result.ok);

        const SeenHello hello = m_edge->hellos().last();
        QCOMPARE(hello.serverName, kDomain);
        QCOMPARE(hello.alpn, QList<QByteArray>{"http/1.1"});

        const QByteArray upgrade = "GET /ws?ed=2048 HTTP/1.1\r\n"
                                   "Host: edge.lab.test\r\n"
                                   "Upgrade: websocket\r\n"
                                   "Connection: Upgrade\r\n"
                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                   "Sec-WebSocket-Version: 13\r\n"
                                   "User-Agent: Mozilla/5.0 (Android; Brackenfold)\r\n"
                                   "\r\n";
        const QByteArray host(kConnectivityCheckHost);
        const QByteArray payload = QByteArray::fromHex("00" "0f1e2d3c4b5a69788796a5b4c3d2e1f0" "00" "01" "0050" "02")
                                   + char(host.size()) + host
                                   + "GET /generate_204 HTTP/1.1\r\nHost: " + host
                                   + "\r\nUser-Agent: v2rayN\r\nConnection: close\r\n\r\n";
        QCOMPARE(payload.size(), 100 + 2 * host.size());

        const QList<QByteArray> transcripts = m_edge->transcripts();
        QByteArray keys;
        for (const QByteArray &sent : transcripts.mid(transcripts.size() - 3)) {
            QCOMPARE(sent.left(upgrade.size()), upgrade);
            const QByteArray frame = sent.mid(upgrade.size());
            QCOMPARE(frame.left(2), QByteArray::fromHex("82fe")); // FIN binary, masked, 16-bit length
            QCOMPARE((quint8(frame[2]) << 8) | quint8(frame[3]), payload.size());
            const QByteArray key = frame.mid(4, 4);
            QByteArray unmasked = frame.mid(8);
            QCOMPARE(unmasked.size(), payload.size());
            for (qsizetype i = 0; i < unmasked.size(); ++i)
                unmasked[i] = char(unmasked[i] ^ key[i % 4]);
            QCOMPARE(unmasked, payload);
            if (!keys.isEmpty())
                QCOMPARE(key, keys.right(4)); // the same key in every frame
            keys += key;
        }
    }

    void hostileEdgesFail_data()
    {
        QTest::addColumn<EdgeBehaviour>("behaviour");
        QTest::addColumn<Bound>("bound");
        QTest::addColumn<bool>("delayKept"); // a failure while reading the tunnel keeps the time spent
        QTest::addColumn<ProbeFailure>("why");
        QTest::addColumn<QString>("detail"); // checked when given
        using E = EdgeBehaviour;
        using F = ProbeFailure;
        QTest::newRow("403 on upgrade") << E::forbidden << Bound::atOnce << false << F::upgradeRefused
                                        << "HTTP/1.1 403 Forbidden";
        QTest::newRow("wrong certificate name") << E::wrongName << Bound::atOnce << false << F::tlsWrongName << "";
        QTest::newRow("self-signed certificate") << E::selfSigned << Bound::atOnce << false << F::tlsUntrusted << "";
        QTest::newRow("expired certificate") << E::expired << Bound::atOnce << false << F::tlsExpired << "";
        QTest::newRow("only TLS 1.1") << E::tls11ServerHello << Bound::atOnce << false << F::tlsTooOld << "";
        QTest::newRow("protocol_version alert") << E::protocolAlert << Bound::atOnce << false << F::tlsTooOld << "";
        QTest::newRow("closed right after TLS") << E::closeAfterTls << Bound::atOnce << false << F::upgradeRefused << "";
        QTest::newRow("reply header over 4096 bytes") << E::endlessHeader << Bound::atOnce << false << F::upgradeRefused
                                                      << "HTTP/1.1 400 Bad Request (the header never ended)";
        // Replies that hold the words but never went through a tunnel.
        QTest::newRow("101 elsewhere in a refused status line") << E::refusedRef101 << Bound::atOnce << false
                                                                << F::upgradeRefused
                                                                << "HTTP/1.1 403 Forbidden (ref 1011)";
        QTest::newRow("written right after TLS, request unread") << E::speaksFirst << Bound::atOnce << true
                                                                 << F::tunnelSilent << "not a WebSocket frame";
        QTest::newRow("raw 204 after a refused upgrade") << E::raw204AfterRefusal << Bound::atOnce << false
                                                         << F::upgradeRefused
                                                         << "HTTP/1.1 400 Bad Request (101 expected)";
        QTest::newRow("10 MB upgrade header, 204 at its tail")
            << E::hugeUpgradeHeader << Bound::atOnce << false << F::upgradeRefused
            << "HTTP/1.1 101 Switching Protocols (the header never ended)";
        QTest::newRow("200 through the tunnel") << E::okThroughTunnel << Bound::atOnce << true << F::tunnelSilent
                                                << "through the tunnel: HTTP/1.1 200 OK";
        // A TLS failure ends the data: reported as one, not as silence.
        QTest::newRow("TLS alert after the upgrade") << E::alertAfterUpgrade << Bound::atOnce << true << F::tlsOther
                                                     << "";
        QTest::newRow("handshake never completes") << E::stalledHandshake << Bound::afterBudget << false << F::tlsOther
                                                   << "";
        QTest::newRow("upgrade reply dripped") << E::drippingUpgrade << Bound::afterBudget << false
                                               << F::upgradeRefused << "";
        QTest::newRow("frame never answered") << E::silentAfterUpgrade << Bound::afterBudget << true
                                              << F::tunnelSilent << "";
        QTest::newRow("204 after the budget") << E::late204 << Bound::afterBudget << true << F::tunnelSilent << "";
    }
    void hostileEdgesFail()
    {
        QFETCH(EdgeBehaviour, behaviour);
        QFETCH(Bound, bound);
        QFETCH(bool, delayKept);
        QFETCH(ProbeFailure, why);
        QFETCH(QString, detail);
        const QString ip = serve(behaviour);
        const Timed t = probe(ip);
        QCOMPARE(t.result.ip, ip);
        QVERIFY(!t.result.ok);
        if (bound == Bound::atOnce) // well before the 2.4 s budget, with room for a loaded or sanitized build
            QVERIFY2(t.ms < 2000, qPrintable(QString::number(t.ms)));
        else
            QVERIFY2(t.ms >= 2350 && t.ms < 4000, qPrintable(QString::number(t.ms)));
        if (delayKept)
            QVERIFY2(t.result.delayMs >= (bound == Bound::atOnce ? 1 : 2400), qPrintable(QString::number(t.result.delayMs)));
        else
            QCOMPARE(t.result.delayMs, 0);
        QCOMPARE(t.result.failure, why);
        if (!detail.isEmpty())
            QCOMPARE(t.result.failureDetail, detail);
    }

    // close_notify ends the incoming data as a TCP close does: the probe does
    // not sit out its budget on a connection the peer has finished with.
    void closeNotifyEndsTheTunnelReply()
    {
        const QString ip = serve(EdgeBehaviour::okThenCloseNotify);
        const Timed t = probe(ip);
        QVERIFY(!t.result.ok);
        QCOMPARE(t.result.failure, ProbeFailure::tunnelSilent);
        QVERIFY2(t.ms < 1000, qPrintable(QString::number(t.ms)));
    }

    // A renegotiation the probe can't complete ends in the server's alert:
    // a TLS failure, not a silent tunnel.
    void alertAfterRenegotiationIsATlsFailure()
    {
        RenegotiatingEdge edge(m_ca, kDomain);
        QVERIFY(edge.listen(QHostAddress("127.0.0.241")));
        QElapsedTimer timer;
        timer.start();
        const ScanResult r =
            QCoro::waitFor(testIpRealDelay("127.0.0.241", ProbeTarget{kDomain, kUuid, "/ws", edge.port()}));
        QVERIFY(!r.ok);
        QCOMPARE(edge.renegotiations(), 1);
        QCOMPARE(r.failure, ProbeFailure::tlsOther);
        QVERIFY2(r.failureDetail.contains("alert"), qPrintable(r.failureDetail));
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    }

    // A server named by its address: verified against the address the
    // certificate lists, with no server name sent.
    void serverNamedByAddress()
    {
        const QString name = QStringLiteral("127.0.0.9");
        FakeEdge byAddress(m_ca, name);
        QVERIFY(byAddress.serve(QHostAddress("127.0.0.240"), EdgeBehaviour::clean));
        const ScanResult r =
            QCoro::waitFor(testIpRealDelay("127.0.0.240", ProbeTarget{name, kUuid, "/ws", byAddress.port()}));
        QVERIFY(r.ok);
        QCOMPARE(byAddress.hellos().last().serverName, QString());

        // Another address is a wrong name.
        const ScanResult other =
            QCoro::waitFor(testIpRealDelay("127.0.0.240", ProbeTarget{"127.0.0.10", kUuid, "/ws", byAddress.port()}));
        QCOMPARE(other.failure, ProbeFailure::tlsWrongName);
    }

    // A chain that passed once passes again only for the name it passed
    // for: the same edge certificate asked for under another name fails.
    void passedChainIsBoundToItsName()
    {
        const QString ip = serve(EdgeBehaviour::clean);
        QVERIFY(probe(ip).result.ok);
        const ScanResult other =
            QCoro::waitFor(testIpRealDelay(ip, ProbeTarget{"other.lab.test", kUuid, "/ws", m_edge->port()}));
        QVERIFY(!other.ok);
        QCOMPARE(other.failure, ProbeFailure::tlsWrongName);
        QVERIFY(probe(ip).result.ok);
    }

    // Every probe is a full handshake of its own: no hello offers to resume a
    // session an earlier probe was given.
    void probesNeverResumeASession()
    {
        const QString ip = serve(EdgeBehaviour::clean);
        const qsizetype before = m_edge->hellos().size();
        QVERIFY(probe(ip).result.ok);
        QVERIFY(probe(ip).result.ok);
        const QList<SeenHello> hellos = m_edge->hellos().mid(before);
        QCOMPARE(hellos.size(), 6);
        for (const SeenHello &hello : hellos)
            QVERIFY(!hello.offersResumption);
    }

    void refusedConnectionFailsAtOnce()
    {
        const Timed t = probe(QStringLiteral("127.0.0.250"));
        QCOMPARE(t.result, (ScanResult{QStringLiteral("127.0.0.250"), false, 0}));
        QCOMPARE(t.result.failure, ProbeFailure::refused);
        QVERIFY(t.ms < 1000);
    }

    void badUuidFailsAfterTheUpgrade()
    {
        const QString ip = serve(EdgeBehaviour::clean);
        const int before = int(m_edge->transcripts().size());
        const Timed t = probe(ip, QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f"));
        QCOMPARE(t.result, (ScanResult{ip, false, 0}));
        QTRY_COMPARE(m_edge->transcripts().size(), before + 1);
        const QByteArray sent = m_edge->transcripts().last();
        QVERIFY(sent.startsWith("GET /ws HTTP/1.1\r\n"));
        QVERIFY(sent.endsWith("\r\n\r\n")); // the upgrade went out, no frame followed
    }

    // Texts a resolver reads as some other host than they show: refused before
    // any connect, though an edge listens on every loopback address.
    void unplainAddressNeverConnects_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::newRow("three octets") << "127.0.11";
        QTest::newRow("octal") << "0177.0.0.1";
        QTest::newRow("hex") << "0x7f.0.0.1";
        QTest::newRow("zero-padded") << "127.000.000.011";
        QTest::newRow("trailing space") << "127.0.0.1 ";
    }
    void unplainAddressNeverConnects()
    {
        QFETCH(QString, ip);
        FakeEdge everywhere(m_ca, kDomain);
        QVERIFY(everywhere.serve(QHostAddress::AnyIPv4, EdgeBehaviour::clean));
        QElapsedTimer timer;
        timer.start();
        const ScanResult r = QCoro::waitFor(testIpRealDelay(ip, ProbeTarget{kDomain, kUuid, "/ws", everywhere.port()}));
        QCOMPARE(r, (ScanResult{ip, false, 0}));
        QCOMPARE(r.failure, ProbeFailure::badAddress);
        QVERIFY(timer.elapsed() < 200);
        QVERIFY(acceptedNothingEarlier(everywhere));
    }

    // A name OpenSSL would take as "no name to check": refused before any
    // connect, though an edge answers every loopback address.
    void unusableServerNameNeverConnects_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::newRow("empty") << "";
        QTest::newRow("NUL") << QString(QChar(0));
        QTest::newRow("NUL after a trusted name") << kDomain + QChar(0) + QStringLiteral(".evil.test");
        QTest::newRow("space") << "edge lab.test";
    }
    void unusableServerNameNeverConnects()
    {
        QFETCH(QString, domain);
        FakeEdge everywhere(m_ca, kDomain);
        QVERIFY(everywhere.serve(QHostAddress::AnyIPv4, EdgeBehaviour::clean));
        const ScanResult r =
            QCoro::waitFor(testIpRealDelay("127.0.0.77", ProbeTarget{domain, kUuid, "/ws", everywhere.port()}));
        QCOMPARE(r, (ScanResult{"127.0.0.77", false, 0}));
        QCOMPARE(r.failure, ProbeFailure::badServerName);
        QVERIFY(acceptedNothingEarlier(everywhere));
    }

    // The SYN goes unanswered: the connect gives up at its own bound.
    void droppedSynEndsAtTheConnectBound()
    {
        SynDropListener filtered(QHostAddress("127.0.0.200"));
        QVERIFY(filtered.ok());
        ScanOptions options;
        options.connectTimeout = std::chrono::milliseconds(400);
        QElapsedTimer timer;
        timer.start();
        const ScanResult r = QCoro::waitFor(
            testIpRealDelay("127.0.0.200", ProbeTarget{kDomain, kUuid, "/ws", filtered.port()}, nullptr, options));
        QCOMPARE(r, (ScanResult{"127.0.0.200", false, 0}));
        QCOMPARE(r.failure, ProbeFailure::connectTimeout);
        QVERIFY2(timer.elapsed() >= 390 && timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
    }

    void probesLeaveNoConnectionOpen()
    {
        QTRY_COMPARE(m_edge->openConnections(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTunnelProbe)
#include "test_tunnel_probe.moc"
