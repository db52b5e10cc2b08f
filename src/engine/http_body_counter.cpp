#include "engine/http_body_counter.h"

#include "engine/py_compat.h"

namespace mosswick {

namespace {

constexpr qsizetype kMostSizeLine = 1024;

// The code of "HTTP/1.x NNN" then a space or the line's end; 0 for anything else.
int statusCode(QByteArrayView line)
{
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || (line[7] != '0' && line[7] != '1') || line[8] != ' '
        || (line.size() > 12 && line[12] != ' '))
        return 0;
    int code = 0;
    for (const char digit : line.sliced(9, 3)) {
        if (digit < '0' || digit > '9')
            return 0;
        code = code * 10 + (digit - '0');
    }
    return code;
}

bool isRedirect(int code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

} // namespace

void HttpBodyCounter::refuse(QString problem)
{
    m_state = State::refused;
    m_problem = std::move(problem);
}

void HttpBodyCounter::count(qint64 n)
{
    m_bodyBytes += n;
    if (m_mostBody >= 0 && m_bodyBytes >= m_mostBody)
        m_state = State::done;
}

void HttpBodyCounter::readHead()
{
    const qsizetype end = m_head.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = m_head.left(end).split('\n');
    const QByteArray status = lines.first().trimmed();
    m_statusLine = decodeUtf8Lossy(status);
    const int code = statusCode(status);
    const bool redirect = isRedirect(code);
    if (!redirect && code != 200)
        return refuse(m_statusLine);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return refuse(redirect ? m_statusLine : QStringLiteral("malformed header"));
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (redirect) {
            if (name == "location")
                m_location = decodeUtf8Lossy(value);
        } else if (name == "content-length") {
            bool ok = false;
            const qint64 length = value.toLongLong(&ok);
            if (!ok || length < 0 || (m_length && *m_length != length))
                return refuse(QStringLiteral("bad Content-Length"));
            m_length = length;
        } else if (name == "transfer-encoding") {
            m_chunked = value.toLower().endsWith("chunked");
        }
    }
    if (redirect)
        return refuse(m_statusLine); // its body is of no interest
    if (m_chunked)
        m_length.reset(); // the framing decides, whatever a length says
    const QByteArray rest = m_head.mid(end + 4);
    m_head.truncate(end + 4);
    m_state = State::body;
    if (m_length && *m_length == 0)
        m_state = State::done;
    feed(rest);
}

qsizetype HttpBodyCounter::takeChunked(QByteArrayView bytes)
{
    qsizetype used = 0;
    while (used < bytes.size() && m_state == State::body) {
        if (m_chunkLeft > 0) {
            const qsizetype n = qsizetype(std::min<qint64>(m_chunkLeft, bytes.size() - used));
            m_chunkLeft -= n;
            used += n;
            count(n);
            if (m_chunkLeft == 0)
                m_chunkEndLeft = 2;
        } else if (m_chunkEndLeft > 0) {
            if (bytes[used++] != (m_chunkEndLeft == 2 ? '\r' : '\n'))
                refuse(QStringLiteral("malformed chunk"));
            --m_chunkEndLeft;
        } else {
            const char c = bytes[used++];
            if (c != '\n') {
                m_sizeLine += c;
                if (m_sizeLine.size() > kMostSizeLine)
                    refuse(QStringLiteral("malformed chunk"));
                continue;
            }
            bool ok = false;
            const QByteArray size = m_sizeLine.split(';').first().trimmed(); // extensions ignored
            m_sizeLine.clear();
            const qint64 length = size.toLongLong(&ok, 16);
            if (!ok || length < 0)
                refuse(QStringLiteral("malformed chunk"));
            else if (length == 0)
                m_state = State::done;
            else
                m_chunkLeft = length;
        }
    }
    return used;
}

qsizetype HttpBodyCounter::takeBody(QByteArrayView bytes)
{
    if (m_chunked)
        return takeChunked(bytes);
    qint64 n = bytes.size();
    if (m_length)
        n = std::min(n, *m_length - m_bodyBytes);
    count(n);
    if (m_length && m_bodyBytes >= *m_length)
        m_state = State::done;
    return qsizetype(n);
}

void HttpBodyCounter::feed(QByteArrayView bytes)
{
    if (m_state == State::head) {
        m_head.append(bytes); // one read's worth beyond the bound at most
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0 ? m_head.size() > kMostHeadBytes : end > kMostHeadBytes)
            return refuse(QStringLiteral("response head over %1 bytes").arg(kMostHeadBytes));
        if (end >= 0)
            readHead(); // goes on with what came behind the head
        return;
    }
    if (m_state == State::body)
        takeBody(bytes);
}

void HttpBodyCounter::finish()
{
    if (m_state == State::head)
        refuse(m_head.isEmpty() ? QStringLiteral("no answer") : QStringLiteral("the answer's head never ended"));
    else if (m_state == State::body)
        m_state = m_length || m_chunked ? State::cut : State::done;
}

} // namespace mosswick
