#include "engine/tunnel_tls.h"

#include "engine/tls_context.h"
#include "engine/tls_peer_check.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace mosswick {

TunnelTls::TunnelTls(const QString &host)
    : m_host(host.toLatin1())
{
    SSL_CTX *context = probeTlsContext();
    m_ssl.reset(context ? SSL_new(context) : nullptr);
    BioPtr in(m_ssl ? BIO_new(BIO_s_mem()) : nullptr);
    BioPtr out(in ? BIO_new(BIO_s_mem()) : nullptr);
    if (!out) {
        fail({ProbeFailure::tlsOther, QStringLiteral("TLS set-up failed: ") + lastTlsError()});
        return;
    }
    m_in = in.release();
    m_out = out.release();
    SSL_set_bio(m_ssl.get(), m_in, m_out); // now the session's
    BIO_set_mem_eof_return(m_in, -1);      // empty: more may come
    if (!requirePeerName(m_ssl.get(), m_host)) {
        fail({ProbeFailure::tlsOther, QStringLiteral("cannot set the certificate's name check")});
        return;
    }
    SSL_set_connect_state(m_ssl.get());
}

void TunnelTls::fail(ProbeAbandoned why)
{
    if (!m_failure)
        m_failure = std::move(why);
}

void TunnelTls::feed(QByteArrayView bytes)
{
    if (m_failure || bytes.isEmpty())
        return;
    if (BIO_write(m_in, bytes.data(), int(bytes.size())) != int(bytes.size()))
        fail({ProbeFailure::tlsOther, QStringLiteral("out of memory for the TLS input")});
}

void TunnelTls::endOfInput()
{
    if (m_in)
        BIO_set_mem_eof_return(m_in, 0);
}

QByteArray TunnelTls::takeOutgoing()
{
    QByteArray bytes;
    if (!m_out)
        return bytes;
    char *data = nullptr;
    const long size = BIO_get_mem_data(m_out, &data);
    if (size > 0) {
        bytes = QByteArray(data, qsizetype(size));
        (void)BIO_reset(m_out);
    }
    return bytes;
}

bool TunnelTls::hasOutgoing() const
{
    return m_out && BIO_ctrl_pending(m_out) > 0;
}

bool TunnelTls::handshake()
{
    if (m_failure)
        return false;
    ERR_clear_error();
    const int done = SSL_do_handshake(m_ssl.get());
    if (done == 1) {
        if (!peerCertificateNames(m_ssl.get(), m_host))
            fail({ProbeFailure::tlsWrongName, QStringLiteral("certificate does not name the host")});
        return !m_failure;
    }
    const int error = SSL_get_error(m_ssl.get(), done);
    if (error != SSL_ERROR_WANT_READ)
        fail(handshakeFailure(m_ssl.get(), error));
    return false;
}

bool TunnelTls::write(QByteArrayView bytes)
{
    if (m_failure)
        return false;
    ERR_clear_error();
    if (SSL_write(m_ssl.get(), bytes.data(), int(bytes.size())) != int(bytes.size()))
        fail({ProbeFailure::tlsOther, QStringLiteral("write failed: ") + lastTlsError()});
    return !m_failure;
}

ProbeConnection::Read TunnelTls::read(QByteArray &into, qsizetype max)
{
    into.truncate(0); // keeps its capacity: no allocation per piece
    if (m_failure)
        return ProbeConnection::Read::ended;
    into.resize(max);
    ERR_clear_error();
    const int n = SSL_read(m_ssl.get(), into.data(), int(max));
    if (n > 0) {
        into.truncate(n);
        return ProbeConnection::Read::data;
    }
    into.truncate(0);
    switch (SSL_get_error(m_ssl.get(), n)) {
    case SSL_ERROR_WANT_READ:
        return ProbeConnection::Read::wait;
    case SSL_ERROR_SSL:
        fail({protocolTooOld() ? ProbeFailure::tlsTooOld : ProbeFailure::tlsOther, lastTlsError()});
        return ProbeConnection::Read::ended;
    default: // close_notify, or the input ended
        return ProbeConnection::Read::ended;
    }
}

} // namespace mosswick
