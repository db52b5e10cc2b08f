/*
 * Judges an address typed into the IP picker: first its shape, then whether its exact text is
 * among the offered addresses; each outcome maps to a translated message.
 */
#include "app/typed_pick.h"

#include "engine/ipv4_address.h"

#include <QCoreApplication>

namespace mosswick {

TypedPick checkTypedPick(const QString &typed, const QStringList &offered)
{
    // Only the ends are trimmed; what remains must equal an offered entry character for character.
    const QString text = typed.trimmed();
    // "069.46.46.7" is well written but is not the "69.46.46.7" on offer.
    if (!isWrittenLikeIpv4(text))
        return TypedPick::malformed;
    return offered.contains(text) ? TypedPick::accepted : TypedPick::notOffered;
}

QString typedPickMessage(TypedPick outcome)
{
    switch (outcome) {
    case TypedPick::accepted:
        return {};
    case TypedPick::malformed:
        return QCoreApplication::translate("TypedPick", "Enter a valid IPv4 address.");
    case TypedPick::notOffered:
        return QCoreApplication::translate("TypedPick", "That IP is not among the clean IPs found.");
    }
    // Reached only for a value outside the three enumerators, such as one cast from an int.
    return {};
}

} // namespace mosswick
