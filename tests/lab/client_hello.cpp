#include "client_hello.h"

namespace mosswick::lab {

namespace {

// Bounds-checked big-endian cursor; any overrun makes the whole parse fail.
class Cursor
{
public:
    explicit Cursor(QByteArrayView bytes) : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    int number(int width)
    {
        int value = 0;
        for (int i = 0; i < width; ++i) {
            const QByteArrayView byte = take(1);
            value = (value << 8) | (byte.isEmpty() ? 0 : quint8(byte[0]));
        }
        return value;
    }
    QByteArrayView take(qsizetype n)
    {
        if (!m_ok || n < 0 || m_pos + n > m_bytes.size()) {
            m_ok = false;
            return {};
        }
        const QByteArrayView out = m_bytes.sliced(m_pos, n);
        m_pos += n;
        return out;
    }
    QByteArrayView prefixed(int width) { return take(number(width)); }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

constexpr int kServerNameExtension = 0;
constexpr int kAlpnExtension = 16;
constexpr int kSessionTicketExtension = 35;
constexpr int kPreSharedKeyExtension = 41;

} // namespace

qsizetype firstRecordLength(const QByteArray &bytes)
{
    if (bytes.size() < 5)
        return 5;
    return 5 + ((quint8(bytes[3]) << 8) | quint8(bytes[4]));
}

std::optional<ClientHello> parseClientHello(const QByteArray &bytes)
{
    if (bytes.size() < firstRecordLength(bytes) || bytes[0] != 0x16)
        return std::nullopt;
    Cursor record(QByteArrayView(bytes).sliced(5, firstRecordLength(bytes) - 5));
    if (record.number(1) != 1) // handshake type: ClientHello
        return std::nullopt;
    Cursor hello(record.prefixed(3));
    hello.take(2 + 32); // version, random
    hello.prefixed(1);  // session id
    hello.prefixed(2);  // cipher suites
    hello.prefixed(1);  // compression methods
    Cursor extensions(hello.prefixed(2));
    ClientHello out;
    while (extensions.ok() && !extensions.atEnd()) {
        const int type = extensions.number(2);
        Cursor body(extensions.prefixed(2));
        if (type == kServerNameExtension) {
            Cursor list(body.prefixed(2));
            if (list.number(1) == 0) // host_name
                out.serverName = QString::fromUtf8(list.prefixed(2));
        } else if (type == kAlpnExtension) {
            Cursor list(body.prefixed(2));
            while (list.ok() && !list.atEnd())
                out.alpn << list.prefixed(1).toByteArray();
        } else if (type == kPreSharedKeyExtension) {
            out.offersResumption = true;
        } else if (type == kSessionTicketExtension) {
            out.offersResumption = out.offersResumption || !body.atEnd(); // empty: "send me one"
        }
    }
    if (!record.ok() || !hello.ok() || !extensions.ok())
        return std::nullopt;
    return out;
}

} // namespace mosswick::lab
