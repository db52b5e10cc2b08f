#include "engine/vless_scanner.h"

#include "engine/byte_reader.h"
#include "engine/probe_wire.h"
#include "engine/socket_event.h"
#include "engine/tls_context.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTimer>

#include <chrono>

namespace mosswick {

namespace {

using namespace std::chrono_literals;

constexpr auto kHandshakeLimit = 2400ms;
constexpr auto kFlushLimit = 2400ms;
constexpr auto kTunnelReplyTime = 2400ms;
constexpr qsizetype kUpgradeReplyMax = 4096;
constexpr qsizetype kTunnelReplyEnough = 8192;
constexpr auto kPauseBetweenProbes = 60ms;

// A step before the tunnel reply failed: the probe ends with (ip, false, 0).
struct ProbeAbandoned {
    ProbeFailure why = ProbeFailure::tlsOther;
};

ScanResult failed(const QString &ip, ProbeFailure why = ProbeFailure::aborted)
{
    return ScanResult{ip, false, 0, why};
}

// The probe's one socket: plain TCP first, then TLS on the same object. While
// open it is known to the scan's abort handle; on every path it is
// unregistered and destroyed.
class ProbeSocket
{
public:
    explicit ProbeSocket(ScanAbortPtr abort)
        : m_abort(std::move(abort))
        , m_socket(new QSslSocket)
    {
        m_socket->setProxy(QNetworkProxy::NoProxy);
        m_socket->setSslConfiguration(probeTlsConfiguration());
    }
    ProbeSocket(const ProbeSocket &) = delete;
    ProbeSocket &operator=(const ProbeSocket &) = delete;
    ~ProbeSocket()
    {
        if (m_abort)
            m_abort->unregisterSocket(m_socket);
        m_socket->abort();       // closes the connection at once
        m_socket->deleteLater(); // a queued socket event may still name it
    }

    QSslSocket *socket() const { return m_socket; }

    // An aborted scan destroys the socket right here; the next wait sees it.
    void registerWithScan()
    {
        if (m_abort)
            m_abort->registerSocket(m_socket);
    }

private:
    ScanAbortPtr m_abort;
    QSslSocket *m_socket;
};

bool isOpen(QAbstractSocket *socket)
{
    return socket->state() == QAbstractSocket::ConnectedState;
}

// Bounded: a filtered address drops the SYN silently, and the system would
// retry for a minute or more.
QCoro::Task<> waitConnected(QSslSocket *socket, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (socket->state() == QAbstractSocket::HostLookupState
           || socket->state() == QAbstractSocket::ConnectingState) {
        if (deadline.hasExpired())
            throw ProbeAbandoned{ProbeFailure::connectTimeout};
        co_await SocketEvent(socket, std::chrono::milliseconds(deadline.remainingTime()));
    }
    if (!isOpen(socket))
        throw ProbeAbandoned{ProbeFailure::refused};
    // Without it the upgrade request, written right behind the TLS 1.3
    // Finished, waits for that record's ACK: a round trip (or a delayed ACK)
    // that is no part of the exchange would be added to every delay.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

// `domain` goes out as SNI and is the name the certificate must match.
QCoro::Task<> tlsHandshake(QSslSocket *socket, QString domain)
{
    const QDeadlineTimer deadline(kHandshakeLimit);
    socket->setPeerVerifyName(domain);
    socket->startClientEncryption();
    while (!socket->isEncrypted()) {
        if (!isOpen(socket) || deadline.hasExpired())
            throw ProbeAbandoned{};
        co_await SocketEvent(socket, std::chrono::milliseconds(deadline.remainingTime()));
    }
}

QCoro::Task<> sendAll(QSslSocket *socket, QByteArray bytes)
{
    if (socket->write(bytes) != bytes.size())
        throw ProbeAbandoned{};
    const QDeadlineTimer deadline(kFlushLimit);
    while (socket->bytesToWrite() > 0 || socket->encryptedBytesToWrite() > 0) {
        if (!isOpen(socket) || deadline.hasExpired())
            throw ProbeAbandoned{};
        co_await SocketEvent(socket, std::chrono::milliseconds(deadline.remainingTime()));
    }
}

// Up to and including the first CR LF CR LF, at most kUpgradeReplyMax bytes,
// or whatever came before the data ended. A stalled wait (ReadTimeout) fails.
QCoro::Task<QByteArray> readUpgradeReply(ByteReader *reader)
{
    static constexpr char kEnd[] = "\r\n\r\n";
    QByteArray reply;
    int matched = 0;
    while (reply.size() < kUpgradeReplyMax) {
        const std::optional<char> byte = co_await reader->nextByte();
        if (!byte) {
            if (reply.isEmpty())
                throw ProbeAbandoned{};
            break;
        }
        reply += *byte;
        if (*byte == kEnd[matched]) {
            if (++matched == 4)
                break;
        } else {
            matched = *byte == '\r' ? 1 : 0;
        }
    }
    co_return reply;
}

// Everything after the upgrade reply, searched for the 204 after every piece,
// for at most kTunnelReplyTime in total.
QCoro::Task<QByteArray> readTunnelReply(ByteReader *reader)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + kTunnelReplyTime;
    QByteArray collected;
    while (collected.size() < kTunnelReplyEnough) {
        const auto left = deadline - Clock::now();
        if (left < 1us)
            break;
        std::optional<QByteArray> chunk;
        try {
            chunk = co_await reader->nextChunk(std::chrono::ceil<std::chrono::milliseconds>(left));
        } catch (const ReadTimeout &) {
            break;
        }
        if (!chunk || chunk->isEmpty())
            break;
        collected += *chunk;
        if (tunnelReplySucceeded(collected))
            break;
    }
    co_return collected;
}

// QCoro::sleepFor runs a coarse timer, which may end a pause up to 5% early.
QCoro::Task<> pause(std::chrono::milliseconds length)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(length);
    co_await timer;
}

} // namespace

