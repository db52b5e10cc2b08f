#include "engine/tunnel_channel.h"

#include "engine/probe_wire.h"
#include "engine/tunnel_open.h"

namespace mosswick {

namespace {

constexpr qsizetype kReadBytes = 64 * 1024; // taken from the connection at a time
constexpr qsizetype kMostFrame = 16 * 1024; // webSocketFrame's 16-bit length form holds it

std::chrono::milliseconds remaining(const QDeadlineTimer &deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

// A failure of the TLS with the download host: the host's, not the edge's.
ProbeAbandoned TunnelChannel::hostTlsFailure(const QString &detail) const
{
    return {ProbeFailure::downloadFailed, QStringLiteral("TLS with %1: %2")
                                              .arg(QString::fromLatin1(m_host),
                                                   detail.isEmpty() ? QStringLiteral("failed") : detail)};
}

TunnelChannel::TunnelChannel(ProbeConnection *connection, QByteArray buffered, QByteArray userId, QString host,
                             quint16 port)
    : m_connection(connection), m_raw(std::move(buffered)), m_userId(std::move(userId)), m_host(host.toLatin1()),
      m_port(port)
{
}

TunnelChannel::~TunnelChannel() = default;

QCoro::Task<> TunnelChannel::sendRaw(QByteArray bytes)
{
    if (!m_headerSent) {
        m_headerSent = true;
        bytes = vlessRequest(m_userId, m_host, m_port, bytes);
    }
    QByteArray frames;
    for (qsizetype at = 0; at < bytes.size(); at += kMostFrame)
        frames += webSocketFrame(bytes.mid(at, kMostFrame));
    auto write = m_connection->writeAll(frames, kFlushLimit);
    co_await write;
}

QCoro::Task<> TunnelChannel::send(QByteArray bytes)
{
    if (m_tls) {
        if (!bytes.isEmpty() && !m_tls->write(bytes))
            throw *failure();
        bytes = m_tls->takeOutgoing();
    }
    auto write = sendRaw(bytes);
    co_await write;
}

bool TunnelChannel::hasOutgoing() const
{
    return m_tls && m_tls->hasOutgoing();
}

ProbeConnection::Read TunnelChannel::readTunnel(QByteArray &into)
{
    into.truncate(0); // keeps its capacity: no allocation per piece
    while (true) {
        if (!m_raw.isEmpty()) {
            m_stream.feed(m_raw, into);
            m_raw.truncate(0); // keeps its capacity for the next read
            if (m_stream.state() != TunnelStream::State::open)
                m_tunnelEnded = true;
            if (!into.isEmpty())
                return ProbeConnection::Read::data;
        }
        if (m_tunnelEnded)
            return ProbeConnection::Read::ended;
        const ProbeConnection::Read read = m_connection->readNow(m_raw, kReadBytes);
        if (read == ProbeConnection::Read::wait)
            return read;
        if (read == ProbeConnection::Read::ended)
            m_tunnelEnded = true;
    }
}

ProbeConnection::Read TunnelChannel::readNow(QByteArray &into)
{
    if (!m_tls)
        return readTunnel(into);
    while (true) {
        const ProbeConnection::Read inner = m_tls->read(into, kReadBytes);
        if (inner != ProbeConnection::Read::wait)
            return inner;
        const ProbeConnection::Read outer = readTunnel(m_sealed);
        if (outer == ProbeConnection::Read::wait)
            return outer;
        if (outer == ProbeConnection::Read::ended)
            m_tls->endOfInput();
        else
            m_tls->feed(m_sealed);
    }
}

QCoro::Task<bool> TunnelChannel::waitReadable(std::chrono::milliseconds limit)
{
    const bool woken = co_await m_connection->waitReadable(limit);
    co_return woken;
}

QCoro::Task<> TunnelChannel::startTls(QDeadlineTimer deadline)
{
    m_tls = std::make_unique<TunnelTls>(QString::fromLatin1(m_host));
    while (!m_tls->handshake()) {
        if (const std::optional<ProbeAbandoned> failed = failure())
            throw *failed;
        if (const QByteArray hello = m_tls->takeOutgoing(); !hello.isEmpty()) {
            auto write = sendRaw(hello);
            co_await write;
        }
        const ProbeConnection::Read read = readTunnel(m_sealed);
        if (read == ProbeConnection::Read::data) {
            m_tls->feed(m_sealed);
            continue;
        }
        if (read == ProbeConnection::Read::ended) {
            if (std::optional<ProbeAbandoned> failed = failure())
                throw *failed;
            throw hostTlsFailure(QStringLiteral("closed during the handshake"));
        }
        if (deadline.hasExpired())
            throw hostTlsFailure(QStringLiteral("the handshake timed out"));
        auto wait = m_connection->waitReadable(remaining(deadline));
        co_await wait;
    }
    // The handshake's last message goes out with the first send().
}

std::optional<ProbeAbandoned> TunnelChannel::failure() const
{
    if (std::optional<ProbeAbandoned> outer = m_connection->readFailure())
        return outer;
    if (m_stream.state() == TunnelStream::State::broken)
        return ProbeAbandoned{ProbeFailure::downloadFailed, m_stream.problem()};
    if (const std::optional<ProbeAbandoned> inner = m_tls ? m_tls->failure() : std::nullopt)
        return hostTlsFailure(inner->detail);
    return std::nullopt;
}

} // namespace mosswick
