#pragma once

// The secret in the subscription's URL: 128 random bits, URL-safe base64
// (22 characters), made once and kept readable by its owner only, so the URL
// a phone was given keeps working across restarts.

#include <QByteArray>
#include <QString>

#include <optional>

namespace mosswick::serve {

// ~/.config/Mosswick/serve-token (the configuration folder the window uses).
QString defaultTokenPath();

// A fresh token.
QByteArray newToken();

// The token kept at `path`, made (or replaced, with `renew`) when there is
// none or it is not one of ours. The file is written 0600 through a
// temporary beside it; an existing one readable by others is made 0600.
// None with `error` when the file or its folder cannot be used.
std::optional<QByteArray> loadOrCreateToken(const QString &path, bool renew, QString *error);

// Equal in time independent of where they differ.
bool sameToken(QByteArrayView a, QByteArrayView b);

} // namespace mosswick::serve
