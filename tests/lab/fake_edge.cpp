#include "fake_edge.h"

#include "client_hello.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace mosswick::lab {

namespace {

using namespace std::chrono_literals;

// Hands every accepted descriptor over untouched: the edge peeks at the
// ClientHello before any TLS code reads it.
class DescriptorServer : public QTcpServer
{
public:
    DescriptorServer(std::function<void(qintptr)> onAccept, QObject *parent)
        : QTcpServer(parent), m_onAccept(std::move(onAccept)) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_onAccept(descriptor); }

private:
    std::function<void(qintptr)> m_onAccept;
};

QByteArray rawFrame(const QByteArray &payload)
{
    return QByteArray(1, char(0x82)) + char(payload.size()) + payload; // FIN binary, unmasked, short
}

QByteArray serverFrame(const QByteArray &tunnelData)
{
    // VLESS response header (version 0, no add-ons), then the data.
    return rawFrame(QByteArray("\x00\x00", 2) + tunnelData);
}

// Plaintext records, written before (or instead of) any TLS session.
const QByteArray kTls11ServerHello = QByteArray::fromHex(
    "160302002a" "020000260302" "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f" "00" "002f" "00");
const QByteArray kProtocolVersionAlert = QByteArray::fromHex("15030100020246");
const QByteArray kHandshakeFailureAlert = QByteArray::fromHex("15030300020228");

const QByteArray kSwitching = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
const QByteArray kNoContent = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n";
const QByteArray kPing = QByteArray::fromHex("8900"); // FIN ping, unmasked, empty

} // namespace

// One accepted connection: peeks the ClientHello, then plays the behaviour.
class FakeEdge::Connection : public QObject
{
public:
    Connection(FakeEdge *edge, qintptr descriptor, EdgeBehaviour behaviour)
        : QObject(edge), m_edge(edge), m_descriptor(descriptor), m_behaviour(behaviour)
    {
        if (behaviour == EdgeBehaviour::stalledHandshake) {
            startSocket(new QTcpSocket(this));
            return;
        }
        m_notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { peekHello(); });
    }

