#pragma once

// The server name a link gives: what the TLS handshake sends as SNI, checks the
// certificate against, and puts in the WebSocket Host line. A name OpenSSL
// would read as "no name to check" (empty, or cut short by a NUL) must never
// reach it, so anything a host name can't hold is refused outright.

#include <QString>

#include <optional>

namespace mosswick {

// The name as it goes on the wire: a host name (an internationalised one in
// its ASCII form) or an IPv4/IPv6 literal. None when the text is not one.
std::optional<QString> serverNameOnWire(const QString &name);

// The name is an address literal: it is checked against the certificate's
// addresses and never sent as SNI.
bool isAddressLiteral(const QString &name);

} // namespace mosswick
