#pragma once

// A scriptable TLS edge on loopback: each listening address plays one
// behaviour, good or hostile. It records what probes send (ClientHello server
// name and ALPN, the decrypted bytes of every connection) and how many
// connections are open at once.

#include "lab_ca.h"

#include <QHostAddress>
#include <QList>
#include <QObject>

#include <chrono>
#include <memory>

class QTcpServer;

namespace mosswick::lab {

enum class EdgeBehaviour {
    clean,              // 101, then a frame holding "HTTP/1.1 204 No Content"
    cleanOnePiece,      // the 101 and the 204 frame in one write
    forbidden,          // 403 to the upgrade, connection kept open
    okThroughTunnel,    // 101, then "HTTP/1.1 200 OK" through the tunnel, kept open
    silentAfterUpgrade, // 101, the frame is never answered
    closeAfterTls,      // the connection is closed right after the handshake
    endlessHeader,      // over 4096 bytes of reply header with no blank line, then silence
    stalledHandshake,   // TCP accepted, TLS never answered
    wrongName,          // certificate for another name
    selfSigned,         // certificate for the name, signed by itself
    expired,            // certificate for the name, expired
    late204,            // 101, then the 204 only after the probe's 2.4 s budget
    drippingUpgrade,    // the 101 reply one byte every 100 ms (about 13 s in all)
    okThenCloseNotify,  // 101, "HTTP/1.1 200 OK" through the tunnel, then TLS close_notify; TCP stays open
    // Replies that never went through a tunnel, though they hold the words:
    refusedRef101,      // "403 Forbidden (ref 1011)" to the upgrade, then a 204 frame
    speaksFirst,        // right after TLS, unasked: a 101 and a raw 204, never reading the request
    raw204AfterRefusal, // "400 Bad Request (101 expected)", then a raw 204 (no frame)
    hugeUpgradeHeader,  // a 101 whose header runs 10 MB, then a blank line and a 204 frame
    split204,           // 101, then the 204 split over two frames sent apart
    alertAfterUpgrade,  // 101, then a fatal TLS alert instead of an answer
    tls11ServerHello,   // answers the hello with a TLS 1.1 ServerHello
    protocolAlert,      // answers the hello with a protocol_version alert
    dripBody,           // 101, a 200 announcing 1 MB, then its body one byte every 100 ms
    pingsAfterHead,     // 101, a 200 announcing 1 MB, then only WebSocket pings, every 100 ms
};

struct SeenHello {
    QString serverName;
    QList<QByteArray> alpn;
    bool offersResumption = false;
};

class FakeEdge : public QObject
{
public:
    FakeEdge(LabCa &ca, QString domain);
    ~FakeEdge() override;

    // Listens on `address` with the edge's one port (picked by the OS at the
    // first call). Any address (QHostAddress::AnyIPv4) serves the whole of 127/8.
    bool serve(const QHostAddress &address, EdgeBehaviour behaviour);
    quint16 port() const { return m_port; }

    // Delay before a clean edge answers the frame (lets probes overlap).
    void setAnswerDelay(std::chrono::milliseconds delay) { m_answerDelay = delay; }

    int openConnections() const { return m_open; }
    int maxOpenConnections() const { return m_maxOpen; }
    int acceptedConnections() const { return m_accepted; }
    // Tunnel requests received and not yet answered, now and at most: each is
    // one probe in flight, whatever the timing of connection closes.
    int pendingAnswers() const { return m_pendingAnswers; }
    int maxPendingAnswers() const { return m_maxPendingAnswers; }
    void resetPeak() { m_maxPendingAnswers = m_pendingAnswers; }
    QList<SeenHello> hellos() const { return m_hellos; }
    // Decrypted bytes received on each TLS connection, in accept order.
    QList<QByteArray> transcripts() const;

private:
    class Connection;
    friend class Connection;
    void accept(qintptr descriptor, EdgeBehaviour behaviour);
    void closed();

    LabCa &m_ca;
    QString m_domain;
    quint16 m_port = 0;
    std::chrono::milliseconds m_answerDelay{0};
    QList<QTcpServer *> m_servers;
    QList<std::shared_ptr<QByteArray>> m_transcripts;
    QList<SeenHello> m_hellos;
    int m_open = 0;
    int m_maxOpen = 0;
    int m_accepted = 0;
    int m_pendingAnswers = 0;
    int m_maxPendingAnswers = 0;
};

} // namespace mosswick::lab
