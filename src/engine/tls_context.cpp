#include "engine/tls_context.h"

#include "engine/root_bundle.h"
#include "engine/verified_chains.h"
#include "engine/vless_scanner.h"

#include <QMutex>
#include <QSslCertificate>

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <sys/socket.h>

namespace mosswick {

namespace {

struct TlsContext {
    QMutex mutex;
    SSL_CTX *context = nullptr;
    QList<QSslCertificate> pendingRoots; // added before the context exists
};

TlsContext &shared()
{
    static TlsContext instance;
    return instance;
}

void addToStore(X509_STORE *store, const QSslCertificate &root)
{
    const QByteArray der = root.toDer();
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    X509 *x509 = d2i_X509(nullptr, &bytes, long(der.size()));
    if (!x509)
        return;
    addRootBesideBundle(store, x509);
    X509_free(x509);
}

QByteArray fromEnvironmentOr(const char *variable, const char *fallback)
{
    const QByteArray named = qgetenv(variable);
    return named.isEmpty() ? QByteArray(fallback) : named;
}

// The system's roots, where OpenSSL looks for them (SSL_CERT_FILE and
// SSL_CERT_DIR override): the bundle file, read now and decoded root by root
// as chains need them, and the hashed directory, whose roots OpenSSL reads one
// file at a time at need.
void addSystemRoots(SSL_CTX *ctx)
{
    X509_STORE *store = SSL_CTX_get_cert_store(ctx);
    addRootBundle(store, fromEnvironmentOr(X509_get_default_cert_file_env(), X509_get_default_cert_file()));
    X509_STORE_load_path(store,
                         fromEnvironmentOr(X509_get_default_cert_dir_env(), X509_get_default_cert_dir()).constData());
}

// None when OpenSSL refuses any part of the set-up: probes then fail rather
// than run with less checking than asked for.
SSL_CTX *buildContext(const QList<QSslCertificate> &addedRoots)
{
    SSL_CTX *ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx)
        return nullptr;
    static const QByteArray alpn = char(sizeof kAlpnProtocol - 1) + QByteArray(kAlpnProtocol); // length-prefixed
    const bool ready = SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) == 1
                       && SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION) == 1
                       // set_alpn_protos alone says 0 for success
                       && SSL_CTX_set_alpn_protos(ctx, reinterpret_cast<const unsigned char *>(alpn.constData()),
                                                  unsigned(alpn.size()))
                              == 0;
    if (!ready) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(ctx, verifyRemembering, nullptr);
    // OpenSSL takes whatever the socket holds in one read instead of a
    // record header and then its body: half the reads per probe.
    SSL_CTX_set_read_ahead(ctx, 1);
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
    // A peer that drops TCP without close_notify has still ended its data.
    SSL_CTX_set_options(ctx, SSL_OP_NO_TICKET | SSL_OP_IGNORE_UNEXPECTED_EOF);

    addSystemRoots(ctx);
    X509_STORE *store = SSL_CTX_get_cert_store(ctx);
    for (const QSslCertificate &root : addedRoots)
        addToStore(store, root);
    return ctx;
}

// The socket BIO with one change: it sends with MSG_NOSIGNAL. OpenSSL's own
// writes with write(2), and a peer that has reset the connection would raise
// SIGPIPE, killing the process, where the probe only needs the write to fail.
BIO_METHOD *buildNoSignalSocketMethod()
{
    const BIO_METHOD *socket = BIO_s_socket();
    BIO_METHOD *method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                      "probe socket");
    if (!method)
        return nullptr;
    BIO_meth_set_create(method, BIO_meth_get_create(socket));
    BIO_meth_set_destroy(method, BIO_meth_get_destroy(socket));
    BIO_meth_set_ctrl(method, BIO_meth_get_ctrl(socket));
    BIO_meth_set_read(method, BIO_meth_get_read(socket));
    BIO_meth_set_write(method, [](BIO *bio, const char *data, int size) -> int {
        BIO_clear_retry_flags(bio);
        const ssize_t sent = ::send(int(BIO_get_fd(bio, nullptr)), data, size_t(size), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            BIO_set_retry_write(bio);
        return int(sent);
    });
    return method;
}

} // namespace

BIO *newProbeSocketBio(int fd)
{
    static BIO_METHOD *const method = buildNoSignalSocketMethod();
    BIO *bio = method ? BIO_new(method) : nullptr;
    if (bio)
        BIO_set_fd(bio, fd, BIO_NOCLOSE);
    return bio;
}

SSL_CTX *probeTlsContext()
{
    TlsContext &tls = shared();
    const QMutexLocker lock(&tls.mutex);
    if (!tls.context)
        tls.context = buildContext(tls.pendingRoots);
    return tls.context;
}

void addTrustedRoots(const QList<QSslCertificate> &roots)
{
    TlsContext &tls = shared();
    const QMutexLocker lock(&tls.mutex);
    if (!tls.context) {
        tls.pendingRoots += roots;
        return;
    }
    // The store locks itself: probes in flight on the engine thread may read it.
    X509_STORE *store = SSL_CTX_get_cert_store(tls.context);
    for (const QSslCertificate &root : roots)
        addToStore(store, root);
}

} // namespace mosswick
