#pragma once

// The one OpenSSL client context shared by every probe of the process: the
// system's trusted roots (plus any added ones), peer verification on, TLS 1.2
// to 1.3, ALPN "http/1.1", and no session cache or tickets, so that every probe
// makes an independent full handshake. Chains it verified are remembered with
// it (verified_chains.h).

#include <QByteArray>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct bio_st BIO;

namespace mosswick {

inline constexpr char kAlpnProtocol[] = "http/1.1";

// Built (and the roots loaded) at the first call, from whichever thread makes
// it; later calls return the same context. Safe to call from any thread.
// Null when OpenSSL refused part of the set-up (every probe then fails).
SSL_CTX *probeTlsContext();

enum class CertificateEncoding {
    pem, // "CERTIFICATE" blocks; other blocks, and ones that do not decode, are skipped
    der, // one or more DER certificates back to back
};

// Adds roots to the system's trusted roots for every later probe (self-hosted
// fronts, test labs). Verification itself is never relaxed. Returns how many
// certificates `certificates` held (none added when 0; a DER certificate that
// does not decode ends the list there). Any thread.
int addTrustedRoots(const QByteArray &certificates, CertificateEncoding encoding = CertificateEncoding::pem);

// A BIO over the connected socket `fd` (left open when the BIO is freed) whose
// writes never raise SIGPIPE. Null when OpenSSL has no memory for it.
BIO *newProbeSocketBio(int fd);

} // namespace mosswick
