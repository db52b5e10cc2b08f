#pragma once

// TLS with the download host, run inside the tunnel: an OpenSSL client
// session over two memory buffers, verified as the probe's own TLS is (the
// same context and trusted roots, the host's name checked). The bytes that
// come out of the tunnel go in through feed(); what the session has to send
// is taken with takeOutgoing() and sent through the tunnel by the caller.

#include "engine/openssl_ptr.h"
#include "engine/probe_connection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace mosswick {

class TunnelTls
{
public:
    // `host` in its wire form. failure() is set when OpenSSL refused the set-up.
    explicit TunnelTls(const QString &host);

    void feed(QByteArrayView bytes); // from the tunnel
    void endOfInput();               // the tunnel's data has ended
    QByteArray takeOutgoing();       // to the tunnel, possibly empty
    bool hasOutgoing() const;

    // One step of the handshake: true once it is complete and the host's
    // certificate checked; false while it needs more input (or failed: see
    // failure()).
    bool handshake();

    // Encrypts `bytes` into the outgoing buffer; false (failure() set) when it can't.
    bool write(QByteArrayView bytes);

    // Decrypted bytes at hand, at most `max`: `wait` when more input is
    // needed, `ended` when the host closed, the input ended or the session failed.
    ProbeConnection::Read read(QByteArray &into, qsizetype max);

    // Why the session failed, when it did (a handshake or a record refused).
    std::optional<ProbeAbandoned> failure() const { return m_failure; }

private:
    void fail(ProbeAbandoned why);

    QByteArray m_host;
    SslPtr m_ssl;
    BIO *m_in = nullptr;  // owned by m_ssl
    BIO *m_out = nullptr; // owned by m_ssl
    std::optional<ProbeAbandoned> m_failure;
};

} // namespace mosswick
