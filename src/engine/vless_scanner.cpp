#include "engine/vless_scanner.h"

#include "engine/byte_reader.h"
#include "engine/probe_connection.h"
#include "engine/probe_pacer.h"
#include "engine/probe_wire.h"
#include "engine/py_compat.h"
#include "engine/server_name.h"
#include "engine/tls_context.h"
#include "engine/tunnel_open.h"
#include "engine/tunnel_stream.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>

namespace mosswick {

namespace {

using namespace std::chrono_literals;

constexpr auto kTunnelReplyTime = 2400ms;
constexpr qsizetype kTunnelReplyEnough = 8192;
constexpr qsizetype kShownHeadBytes = 64; // of a refused tunnel answer, for the failure's detail
constexpr auto kPauseBetweenProbes = 60ms;
constexpr int kProbesPerTest = 3;

ScanResult failed(const QString &ip, ProbeFailure why = ProbeFailure::aborted, QString detail = {})
{
    return ScanResult{ip, false, 0, why, std::move(detail)};
}

struct TunnelVerdict {
    bool passed = false;
    QString detail = {};
};

// The tunnel's answer, read as WebSocket frames carrying a VLESS response: it
// passes only when the tunnelled bytes begin with a 204 status line. At most
// kTunnelReplyEnough bytes within kTunnelReplyTime.
QCoro::Task<TunnelVerdict> readTunnelReply(ByteReader *reader)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + kTunnelReplyTime;
    TunnelStream stream;
    QByteArray head; // the first tunnelled bytes: the status line, or enough of it to say
    qsizetype collected = 0;
    const auto refusal = [&head] {
        return head.isEmpty() ? QString()
                              : QStringLiteral("through the tunnel: ") + upgradeStatusLine(head.left(kShownHeadBytes));
    };
    while (collected < kTunnelReplyEnough) {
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
        collected += chunk->size();
        QByteArray tunnelled;
        stream.feed(*chunk, tunnelled);
        head += tunnelled.left(kShownHeadBytes - head.size());
        if (const std::optional<bool> is204 = startsWithStatus204(head))
            co_return TunnelVerdict{*is204, *is204 ? QString() : refusal()};
        if (stream.state() == TunnelStream::State::broken)
            co_return TunnelVerdict{false, stream.problem()};
        if (stream.state() == TunnelStream::State::closed)
            co_return TunnelVerdict{false, QStringLiteral("closed by the server")};
    }
    co_return TunnelVerdict{false, refusal()};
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

QCoro::Task<ScanResult> runSingleProbe(QString ip, ProbeTarget target, ScanAbortPtr abort, ScanOptions options)
{
    EndsOrFailure checked = tunnelEnds(ip, target);
    if (!checked.ends)
        co_return failed(ip, checked.failure);
    if (options.pacer) {
        auto slot = options.pacer->nextSlot(abort);
        if (!co_await slot)
            co_return failed(ip, ProbeFailure::aborted);
    }

    RegisteredConnection probe(abort);
    ProbeConnection *connection = probe.get();
    QElapsedTimer stopwatch; // monotonic
    stopwatch.start();
    TunnelVerdict verdict;
    ProbePhases phases;
    try {
        ByteReader reader(connection);
        auto open = openTunnel(&probe, &reader, std::move(*checked.ends), options.connectTimeout, &phases);
        const QByteArray userId = co_await open;
        auto sendFrame = connection->writeAll(webSocketFrame(vlessPayload(userId)), kFlushLimit);
        co_await sendFrame;

        verdict = co_await readTunnelReply(&reader);
        reader.cancel();
    } catch (const ProbeAbandoned &abandoned) {
        if (connection->isAborted())
            co_return failed(ip, ProbeFailure::aborted);
        co_return failed(ip, abandoned.why, abandoned.detail);
    }
    const qint64 elapsedUs = stopwatch.nsecsElapsed() / 1000;
    const int delayMs = int(elapsedUs / 1000);
    if (probeTraceOn()) {
        phases.replyUs = elapsedUs - phases.connectUs - phases.tlsUs - phases.upgradeUs;
        traceProbe(ip, verdict.passed, phases);
    }
    if (verdict.passed)
        co_return ScanResult{ip, true, delayMs};
    if (connection->isAborted())
        co_return ScanResult{ip, false, delayMs, ProbeFailure::aborted};
    // A TLS failure (an alert, say after a renegotiation) ended the data: say so.
    if (const std::optional<ProbeAbandoned> tls = connection->readFailure())
        co_return ScanResult{ip, false, delayMs, tls->why, tls->detail};
    co_return ScanResult{ip, false, delayMs, ProbeFailure::tunnelSilent, verdict.detail};
}

QCoro::Task<ScanResult> testIpRealDelay(QString ip, ProbeTarget target, ScanAbortPtr abort, ScanOptions options)
{
    int totalMs = 0;
    for (int probe = 0; probe < kProbesPerTest; ++probe) {
        if (probe > 0) {
            if (abort && abort->isAborted())
                co_return failed(ip);
            co_await pause(kPauseBetweenProbes);
        }
        // The probe task is made in its own statement: g++ 12 mishandles the
        // argument copies inside a co_await expression.
        auto running = runSingleProbe(ip, target, abort, options);
        const ScanResult result = co_await running;
        if (!result.ok) // the first failure as it came; a later one without its delay
            co_return probe == 0 ? result : failed(ip, result.failure, result.failureDetail);
        totalMs += result.delayMs;
    }
    co_return ScanResult{ip, true, totalMs / kProbesPerTest};
}

} // namespace mosswick
