/*
 * Parses an HTTP/1.x request head as it arrives, in any split. feed() builds lines and hands each
 * one to takeLine(). The first non-empty line is the request line, and the lines after it are
 * headers until an empty line completes the head. Any breach of the limits or the grammar switches
 * the reader to refused with the status to answer, and feed() reads no further.
 */
#include "serve/request_reader.h"

namespace mosswick::serve {

namespace {

bool isToken(QByteArrayView name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// Printable ASCII only: a target is never decoded, so anything else is noise
// or an attack on whoever logs it.
bool isPlainTarget(QByteArrayView target)
{
    if (!target.startsWith('/'))
        return false;
    for (const char c : target)
        if (c <= ' ' || c >= 0x7f)
            return false;
    return true;
}

} // namespace

RequestReader::State RequestReader::refuse(int status)
{
    m_status = status;
    m_state = State::refused;
    m_line.clear();
    return m_state;
}

RequestReader::State RequestReader::feed(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size() && m_state == State::reading; ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            // A line ends at LF, whether or not a CR precedes it.
            if (m_line.endsWith('\r'))
                m_line.chop(1);
            takeLine(m_line);
            m_line.clear();
            continue;
        }
        // A header line may use only what is left of the header budget: with 8192 allowed and 8000
        // used, a line may hold 192 bytes.
        const int bound = m_sawRequestLine ? m_limits.headerBytes - m_headerBytes : m_limits.requestLine;
        if (m_line.size() >= bound)
            return refuse(m_sawRequestLine ? 431 : 414);
        m_line.append(c);
    }
    return m_state;
}

RequestReader::State RequestReader::takeLine(QByteArrayView line)
{
    if (!m_sawRequestLine) {
        // Empty lines before the request are tolerated (RFC 9112, 2.2).
        if (line.isEmpty())
            return m_state;
        m_sawRequestLine = true;
        return takeRequestLine(line);
    }
    if (line.isEmpty()) {
        m_state = State::complete;
        return m_state;
    }
    return takeHeader(line);
}

RequestReader::State RequestReader::takeRequestLine(QByteArrayView line)
{
    const qsizetype first = line.indexOf(' ');
    const qsizetype last = line.lastIndexOf(' ');
    // A line needs at least two spaces: first <= 0 refuses an empty method, and last == first
    // refuses a line with a single space. Any extra spaces fall inside the target, which
    // isPlainTarget refuses.
    if (first <= 0 || last == first)
        return refuse(400);
    const QByteArrayView method = line.first(first);
    const QByteArrayView target = line.sliced(first + 1, last - first - 1);
    const QByteArrayView version = line.sliced(last + 1);
    if (!isToken(method) || !isPlainTarget(target))
        return refuse(400);
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return refuse(version.startsWith("HTTP/") ? 505 : 400);
    // Checked after the syntax, so a well-formed POST gets 405 while a malformed line gets 400.
    if (method != "GET" && method != "HEAD")
        return refuse(405);
    m_method = method.toByteArray();
    m_target = target.toByteArray();
    return m_state;
}

RequestReader::State RequestReader::takeHeader(QByteArrayView line)
{
    // The CRLF counts too, so a "Host: x" line costs 9 bytes.
    m_headerBytes += int(line.size()) + 2;
    if (++m_headerLines > m_limits.headerLines || m_headerBytes > m_limits.headerBytes)
        return refuse(431);
    const qsizetype colon = line.indexOf(':');
    // A folded line (leading space) or a name with spaces is how requests get
    // smuggled past one reader and not another: refused.
    if (colon <= 0 || !isToken(line.first(colon)))
        return refuse(400);
    const QByteArray name = line.first(colon).toByteArray().toLower();
    const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
    // Only heads are read, so a request announcing a body is refused; "Content-Length: 0" passes
    // because no body follows.
    if (name == "transfer-encoding" || (name == "content-length" && value != "0"))
        return refuse(400);
    return m_state;
}

} // namespace mosswick::serve
