#pragma once

// Reads an HTTP/1.1 response as it streams in: the head (kept, at most
// kMostHeadBytes), then the body, counted and never kept. The body's end is
// known from Content-Length, from chunked framing, or from the connection's
// end (finish()); a body cut short of its announced length is told apart.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace mosswick {

class HttpBodyCounter
{
public:
    enum class State {
        head,    // the status line and headers are still coming
        body,    // counting the body
        done,    // the body is complete (or `mostBody` bytes were counted)
        refused, // not a 200 answer, or a head that can't be read (see problem(), location())
        cut,     // the connection ended before the body did
    };
    static constexpr qsizetype kMostHeadBytes = 16 * 1024;

    // Counting stops (done) after `mostBody` body bytes; negative: no limit.
    explicit HttpBodyCounter(qint64 mostBody = -1) : m_mostBody(mostBody) {}

    // Takes the next bytes of the response. Bytes after the end are ignored.
    void feed(QByteArrayView bytes);
    // The connection ended: a body without a length is complete now.
    void finish();

    State state() const { return m_state; }
    bool ended() const { return m_state == State::done || m_state == State::refused || m_state == State::cut; }
    qint64 bodyBytes() const { return m_bodyBytes; }
    // Content-Length when the head gave one (never for a chunked body).
    std::optional<qint64> announcedLength() const { return m_length; }
    bool chunked() const { return m_chunked; }
    // The Location of a redirect (301, 302, 303, 307, 308), when it gave one.
    std::optional<QString> location() const { return m_location; }
    QString statusLine() const { return m_statusLine; }
    QString problem() const { return m_problem; }

private:
    void readHead();
    void refuse(QString problem);
    qsizetype takeBody(QByteArrayView bytes); // bytes of `bytes` consumed
    qsizetype takeChunked(QByteArrayView bytes);
    void count(qint64 n);

    State m_state = State::head;
    qint64 m_mostBody;
    QByteArray m_head;
    QString m_statusLine;
    QString m_problem;
    std::optional<qint64> m_length;
    std::optional<QString> m_location;
    bool m_chunked = false;
    qint64 m_bodyBytes = 0;
    // Chunked framing: the size line being read, then the chunk's data left,
    // then the CR LF after it; a last chunk of size 0 ends the body (trailers
    // are not awaited).
    QByteArray m_sizeLine;
    qint64 m_chunkLeft = 0;
    int m_chunkEndLeft = 0;
};

} // namespace mosswick
