#pragma once

// Chains that passed verification, remembered by the TLS context that
// verified them. A scan meets the same edge certificate chain hundreds of
// times; building and checking it again each time costs a signature check and
// a root-store search per probe. A chain is taken as verified again only when
// the trusted store is the same, the verification policy (flags, depth,
// security level, the names it must carry, the callback) is the same, every
// certificate it presented is the same byte for byte, and the clock is still
// inside the validity of every certificate of the verified chain, root
// included. Anything else is verified in full, and only a pass is remembered.
// Roots are only ever added to a store, so a remembered pass stays true.
//
// OpenSSL 3.0 cannot read a policy's purpose or trust setting back: one
// memory serves one context, whose handshakes all ask for the same ones.

#include <QByteArray>
#include <QHash>
#include <QMutex>

#include <ctime>
#include <limits>

typedef struct x509_store_ctx_st X509_STORE_CTX;

namespace mosswick {

class VerifiedChains
{
public:
    VerifiedChains() = default;
    VerifiedChains(const VerifiedChains &) = delete;
    VerifiedChains &operator=(const VerifiedChains &) = delete;

    // Verifies `store` (X509_verify_cert's result), answering from memory
    // where it may. Any thread.
    int verify(X509_STORE_CTX *store);

private:
    struct Validity {
        time_t notBefore = std::numeric_limits<time_t>::min();
        time_t notAfter = std::numeric_limits<time_t>::max();
    };
    QMutex m_mutex;
    QHash<QByteArray, Validity> m_chains;
};

// The context's certificate verification callback
// (SSL_CTX_set_cert_verify_callback), its argument the context's
// VerifiedChains; without one it verifies in full.
int verifyRemembering(X509_STORE_CTX *store, void *chains);

} // namespace mosswick
