#include "engine/byte_reader.h"

#include "engine/probe_connection.h"

#include <QDeadlineTimer>

namespace mosswick {

ByteReader::ByteReader(ProbeConnection *connection)
    : m_connection(connection)
{
}

QCoro::Task<bool> ByteReader::ensure(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (m_position >= m_piece.size()) {
        if (m_finished)
            co_return false;
        m_position = 0;
        const ProbeConnection::Read read = m_connection->readNow(m_piece, kPieceBytes);
        if (read == ProbeConnection::Read::data)
            continue;
        if (read == ProbeConnection::Read::ended) {
            m_finished = true; // the peer closed (TCP or TLS), or the probe was aborted
            co_return false;
        }
        const auto left = std::chrono::milliseconds(deadline.remainingTime());
        if (left.count() <= 0)
            throw ReadTimeout();
        // Each co_await stands alone in its statement: g++ 12 miscompiled one
        // inside an || condition here (the resumed caller crashed).
        const bool woken = co_await m_connection->waitReadable(left);
        if (!woken)
            throw ReadTimeout();
    }
    co_return true;
}

QCoro::Task<std::optional<char>> ByteReader::nextByte(std::chrono::milliseconds limit)
{
    const bool ready = co_await ensure(limit);
    if (!ready)
        co_return std::nullopt;
    co_return m_piece[m_position++];
}

QCoro::Task<std::optional<QByteArray>> ByteReader::nextChunk(std::chrono::milliseconds limit)
{
    const bool ready = co_await ensure(limit);
    if (!ready)
        co_return std::nullopt;
    const qsizetype size = std::min<qsizetype>(kPieceBytes, m_piece.size() - m_position);
    QByteArray chunk = m_piece.mid(m_position, size);
    m_position += size;
    co_return chunk;
}

QByteArray ByteReader::takeBuffered()
{
    QByteArray rest = m_piece.mid(m_position);
    m_piece.clear();
    m_position = 0;
    return rest;
}

} // namespace mosswick