QCoro::Task<ScanResult> runSingleProbe(QString ip, QString domain, QString uuid, ScanAbortPtr abort,
                                       QString path, int port, ScanOptions options)
{
    // The first socket of the process loads the TLS backend and the system
    // roots: a one-time cost that is no part of this address's delay.
    ProbeSocket probe(abort);
    QElapsedTimer stopwatch; // monotonic
    stopwatch.start();
    QSslSocket *socket = probe.socket();
    QByteArray tunnelReply;
    try {
        // Only the plain dotted form: QHostAddress would also read "104.16" or
        // "010.1.1.5" as some other host than the text names.
        if (!isPlainIpv4(ip) || port < 1 || port > 65535)
            throw ProbeAbandoned{ProbeFailure::badAddress};
        socket->connectToHost(QHostAddress(ip), quint16(port));
        probe.registerWithScan(); // also cuts short a connection attempt when the scan is aborted
        co_await waitConnected(socket, options.connectTimeout);

        // Calls with non-trivial arguments get a statement of their own before
        // they are awaited: g++ 12 mishandles such temporaries in a co_await.
        auto handshake = tlsHandshake(socket, domain);
        co_await handshake;

        ByteReader reader(socket);
        auto sendUpgrade = sendAll(socket, upgradeRequest(domain, path));
        co_await sendUpgrade;

        const QByteArray upgradeReply = co_await readUpgradeReply(&reader);
        if (!upgradeAccepted(upgradeReply))
            throw ProbeAbandoned{};

        const std::optional<QByteArray> userId = uuidBytes(uuid);
        if (!userId)
            throw ProbeAbandoned{}; // kBadUuid
        auto sendFrame = sendAll(socket, webSocketFrame(vlessPayload(*userId)));
        co_await sendFrame;

        tunnelReply = co_await readTunnelReply(&reader);
        reader.cancel();
    } catch (const ProbeAbandoned &abandoned) {
        co_return failed(ip, abandoned.why);
    } catch (const ReadTimeout &) {
        co_return failed(ip);
    }
    const int delayMs = int(stopwatch.nsecsElapsed() / 1000 / 1000);
    co_return ScanResult{ip, tunnelReplySucceeded(tunnelReply), delayMs};
}

QCoro::Task<ScanResult> testIpRealDelay(QString ip, QString domain, QString uuid, QString path, int port,
                                        ScanAbortPtr abort, ScanOptions options)
{
    const auto aborted = [&abort] { return abort && abort->isAborted(); };
    // The probe task is made in its own statement (g++ 12, see runSingleProbe).
    const auto startProbe = [&] { return runSingleProbe(ip, domain, uuid, abort, path, port, options); };

    auto firstProbe = startProbe();
    const ScanResult first = co_await firstProbe;
    if (!first.ok)
        co_return first;
    if (aborted())
        co_return failed(ip);

    co_await pause(kPauseBetweenProbes);
    auto secondProbe = startProbe();
    const ScanResult second = co_await secondProbe;
    if (!second.ok || aborted())
        co_return failed(ip);

    co_await pause(kPauseBetweenProbes);
    auto thirdProbe = startProbe();
    const ScanResult third = co_await thirdProbe;
    if (!third.ok)
        co_return failed(ip);

    co_return ScanResult{ip, true, (first.delayMs + second.delayMs + third.delayMs) / 3};
}

} // namespace mosswick
