#pragma once

// The checks of a TLS session's peer shared by the probe's own TLS and the TLS
// run inside the tunnel: the name its certificate must carry, and the words
// for a handshake that failed.

#include "engine/probe_connection.h"

#include <QByteArray>
#include <QString>

typedef struct ssl_st SSL;

namespace mosswick {

// The certificate must name `name` (wire form): an address literal against
// its addresses, else as SNI and host name. False when OpenSSL refuses any of
// it, which would otherwise leave the name unchecked.
bool requirePeerName(SSL *ssl, const QByteArray &name);

// After the handshake, the verified certificate is checked for the name once
// more, outside the verification it was given to.
bool peerCertificateNames(SSL *ssl, const QByteArray &name);

// Why a handshake that OpenSSL ended with `sslError` failed.
ProbeAbandoned handshakeFailure(SSL *ssl, int sslError);

// The last error on this thread's OpenSSL error queue, as text.
QString lastTlsError();

// The peer spoke (or asked for) a protocol older than TLS 1.2.
bool protocolTooOld();

} // namespace mosswick
