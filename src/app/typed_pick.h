#pragma once

// The IP picker's rule for a typed address: exactly four groups of one to
// three ASCII digits, each below 256, and then the very text of one of the
// offered clean addresses (so "069.46.46.7" is well formed but not offered).

#include <QString>
#include <QStringList>

namespace mosswick {

enum class TypedPick { accepted, malformed, notOffered };

// `typed` is taken with surrounding white space removed.
TypedPick checkTypedPick(const QString &typed, const QStringList &offered);

// The message the picker shows for a refusal; empty for `accepted`.
QString typedPickMessage(TypedPick outcome);

} // namespace mosswick
