#include "engine/probe_wire.h"

#include "engine/py_compat.h"

namespace mosswick {

namespace {

constexpr char kCrlf[] = "\r\n";

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

std::optional<QByteArray> uuidBytes(const QString &uuid)
{
    QString hex = uuid;
    hex.remove(QStringLiteral("urn:")).remove(QStringLiteral("uuid:"));
    qsizetype begin = 0;
    qsizetype end = hex.size();
    const auto isBrace = [](QChar c) { return c == u'{' || c == u'}'; };
    while (begin < end && isBrace(hex[begin]))
        ++begin;
    while (end > begin && isBrace(hex[end - 1]))
        --end;
    hex = hex.mid(begin, end - begin).remove(u'-');
    if (hex.size() != 32 || !std::all_of(hex.cbegin(), hex.cend(), isHexDigit))
        return std::nullopt;
    return QByteArray::fromHex(hex.toLatin1());
}

QByteArray upgradeRequest(const QString &domain, const QString &path)
{
    const QString target = path.startsWith(u'/') ? path : u'/' + path;
    QByteArray request;
    request += "GET " + target.toUtf8() + " HTTP/1.1" + kCrlf;
    request += "Host: " + domain.toUtf8() + kCrlf;
    request += QByteArray("Upgrade: websocket") + kCrlf;
    request += QByteArray("Connection: Upgrade") + kCrlf;
    request += QByteArray("Sec-WebSocket-Key: ") + kWebSocketKey + kCrlf;
    request += QByteArray("Sec-WebSocket-Version: 13") + kCrlf;
    request += QByteArray("User-Agent: Mozilla/5.0 (Android; Brackenfold)") + kCrlf;
    request += kCrlf;
    return request;
}

QString upgradeStatusLine(const QByteArray &reply)
{
    return pySplitLines(decodeUtf8Lossy(reply)).value(0);
}

bool upgradeAccepted(const QByteArray &reply)
{
    static constexpr QByteArrayView kSwitching = "HTTP/1.1 101";
    if (!reply.endsWith("\r\n\r\n") || !reply.startsWith(kSwitching))
        return false;
    const char after = reply[kSwitching.size()];
    return after == ' ' || after == '\r';
}

QByteArray vlessRequest(const QByteArray &userId, const QByteArray &host, quint16 port, const QByteArray &data)
{
    QByteArray payload;
    payload += char(0x00);                        // version
    payload += userId;                            // 16 bytes
    payload += char(0x00);                        // no add-ons
    payload += char(0x01);                        // command: TCP
    payload += char(port >> 8);                   // port, big-endian
    payload += char(port & 0xff);
    payload += char(0x02);                        // address type: domain name
    payload += char(host.size() & 0xff);
    payload += host;
    payload += data;
    return payload;
}

QByteArray vlessPayload(const QByteArray &userId)
{
    const QByteArray host(kConnectivityCheckHost);
    QByteArray request;
    request += QByteArray("GET /generate_204 HTTP/1.1") + kCrlf;
    request += "Host: " + host + kCrlf;
    request += QByteArray("User-Agent: v2rayN") + kCrlf;
    request += QByteArray("Connection: close") + kCrlf;
    request += kCrlf;
    return vlessRequest(userId, host, 80, request);
}

QByteArray webSocketFrame(const QByteArray &payload)
{
    QByteArray frame;
    frame += char(0x82); // FIN, binary
    const qsizetype length = payload.size();
    if (length <= 125) {
        frame += char(0x80 | length);
    } else {
        frame += char(0xfe); // masked, 16-bit length follows
        frame += char((length >> 8) & 0xff);
        frame += char(length & 0xff);
    }
    for (unsigned char k : kMaskingKey)
        frame += char(k);
    for (qsizetype i = 0; i < length; ++i)
        frame += char(payload[i] ^ kMaskingKey[i % 4]);
    return frame;
}

std::optional<bool> startsWithStatus204(QByteArrayView head)
{
    // "HTTP/1.x 204" then the space before the reason (or the line's end).
    static constexpr QByteArrayView kBefore = "HTTP/1.";
    static constexpr QByteArrayView kCode = " 204";
    const auto matches = [](QByteArrayView got, QByteArrayView want) { return want.startsWith(got); };
    const qsizetype n = head.size();
    if (!matches(head.first(std::min(n, kBefore.size())), kBefore))
        return false;
    if (n > 7 && head[7] != '0' && head[7] != '1')
        return false;
    if (n > 8 && !matches(head.sliced(8, std::min<qsizetype>(n - 8, kCode.size())), kCode))
        return false;
    if (n < kStatusHeadBytes)
        return std::nullopt;
    return head[12] == ' ' || head[12] == '\r';
}

} // namespace mosswick
