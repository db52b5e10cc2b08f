#include "engine/tunnel_stream.h"

namespace mosswick {

namespace {

enum Opcode : quint8 { continuation = 0x0, text = 0x1, binary = 0x2, close = 0x8, ping = 0x9, pong = 0xa };

constexpr quint8 kFin = 0x80;
constexpr quint8 kReserved = 0x70; // no extension was negotiated
constexpr quint8 kMasked = 0x80;   // servers never mask
constexpr quint8 kVlessVersion = 0x00;

} // namespace

void TunnelStream::fail(const char *problem)
{
    m_state = State::broken;
    m_problem = QString::fromLatin1(problem);
}

// Once the header holds all its bytes, checks it and starts its frame.
bool TunnelStream::headerComplete()
{
    if (m_header.size() < 2)
        return false;
    const auto first = quint8(m_header[0]);
    const auto second = quint8(m_header[1]);
    const int lengthCode = second & 0x7f;
    const qsizetype size = 2 + (lengthCode == 126 ? 2 : lengthCode == 127 ? 8 : 0);
    if (m_header.size() < size)
        return false;

    if (first & kReserved) {
        fail("not a WebSocket frame");
        return false;
    }
    if (second & kMasked) {
        fail("masked frame from the server");
        return false;
    }
    quint64 length = quint64(lengthCode);
    if (lengthCode >= 126) {
        length = 0;
        for (qsizetype i = 2; i < size; ++i)
            length = (length << 8) | quint8(m_header[i]);
        if (length >> 63) {
            fail("frame length out of range");
            return false;
        }
    }
    const bool fin = first & kFin;
    switch (first & 0x0f) {
    case continuation:
        if (!m_inMessage) {
            fail("continuation frame without a message");
            return false;
        }
        m_dataFrame = true;
        m_inMessage = !fin;
        break;
    case text:
    case binary:
        if (m_inMessage) {
            fail("new message inside a fragmented one");
            return false;
        }
        m_dataFrame = true;
        m_inMessage = !fin;
        break;
    case ping:
    case pong:
        if (!fin || length > 125) {
            fail("malformed control frame");
            return false;
        }
        m_dataFrame = false;
        break;
    case close:
        m_state = State::closed;
        return false;
    default:
        fail("unknown frame type");
        return false;
    }
    m_header.clear();
    m_payloadLeft = length;
    m_inFrame = true;
    return true;
}

void TunnelStream::takePayload(QByteArrayView payload, QByteArray &tunnelled)
{
    while (!payload.isEmpty() && m_vlessStep < 3) {
        const auto byte = quint8(payload.front());
        switch (m_vlessStep) {
        case 0:
            if (byte != kVlessVersion) {
                fail("not a VLESS response");
                return;
            }
            m_vlessStep = 1;
            payload = payload.sliced(1);
            break;
        case 1:
            m_addonsLeft = byte;
            m_vlessStep = m_addonsLeft > 0 ? 2 : 3;
            payload = payload.sliced(1);
            break;
        default: {
            const qsizetype skip = std::min<qsizetype>(m_addonsLeft, payload.size());
            m_addonsLeft -= int(skip);
            payload = payload.sliced(skip);
            if (m_addonsLeft == 0)
                m_vlessStep = 3;
        }
        }
    }
    tunnelled.append(payload);
}

void TunnelStream::feed(QByteArrayView bytes, QByteArray &tunnelled)
{
    while (!bytes.isEmpty() && m_state == State::open) {
        if (!m_inFrame) {
            m_header.append(bytes.front());
            bytes = bytes.sliced(1);
            if (!headerComplete())
                continue;
        }
        const qsizetype take = qsizetype(std::min<quint64>(m_payloadLeft, quint64(bytes.size())));
        if (m_dataFrame)
            takePayload(bytes.first(take), tunnelled);
        bytes = bytes.sliced(take);
        m_payloadLeft -= quint64(take);
        if (m_payloadLeft == 0)
            m_inFrame = false;
    }
}

} // namespace mosswick