private:
    void peekHello()
    {
        QByteArray buffer(16384, Qt::Uninitialized);
        const auto n = ::recv(int(m_descriptor), buffer.data(), buffer.size(), MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) { // closed (or failed) before saying hello
            delete m_notifier;
            ::close(int(m_descriptor));
            finish();
            return;
        }
        buffer.truncate(n);
        if (n < firstRecordLength(buffer))
            return; // the rest of the record is still on its way
        delete m_notifier;
        m_notifier = nullptr;
        const auto hello = parseClientHello(buffer);
        m_edge->m_hellos << (hello ? SeenHello{hello->serverName, hello->alpn, hello->offersResumption} : SeenHello{});
        if (m_behaviour == EdgeBehaviour::tls11ServerHello || m_behaviour == EdgeBehaviour::protocolAlert) {
            const QByteArray &answer
                = m_behaviour == EdgeBehaviour::tls11ServerHello ? kTls11ServerHello : kProtocolVersionAlert;
            ::recv(int(m_descriptor), buffer.data(), size_t(n), MSG_DONTWAIT); // the hello, answered raw
            ::send(int(m_descriptor), answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            startSocket(new QTcpSocket(this));
            return;
        }
        startTls();
    }

    void startSocket(QTcpSocket *socket)
    {
        m_socket = socket;
        socket->setSocketDescriptor(m_descriptor);
        connect(socket, &QAbstractSocket::disconnected, this, [this] { finish(); });
        if (socket->state() != QAbstractSocket::ConnectedState)
            finish();
    }

    void startTls()
    {
        auto *ssl = new QSslSocket(this);
        QString name = m_edge->m_domain;
        LeafKind kind = LeafKind::valid;
        if (m_behaviour == EdgeBehaviour::wrongName)
            name = QStringLiteral("someone-else.test");
        else if (m_behaviour == EdgeBehaviour::selfSigned)
            kind = LeafKind::selfSigned;
        else if (m_behaviour == EdgeBehaviour::expired)
            kind = LeafKind::expired;
        const LeafFiles files = m_edge->m_ca.leaf(name, kind);
        ssl->setLocalCertificate(loadCertificate(files));
        ssl->setPrivateKey(loadKey(files));
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone); // the client has no certificate
        m_transcript = std::make_shared<QByteArray>();
        m_edge->m_transcripts << m_transcript;
        connect(ssl, &QSslSocket::encrypted, this, [this] { onEncrypted(); });
        connect(ssl, &QIODevice::readyRead, this, [this] { onData(); });
        startSocket(ssl);
        if (m_socket)
            ssl->startServerEncryption();
    }

    void onEncrypted()
    {
        if (m_behaviour == EdgeBehaviour::closeAfterTls)
            m_socket->disconnectFromHost();
        if (m_behaviour == EdgeBehaviour::speaksFirst) {
            m_socket->write(kSwitching + kNoContent);
            m_upgraded = m_frameSeen = true; // whatever the probe sends is never read
        }
    }

    void onData()
    {
        const QByteArray bytes = m_socket->readAll();
        *m_transcript += bytes;
        if (!m_upgraded) {
            if (!m_transcript->contains("\r\n\r\n"))
                return;
            m_upgraded = true;
            answerUpgrade();
        } else if (!m_frameSeen) {
            m_frameSeen = true;
            answerFrame();
        }
    }

    void answerUpgrade()
    {
        switch (m_behaviour) {
        case EdgeBehaviour::forbidden:
            m_socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
            return;
        case EdgeBehaviour::endlessHeader:
            m_socket->write("HTTP/1.1 400 Bad Request\r\nX-Filler: " + QByteArray(6000, 'a'));
            return;
        case EdgeBehaviour::drippingUpgrade:
            drip(kSwitching);
            return;
        case EdgeBehaviour::cleanOnePiece:
            m_socket->write(kSwitching + serverFrame(kNoContent));
            m_frameSeen = true;
            return;
        case EdgeBehaviour::refusedRef101:
            m_socket->write("HTTP/1.1 403 Forbidden (ref 1011)\r\nContent-Length: 0\r\n\r\n");
            return;
        case EdgeBehaviour::raw204AfterRefusal:
            m_socket->write("HTTP/1.1 400 Bad Request (101 expected)\r\nContent-Length: 0\r\n\r\n");
            return;
        case EdgeBehaviour::hugeUpgradeHeader:
            m_socket->write("HTTP/1.1 101 Switching Protocols\r\nX-Filler: " + QByteArray(10 << 20, 'a') + "\r\n\r\n"
                            + serverFrame(kNoContent));
            m_frameSeen = true;
            return;
        default:
            m_socket->write(kSwitching);
        }
    }

    void answerFrame()
    {
        QPointer<QTcpSocket> socket = m_socket;
        const auto send = [socket](QByteArray data) {
            if (socket)
                socket->write(serverFrame(data));
        };
        switch (m_behaviour) {
        case EdgeBehaviour::clean:
        case EdgeBehaviour::wrongName: // the certificate edges answer like a clean one:
        case EdgeBehaviour::selfSigned: // only verification stands between them and "clean"
        case EdgeBehaviour::expired: {
            FakeEdge *edge = m_edge;
            edge->m_maxPendingAnswers = std::max(edge->m_maxPendingAnswers, ++edge->m_pendingAnswers);
            QTimer::singleShot(m_edge->m_answerDelay, edge, [send, edge] {
                --edge->m_pendingAnswers;
                send(kNoContent);
            });
            return;
        }
        case EdgeBehaviour::okThroughTunnel:
            send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
            return;
        case EdgeBehaviour::refusedRef101:
            send(kNoContent);
            return;
        case EdgeBehaviour::raw204AfterRefusal:
            m_socket->write(kNoContent);
            return;
        case EdgeBehaviour::split204:
            m_socket->write(serverFrame(kNoContent.left(10)));
            QTimer::singleShot(20ms, this, [socket] {
                if (socket)
                    socket->write(rawFrame(kNoContent.mid(10)));
            });
            return;
        case EdgeBehaviour::dripBody:
        case EdgeBehaviour::pingsAfterHead:
            send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
            dripFrames(m_behaviour == EdgeBehaviour::dripBody ? rawFrame("x") : kPing);
            return;
        case EdgeBehaviour::alertAfterUpgrade:
            // Past the TLS layer, straight onto the connection, as a peer
            // aborting its session (say, a refused renegotiation) would.
            m_socket->flush();
            ::send(int(m_descriptor), kHandshakeFailureAlert.constData(), size_t(kHandshakeFailureAlert.size()),
                   MSG_NOSIGNAL);
            return;
        case EdgeBehaviour::okThenCloseNotify:
            send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
            // A second descriptor keeps the TCP connection open while the TLS
            // layer says goodbye and closes its own.
            m_keptOpen = ::dup(int(m_descriptor));
            m_socket->disconnectFromHost();
            return;
        case EdgeBehaviour::late204:
            QTimer::singleShot(2600ms, this, [send] { send(kNoContent); });
            return;
        default:
            return; // silent
        }
    }

    void drip(QByteArray rest)
    {
        QPointer<QTcpSocket> socket = m_socket;
        if (!socket || rest.isEmpty())
            return;
        socket->write(rest.left(1));
        QTimer::singleShot(100ms, this, [this, rest] { drip(rest.mid(1)); });
    }

    void dripFrames(const QByteArray &frame)
    {
        if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
            m_socket->write(frame);
            QTimer::singleShot(100ms, this, [this, frame] { dripFrames(frame); });
        }
    }

    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        if (m_keptOpen >= 0) // past any probe's budget, so only close_notify can end its reading
            QTimer::singleShot(3s, m_edge, [fd = m_keptOpen] { ::close(fd); });
        m_edge->closed();
        deleteLater();
    }

    FakeEdge *m_edge;
    qintptr m_descriptor;
    EdgeBehaviour m_behaviour;
    QSocketNotifier *m_notifier = nullptr;
    QTcpSocket *m_socket = nullptr;
    std::shared_ptr<QByteArray> m_transcript;
    bool m_upgraded = false;
    bool m_frameSeen = false;
    bool m_finished = false;
    int m_keptOpen = -1;
};

