#include "engine/tls_context.h"

#include "engine/openssl_ptr.h"
#include "engine/root_bundle.h"
#include "engine/verified_chains.h"

#include <QMutex>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <sys/socket.h>
#include <vector>

namespace mosswick {

namespace {

struct TlsContext {
    QMutex mutex;
    SslCtxPtr context;
    std::vector<X509Ptr> pendingRoots; // added before the context exists
    VerifiedChains chains;             // of `context`, the argument of its verify callback
};

// Made once and never freed: probes on the engine thread may use the context
// until the very end of the process.
TlsContext &shared()
{
    static TlsContext *const instance = new TlsContext;
    return *instance;
}

std::vector<X509Ptr> readPem(const QByteArray &pem)
{
    std::vector<X509Ptr> out;
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return out;
    ERR_set_mark();
    char *name = nullptr;
    char *header = nullptr;
    unsigned char *data = nullptr;
    long length = 0;
    while (true) {
        const int before = BIO_pending(bio.get());
        if (PEM_read_bio(bio.get(), &name, &header, &data, &length) != 1) {
            // A block that does not decode is skipped; the end of the data
            // (or a read that took nothing) ends the list.
            const int after = BIO_pending(bio.get());
            if (after <= 0 || after >= before)
                break;
            continue;
        }
        if (QByteArray(name) == PEM_STRING_X509) {
            const unsigned char *bytes = data;
            if (X509Ptr certificate{d2i_X509(nullptr, &bytes, length)})
                out.push_back(std::move(certificate));
        }
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
        name = header = nullptr;
        data = nullptr;
    }
    ERR_pop_to_mark(); // the end of the data reads as "no start line"
    return out;
}

std::vector<X509Ptr> readDer(const QByteArray &der)
{
    std::vector<X509Ptr> out;
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    const unsigned char *const end = bytes + der.size();
    ERR_set_mark();
    while (bytes < end) {
        X509Ptr certificate{d2i_X509(nullptr, &bytes, long(end - bytes))};
        if (!certificate)
            break;
        out.push_back(std::move(certificate));
    }
    ERR_pop_to_mark();
    return out;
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
SslCtxPtr buildContext(const std::vector<X509Ptr> &addedRoots, VerifiedChains *chains)
{
    SslCtxPtr ctx(SSL_CTX_new(TLS_client_method()));
    if (!ctx)
        return nullptr;
    static const QByteArray alpn = char(sizeof kAlpnProtocol - 1) + QByteArray(kAlpnProtocol); // length-prefixed
    const bool ready = SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION) == 1
                       && SSL_CTX_set_max_proto_version(ctx.get(), TLS1_3_VERSION) == 1
                       // set_alpn_protos alone says 0 for success
                       && SSL_CTX_set_alpn_protos(ctx.get(), reinterpret_cast<const unsigned char *>(alpn.constData()),
                                                  unsigned(alpn.size()))
                              == 0;
    if (!ready)
        return nullptr;
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(ctx.get(), verifyRemembering, chains);
    // OpenSSL takes whatever the socket holds in one read instead of a
    // record header and then its body: half the reads per probe.
    SSL_CTX_set_read_ahead(ctx.get(), 1);
    SSL_CTX_set_session_cache_mode(ctx.get(), SSL_SESS_CACHE_OFF);
    // A peer that drops TCP without close_notify has still ended its data.
    SSL_CTX_set_options(ctx.get(), SSL_OP_NO_TICKET | SSL_OP_IGNORE_UNEXPECTED_EOF);

    addSystemRoots(ctx.get());
    X509_STORE *store = SSL_CTX_get_cert_store(ctx.get());
    for (const X509Ptr &root : addedRoots)
        addRootBesideBundle(store, root.get());
    return ctx;
}

// The socket BIO with one change: it sends with MSG_NOSIGNAL. OpenSSL's own
// writes with write(2), and a peer that has reset the connection would raise
// SIGPIPE, killing the process, where the probe only needs the write to fail.
BIO_METHOD *buildNoSignalSocketMethod()
{
    const BIO_METHOD *socket = BIO_s_socket();
    const int index = BIO_get_new_index();
    BIO_METHOD *method = index == -1 ? nullptr
                                     : BIO_meth_new(index | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "probe socket");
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
    static BIO_METHOD *const method = buildNoSignalSocketMethod(); // kept for the process
    BioPtr bio(method ? BIO_new(method) : nullptr);
    if (!bio || BIO_set_fd(bio.get(), fd, BIO_NOCLOSE) != 1)
        return nullptr;
    return bio.release();
}

SSL_CTX *probeTlsContext()
{
    TlsContext &tls = shared();
    const QMutexLocker lock(&tls.mutex);
    if (!tls.context)
        tls.context = buildContext(tls.pendingRoots, &tls.chains);
    return tls.context.get();
}

int addTrustedRoots(const QByteArray &certificates, CertificateEncoding encoding)
{
    std::vector<X509Ptr> roots = encoding == CertificateEncoding::pem ? readPem(certificates) : readDer(certificates);
    const int count = int(roots.size());
    TlsContext &tls = shared();
    const QMutexLocker lock(&tls.mutex);
    if (!tls.context) {
        for (X509Ptr &root : roots)
            tls.pendingRoots.push_back(std::move(root));
        return count;
    }
    // The store locks itself: probes in flight on the engine thread may read it.
    X509_STORE *store = SSL_CTX_get_cert_store(tls.context.get());
    for (const X509Ptr &root : roots)
        addRootBesideBundle(store, root.get());
    return count;
}

} // namespace mosswick
