#pragma once

// A PEM bundle of trusted roots (the system's ca-certificates.crt), read at
// once but decoded root by root. Decoding a certificate is the costly part
// (OpenSSL 3.0 builds a key decoder for each one): the whole system bundle
// takes 25-40 ms of CPU, nearly all of it for roots no edge uses. The file is
// read and indexed by subject name up front; a root is decoded and added to
// the store the first time a chain asks for an issuer of its name.

#include <QByteArray>

typedef struct x509_store_st X509_STORE;
typedef struct x509_st X509;

namespace mosswick {

// False when the file cannot be read or holds no certificate, or the store
// has a bundle already; the store is then left as it was.
bool addRootBundle(X509_STORE *store, const QByteArray &path);

// Adds a root of another source to the store, with the bundle's roots of the
// same subject: the store asks the bundle only for names it has none of, so
// an added root would otherwise hide them (a cross-signed root named like the
// self-signed one, say).
void addRootBesideBundle(X509_STORE *store, X509 *root);

} // namespace mosswick
