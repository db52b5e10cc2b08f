#pragma once

// The one OpenSSL client context shared by every probe of the process: the
// system's trusted roots (plus any added ones), peer verification on, TLS 1.2
// to 1.3, ALPN "http/1.1", and no session cache or tickets, so that every probe
// makes an independent full handshake.

typedef struct ssl_ctx_st SSL_CTX;
typedef struct bio_st BIO;

namespace mosswick {

inline constexpr char kAlpnProtocol[] = "http/1.1";

// Built (and the roots loaded) at the first call, from whichever thread makes
// it; later calls return the same context. Safe to call from any thread.
// Null when OpenSSL refused part of the set-up (every probe then fails).
SSL_CTX *probeTlsContext();

// A BIO over the connected socket `fd` (left open when the BIO is freed) whose
// writes never raise SIGPIPE.
BIO *newProbeSocketBio(int fd);

} // namespace mosswick
