#include "engine/vless_scanner.h"

#include "engine/byte_reader.h"
#include "engine/probe_connection.h"
#include "engine/probe_pacer.h"
#include "engine/probe_wire.h"
#include "engine/py_compat.h"
#include "engine/tls_context.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>

namespace mosswick {

namespace {

using namespace std::chrono_literals;

constexpr auto kHandshakeLimit = 2400ms;
constexpr auto kFlushLimit = 2400ms;
// The whole upgrade reply, however it trickles in (each piece also has its own
// kPieceWait): a server dripping one byte a second would otherwise hold the
// probe for an hour.
constexpr auto kUpgradeReplyTime = 2400ms;
constexpr auto kTunnelReplyTime = 2400ms;
constexpr qsizetype kUpgradeReplyMax = 4096;
constexpr qsizetype kTunnelReplyEnough = 8192;
constexpr auto kPauseBetweenProbes = 60ms;

ScanResult failed(const QString &ip, ProbeFailure why = ProbeFailure::aborted, QString detail = {})
{
    return ScanResult{ip, false, 0, why, std::move(detail)};
}

// The probe's connection, known to the scan's abort handle while it is open;
// on every path it is unregistered before its socket is closed.
class RegisteredConnection
{
public:
    explicit RegisteredConnection(ScanAbortPtr abort)
        : m_abort(std::move(abort))
    {
    }
    RegisteredConnection(const RegisteredConnection &) = delete;
    RegisteredConnection &operator=(const RegisteredConnection &) = delete;
    ~RegisteredConnection()
    {
        if (m_abort)
            m_abort->unregisterConnection(&m_connection);
    }

    ProbeConnection *get() { return &m_connection; }

    // An aborted scan shuts the socket down right here; the next wait sees it.
    void registerWithScan()
    {
        if (m_abort)
            m_abort->registerConnection(&m_connection);
    }

private:
    ScanAbortPtr m_abort;
    ProbeConnection m_connection; // destroyed (closed) after the unregistering
};

// Up to and including the first CR LF CR LF, at most kUpgradeReplyMax bytes,
// or whatever came before the data ended; all within kUpgradeReplyTime.
QCoro::Task<QByteArray> readUpgradeReply(ByteReader *reader)
{
    static constexpr char kEnd[] = "\r\n\r\n";
    const QDeadlineTimer deadline(kUpgradeReplyTime);
    QByteArray reply;
    int matched = 0;
    while (reply.size() < kUpgradeReplyMax) {
        const auto left = std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
        std::optional<char> byte;
        try {
            byte = co_await reader->nextByte(std::min(left, kPieceWait));
        } catch (const ReadTimeout &) {
            const QString got = upgradeStatusLine(reply);
            throw ProbeAbandoned{ProbeFailure::upgradeRefused,
                                 got.isEmpty() ? QStringLiteral("no upgrade reply in time")
                                               : QStringLiteral("upgrade reply incomplete in time: ") + got};
        }
        if (!byte) {
            if (reply.isEmpty())
                throw ProbeAbandoned{ProbeFailure::upgradeRefused, QStringLiteral("closed before the upgrade reply")};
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
    // Only the plain dotted form: a resolver would also read "104.16" or
    // "010.1.1.5" as some other host than the text names.
    if (!isPlainIpv4(ip) || port < 1 || port > 65535)
        co_return failed(ip, ProbeFailure::badAddress);
    probeTlsContext(); // the roots load once, before any stopwatch starts
    if (options.pacer) {
        auto slot = options.pacer->nextSlot(abort);
        if (!co_await slot)
            co_return failed(ip, ProbeFailure::aborted);
    }

    RegisteredConnection probe(abort);
    ProbeConnection *connection = probe.get();
    QElapsedTimer stopwatch; // monotonic
    stopwatch.start();
    QByteArray tunnelReply;
    try {
        // Calls with non-trivial arguments get a statement of their own before
        // they are awaited: g++ 12 mishandles such temporaries in a co_await.
        auto connect = connection->connectTo(ip, quint16(port), options.connectTimeout);
        probe.registerWithScan(); // also cuts short a connection attempt when the scan is aborted
        co_await connect;

        auto handshake = connection->handshake(domain, kHandshakeLimit);
        co_await handshake;

        ByteReader reader(connection);
        auto sendUpgrade = connection->writeAll(upgradeRequest(domain, path), kFlushLimit);
        co_await sendUpgrade;

        const QByteArray upgradeReply = co_await readUpgradeReply(&reader);
        if (!upgradeAccepted(upgradeReply))
            throw ProbeAbandoned{ProbeFailure::upgradeRefused, upgradeStatusLine(upgradeReply)};

        const std::optional<QByteArray> userId = uuidBytes(uuid);
        if (!userId)
            throw ProbeAbandoned{ProbeFailure::tunnelSilent, kBadUuid};
        auto sendFrame = connection->writeAll(webSocketFrame(vlessPayload(*userId)), kFlushLimit);
        co_await sendFrame;

        tunnelReply = co_await readTunnelReply(&reader);
        reader.cancel();
    } catch (const ProbeAbandoned &abandoned) {
        if (connection->isAborted())
            co_return failed(ip, ProbeFailure::aborted);
        co_return failed(ip, abandoned.why, abandoned.detail);
    }
    const int delayMs = int(stopwatch.nsecsElapsed() / 1000 / 1000);
    if (tunnelReplySucceeded(tunnelReply))
        co_return ScanResult{ip, true, delayMs};
    const ProbeFailure why = connection->isAborted() ? ProbeFailure::aborted : ProbeFailure::tunnelSilent;
    co_return ScanResult{ip, false, delayMs, why};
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
    if (!second.ok)
        co_return failed(ip, second.failure, second.failureDetail);
    if (aborted())
        co_return failed(ip);

    co_await pause(kPauseBetweenProbes);
    auto thirdProbe = startProbe();
    const ScanResult third = co_await thirdProbe;
    if (!third.ok)
        co_return failed(ip, third.failure, third.failureDetail);

    co_return ScanResult{ip, true, (first.delayMs + second.delayMs + third.delayMs) / 3};
}

} // namespace mosswick
