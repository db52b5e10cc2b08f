#include "app/typed_pick.h"

#include <QRegularExpression>

namespace mosswick {

namespace {

const QRegularExpression &dottedQuad()
{
    // \d would also take other scripts' digits; the rule is ASCII only.
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    return re;
}

} // namespace

TypedPick checkTypedPick(const QString &typed, const QStringList &offered)
{
    const QString text = typed.trimmed();
    const QRegularExpressionMatch match = dottedQuad().match(text);
    if (!match.hasMatch())
        return TypedPick::malformed;
    for (int group = 1; group <= 4; ++group) {
        if (match.capturedView(group).toInt() >= 256)
            return TypedPick::malformed;
    }
    return offered.contains(text) ? TypedPick::accepted : TypedPick::notOffered;
}

QString typedPickMessage(TypedPick outcome)
{
    switch (outcome) {
    case TypedPick::accepted:
        return {};
    case TypedPick::malformed:
        return QStringLiteral("Enter a valid IPv4 address.");
    case TypedPick::notOffered:
        return QStringLiteral("That IP is not among the clean IPs found.");
    }
    return {};
}

} // namespace mosswick
