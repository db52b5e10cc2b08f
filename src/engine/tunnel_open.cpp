#include "engine/tunnel_open.h"

#include "engine/ipv4_address.h"
#include "engine/probe_wire.h"
#include "engine/server_name.h"
#include "engine/tls_context.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

namespace mosswick {

namespace {

using namespace std::chrono_literals;

// The whole upgrade reply, however it trickles in (each piece also has its own
// kPieceWait): a server dripping one byte a second would otherwise hold the
// probe for an hour.
constexpr auto kUpgradeReplyTime = 2400ms;
constexpr qsizetype kUpgradeReplyMax = 4096;

// Up to and including the first CR LF CR LF, at most kUpgradeReplyMax bytes,
// or whatever came before the data ended; all within kUpgradeReplyTime.
QCoro::Task<QByteArray> readUpgradeReply(ProbeConnection *connection, ByteReader *reader)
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
            if (std::optional<ProbeAbandoned> tls = connection->readFailure())
                throw *tls;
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

} // namespace

EndsOrFailure tunnelEnds(const QString &ip, const ProbeTarget &target)
{
    if (!isPlainIpv4(ip) || target.port < 1 || target.port > 65535)
        return {std::nullopt, ProbeFailure::badAddress};
    // Checked again by the handshake; a name that can't be checked against a
    // certificate never gets as far as a connect.
    std::optional<QString> serverName = serverNameOnWire(target.domain);
    if (!serverName)
        return {std::nullopt, ProbeFailure::badServerName};
    probeTlsContext();
    return {TunnelEnds{ip, target.port, std::move(*serverName), target.path, target.uuid}};
}

QCoro::Task<QByteArray> openTunnel(RegisteredConnection *probe, ByteReader *reader, TunnelEnds ends,
                                   std::chrono::milliseconds connectTimeout, ProbePhases *phases)
{
    ProbeConnection *connection = probe->get();
    QElapsedTimer stopwatch;
    stopwatch.start();
    qint64 stepStartUs = 0;
    const auto stepDone = [&](qint64 ProbePhases::*step) {
        const qint64 nowUs = stopwatch.nsecsElapsed() / 1000;
        if (phases)
            phases->*step = nowUs - stepStartUs;
        stepStartUs = nowUs;
    };
    // Calls with non-trivial arguments get a statement of their own before
    // they are awaited: g++ 12 mishandles such temporaries in a co_await.
    auto connect = connection->connectTo(ends.ip, quint16(ends.port), connectTimeout);
    probe->registerWithScan(); // also cuts short a connection attempt when the scan is aborted
    co_await connect;
    stepDone(&ProbePhases::connectUs);

    auto handshake = connection->handshake(ends.serverName, kHandshakeLimit);
    co_await handshake;
    stepDone(&ProbePhases::tlsUs);

    auto sendUpgrade = connection->writeAll(upgradeRequest(ends.serverName, ends.path), kFlushLimit);
    co_await sendUpgrade;

    auto readReply = readUpgradeReply(connection, reader);
    const QByteArray upgradeReply = co_await readReply;
    stepDone(&ProbePhases::upgradeUs);
    if (!upgradeAccepted(upgradeReply)) {
        QString status = upgradeStatusLine(upgradeReply);
        if (!upgradeReply.endsWith("\r\n\r\n"))
            status += QStringLiteral(" (the header never ended)");
        throw ProbeAbandoned{ProbeFailure::upgradeRefused, status};
    }
    const std::optional<QByteArray> userId = uuidBytes(ends.uuid);
    if (!userId)
        throw ProbeAbandoned{ProbeFailure::tunnelSilent, kBadUuid};
    co_return *userId;
}

} // namespace mosswick
