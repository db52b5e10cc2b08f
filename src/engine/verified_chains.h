#pragma once

// Chains that passed verification, remembered for the process. A scan meets
// the same edge certificate chain hundreds of times; building and checking it
// again each time costs a signature check and a root-store search per probe.
// A chain is taken as verified again only when every certificate it presented
// is the same, byte for byte, the names it must carry are the same, and the
// clock is still inside the validity of every certificate of the verified
// chain, root included. Anything else is verified in full, and only a pass is
// remembered. The trusted roots only ever grow, so a remembered pass stays
// true.

typedef struct x509_store_ctx_st X509_STORE_CTX;

namespace mosswick {

// The context's certificate verification callback (SSL_CTX_set_cert_verify_callback).
int verifyRemembering(X509_STORE_CTX *store, void *unused);

} // namespace mosswick
