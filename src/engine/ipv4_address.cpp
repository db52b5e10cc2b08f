#include "engine/ipv4_address.h"

#include <QList>

namespace mosswick {

std::optional<int> parsePlainNumber(QStringView text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits || (text.size() > 1 && text[0] == u'0'))
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<quint32> parsePlainOctets(QStringView text, int count)
{
    quint32 value = 0;
    qsizetype start = 0;
    for (int octet = 0; octet < count; ++octet) {
        qsizetype end = text.indexOf(u'.', start);
        if (octet == count - 1) {
            if (end >= 0)
                return std::nullopt;
            end = text.size();
        } else if (end < 0) {
            return std::nullopt;
        }
        const std::optional<int> number = parsePlainNumber(text.sliced(start, end - start), 3);
        if (!number || *number > 255)
            return std::nullopt;
        value = value << 8 | quint32(*number);
        start = end + 1;
    }
    return value;
}

bool isWrittenLikeIpv4(QStringView text)
{
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    for (QStringView part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        int value = 0;
        for (QChar c : part) {
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value > 255)
            return false;
    }
    return true;
}

std::optional<Ipv4Address> Ipv4Address::parse(QStringView text)
{
    if (const std::optional<quint32> value = parsePlainOctets(text, 4))
        return Ipv4Address(*value);
    return std::nullopt;
}

QString Ipv4Address::text() const
{
    return QString::number(m_value >> 24) + u'.' + QString::number((m_value >> 16) & 0xff) + u'.'
           + QString::number((m_value >> 8) & 0xff) + u'.' + QString::number(m_value & 0xff);
}

} // namespace mosswick
