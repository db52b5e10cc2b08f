#include "engine/tls_peer_check.h"

#include "engine/server_name.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace mosswick {

namespace {

ProbeFailure verifyFailure(long result)
{
    switch (result) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return ProbeFailure::tlsWrongName;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return ProbeFailure::tlsExpired;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        return ProbeFailure::tlsUntrusted;
    default:
        return ProbeFailure::tlsOther;
    }
}

} // namespace

QString lastTlsError()
{
    char text[256];
    ERR_error_string_n(ERR_peek_last_error(), text, sizeof text);
    return QString::fromLatin1(text);
}

bool protocolTooOld()
{
    const unsigned long error = ERR_peek_last_error();
    if (ERR_GET_LIB(error) != ERR_LIB_SSL)
        return false;
    const int reason = ERR_GET_REASON(error);
    return reason == SSL_R_UNSUPPORTED_PROTOCOL || reason == SSL_R_TLSV1_ALERT_PROTOCOL_VERSION;
}

bool requirePeerName(SSL *ssl, const QByteArray &name)
{
    if (name.isEmpty() || name.contains('\0'))
        return false;
    if (isAddressLiteral(QString::fromLatin1(name))) // no SNI: it carries host names only
        return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), name.constData()) == 1;
    return SSL_set_tlsext_host_name(ssl, name.constData()) == 1 && SSL_set1_host(ssl, name.constData()) == 1;
}

bool peerCertificateNames(SSL *ssl, const QByteArray &name)
{
    X509 *peer = SSL_get0_peer_certificate(ssl);
    if (!peer || SSL_get_verify_result(ssl) != X509_V_OK)
        return false;
    if (isAddressLiteral(QString::fromLatin1(name)))
        return X509_check_ip_asc(peer, name.constData(), 0) == 1;
    return X509_check_host(peer, name.constData(), size_t(name.size()), 0, nullptr) == 1;
}

ProbeAbandoned handshakeFailure(SSL *ssl, int sslError)
{
    const long verified = SSL_get_verify_result(ssl);
    if (verified != X509_V_OK)
        return {verifyFailure(verified), QString::fromLatin1(X509_verify_cert_error_string(verified))};
    if (sslError == SSL_ERROR_SSL)
        return {protocolTooOld() ? ProbeFailure::tlsTooOld : ProbeFailure::tlsOther, lastTlsError()};
    if (sslError == SSL_ERROR_ZERO_RETURN || sslError == SSL_ERROR_SYSCALL)
        return {ProbeFailure::tlsOther, QStringLiteral("connection closed during the TLS handshake")};
    return {ProbeFailure::tlsOther};
}

} // namespace mosswick
