#include "engine/byte_reader.h"

#include "engine/socket_event.h"

#include <QDeadlineTimer>

namespace mosswick {

ByteReader::ByteReader(QAbstractSocket *socket)
    : m_socket(socket)
{
}

bool ByteReader::takePiece()
{
    if (!m_socket || m_socket->bytesAvailable() <= 0)
        return false;
    m_piece = m_socket->read(kPieceBytes);
    m_position = 0;
    return true;
}

QCoro::Task<bool> ByteReader::ensure(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (m_position >= m_piece.size()) {
        if (m_finished)
            co_return false;
        if (takePiece())
            continue; // an empty piece is skipped by the loop
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
            m_finished = true; // the peer closed, or the socket was destroyed
            co_return false;
        }
        const auto left = std::chrono::milliseconds(deadline.remainingTime());
        if (left.count() <= 0)
            throw ReadTimeout();
        // Each co_await stands alone in its statement: g++ 12 miscompiled one
        // inside an || condition here (the resumed caller crashed).
        const bool woken = co_await SocketEvent(m_socket.data(), left);
        if (!woken)
            throw ReadTimeout();
    }
    co_return true;
}

QCoro::Task<std::optional<char>> ByteReader::nextByte()
{
    const bool ready = co_await ensure(kPieceWait);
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

} // namespace mosswick
