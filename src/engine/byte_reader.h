#pragma once

// Reads the decrypted bytes of a probe's socket piece by piece (at most
// kPieceBytes taken from the socket buffer at a time), with a time limit on
// each wait for a new piece.

#include <QAbstractSocket>
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace mosswick {

inline constexpr qint64 kPieceBytes = 1024;
inline constexpr std::chrono::milliseconds kPieceWait{2400};

// A wait for the next piece took longer than its limit.
struct ReadTimeout : std::runtime_error {
    ReadTimeout() : std::runtime_error("timed out waiting for data") {}
};

class ByteReader
{
public:
    explicit ByteReader(QAbstractSocket *socket);

    // True once an unread byte is at hand; false when the incoming data has
    // ended (or after cancel). Throws ReadTimeout when a wait exceeds `limit`.
    QCoro::Task<bool> ensure(std::chrono::milliseconds limit);

    // The next byte, waiting at most kPieceWait; none at the end of the data.
    QCoro::Task<std::optional<char>> nextByte();

    // The rest of the current piece, waiting at most `limit`; none at the end.
    QCoro::Task<std::optional<QByteArray>> nextChunk(std::chrono::milliseconds limit);

    void cancel() { m_finished = true; }

private:
    bool takePiece();

    QPointer<QAbstractSocket> m_socket;
    QByteArray m_piece;
    qsizetype m_position = 0;
    bool m_finished = false;
};

} // namespace mosswick
