#pragma once

// Reads one HTTP/1.x request head from bytes as they arrive, within fixed
// bounds, so a client cannot make the server hold more than a few kilobytes
// or wait on a request that never ends. Only what the subscription needs is
// kept: the method and the target. No body is read: a request announcing one
// is refused.

#include <QByteArray>
#include <QByteArrayView>

namespace mosswick::serve {

struct RequestLimits {
    int requestLine = 2048;  // "GET /token/v2ray.json HTTP/1.1" is under 60
    int headerBytes = 8192;  // the whole head after the request line
    int headerLines = 64;
};

class RequestReader
{
public:
    enum class State { reading, complete, refused };

    explicit RequestReader(RequestLimits limits = {}) : m_limits(limits) {}

    // Takes the next bytes. Once complete or refused, further bytes are ignored.
    State feed(QByteArrayView bytes);
    State state() const { return m_state; }

    // When complete: "GET" or "HEAD", and the target as sent ("/…").
    QByteArray method() const { return m_method; }
    QByteArray target() const { return m_target; }
    // When refused: the status to answer with (400, 405, 414, 431, 505).
    int status() const { return m_status; }

private:
    State refuse(int status);
    State takeLine(QByteArrayView line);
    State takeRequestLine(QByteArrayView line);
    State takeHeader(QByteArrayView line);

    RequestLimits m_limits;
    State m_state = State::reading;
    int m_status = 0;
    QByteArray m_line; // the line being read, without its end
    bool m_sawRequestLine = false;
    int m_headerBytes = 0;
    int m_headerLines = 0;
    QByteArray m_method;
    QByteArray m_target;
};

} // namespace mosswick::serve
