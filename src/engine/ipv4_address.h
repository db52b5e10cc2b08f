#pragma once

// IPv4 addresses as people write them and as the engine holds them. Only the
// plain form is read: decimal octets 0-255 joined by dots, with no leading
// zeros, no sign and no white space ("69.46.46.1"). The shorthand, octal and
// hex forms a resolver would also take ("127.1", "0177.0.0.1", "0x7f.0.0.1")
// name other hosts than the text shows, so they are refused everywhere.

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace mosswick {

class Ipv4Address
{
public:
    constexpr Ipv4Address() = default;
    constexpr explicit Ipv4Address(quint32 value)
        : m_value(value)
    {
    }

    // Four plain octets, nothing else.
    static std::optional<Ipv4Address> parse(QStringView text);

    constexpr quint32 value() const { return m_value; }
    // "a.b.c.d"
    QString text() const;

    friend constexpr auto operator<=>(Ipv4Address, Ipv4Address) = default;

private:
    quint32 m_value = 0;
};

// `count` plain octets joined by single dots, as one number ("104.16.5" with
// count 3 is 0x681005): the leading part of an address, for /24s written short.
std::optional<quint32> parsePlainOctets(QStringView text, int count);

// A whole decimal number of at most `maxDigits` digits, without sign, spaces
// or leading zeros (a prefix length, an octet).
std::optional<int> parsePlainNumber(QStringView text, int maxDigits);

// Four decimal octets 0-255 of one to three ASCII digits each, leading zeros
// allowed: how an address is written, not which one it names. The typed pick's
// format test; the text is then compared with the plain forms on offer.
bool isWrittenLikeIpv4(QStringView text);

inline bool isPlainIpv4(QStringView text)
{
    return Ipv4Address::parse(text).has_value();
}

} // namespace mosswick
