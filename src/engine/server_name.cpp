#include "engine/server_name.h"

#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace mosswick {

namespace {

constexpr qsizetype kMostNameBytes = 253;
constexpr qsizetype kMostLabelBytes = 63;

bool isLabelCharacter(QChar c)
{
    // The underscore is no part of a host name's grammar, but it occurs in
    // real DNS names and certificates match it; it is harmless on the wire.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
           || c == u'_';
}

bool isAsciiHostName(const QString &name)
{
    if (name.isEmpty() || name.size() > kMostNameBytes)
        return false;
    for (const QStringView label : QStringView(name).split(u'.')) {
        if (label.isEmpty() || label.size() > kMostLabelBytes || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        if (!std::all_of(label.begin(), label.end(), isLabelCharacter))
            return false;
    }
    return true;
}

} // namespace

bool isAddressLiteral(const QString &name)
{
    const QByteArray text = name.toLatin1();
    in6_addr address{};
    return !name.isEmpty() && name.size() == text.size() && !text.contains('\0')
           && (::inet_pton(AF_INET, text.constData(), &address) == 1
               || ::inet_pton(AF_INET6, text.constData(), &address) == 1);
}

std::optional<QString> serverNameOnWire(const QString &name)
{
    if (name.contains(QChar(0)))
        return std::nullopt; // OpenSSL would see the name end there
    if (isAddressLiteral(name))
        return name;
    if (isAsciiHostName(name))
        return name;
    // An internationalised name goes out in the form certificates carry.
    const QString ace = QString::fromLatin1(QUrl::toAce(name));
    if (ace != name && isAsciiHostName(ace))
        return ace;
    return std::nullopt;
}

} // namespace mosswick