FakeEdge::FakeEdge(LabCa &ca, QString domain)
    : m_ca(ca), m_domain(std::move(domain))
{
    for (LeafKind kind : {LeafKind::valid, LeafKind::selfSigned, LeafKind::expired})
        m_ca.leaf(m_domain, kind); // made up front: openssl must not run while a probe waits
    m_ca.leaf(QStringLiteral("someone-else.test"));
}

FakeEdge::~FakeEdge() = default;

bool FakeEdge::serve(const QHostAddress &address, EdgeBehaviour behaviour)
{
    auto *server = new DescriptorServer([this, behaviour](qintptr fd) { accept(fd, behaviour); }, this);
    if (!server->listen(address, m_port)) {
        delete server;
        return false;
    }
    m_port = server->serverPort();
    m_servers << server;
    return true;
}

void FakeEdge::accept(qintptr descriptor, EdgeBehaviour behaviour)
{
    ++m_accepted;
    m_maxOpen = std::max(m_maxOpen, ++m_open);
    new Connection(this, descriptor, behaviour);
}

void FakeEdge::closed()
{
    --m_open;
}

QList<QByteArray> FakeEdge::transcripts() const
{
    QList<QByteArray> out;
    for (const auto &t : m_transcripts)
        out << *t;
    return out;
}

} // namespace mosswick::lab
