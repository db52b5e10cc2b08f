#pragma once

// Reads the decrypted bytes of a probe's connection piece by piece (at most
// kPieceBytes taken at a time), with a time limit on each wait for a new piece.

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace mosswick {

class ProbeConnection;

inline constexpr qsizetype kPieceBytes = 1024;
inline constexpr std::chrono::milliseconds kPieceWait{2400};

// A wait for the next piece took longer than its limit.
struct ReadTimeout : std::runtime_error {
    ReadTimeout() : std::runtime_error("timed out waiting for data") {}
};

class ByteReader
{
public:
    explicit ByteReader(ProbeConnection *connection);

    // True once an unread byte is at hand; false when the incoming data has
    // ended (or after cancel). Throws ReadTimeout when a wait exceeds `limit`.
    QCoro::Task<bool> ensure(std::chrono::milliseconds limit);

    // The next byte, waiting at most `limit` (kPieceWait unless told); none at
    // the end of the data.
    QCoro::Task<std::optional<char>> nextByte(std::chrono::milliseconds limit = kPieceWait);

    // The rest of the current piece, waiting at most `limit`; none at the end.
    QCoro::Task<std::optional<QByteArray>> nextChunk(std::chrono::milliseconds limit);

    void cancel() { m_finished = true; }

    // The bytes read from the connection and not yet taken, handed over to a
    // caller that reads on by itself; the reader is then empty.
    QByteArray takeBuffered();

private:
    ProbeConnection *m_connection;
    QByteArray m_piece;
    qsizetype m_position = 0;
    bool m_finished = false;
};

} // namespace mosswick
