#include "engine/root_bundle.h"

#include "engine/openssl_ptr.h"

#include <QMutex>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <optional>
#include <vector>

namespace mosswick {

namespace {

struct Root {
    X509NamePtr subject;
    QByteArray der;
    bool withTrustSettings = false; // "TRUSTED CERTIFICATE"
    bool added = false;
};

struct Bundle {
    QMutex mutex;
    std::vector<Root> roots;
};

struct Element {
    unsigned char tag;
    qsizetype start;   // of the tag
    qsizetype content; // of the contents
    qsizetype end;     // past the contents
};

// One DER element at `at`, within [at, limit).
std::optional<Element> element(const QByteArray &der, qsizetype at, qsizetype limit)
{
    if (at + 2 > limit)
        return std::nullopt;
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(der[i]); };
    const unsigned char first = byte(at + 1);
    qsizetype content = at + 2;
    qsizetype length = first;
    if (first & 0x80) {
        const int count = first & 0x7f;
        if (count == 0 || count > 3 || content + count > limit)
            return std::nullopt;
        length = 0;
        for (int i = 0; i < count; ++i)
            length = (length << 8) | byte(content++);
    }
    if (content + length > limit)
        return std::nullopt;
    return Element{byte(at), at, content, content + length};
}

// The subject Name of a certificate, read off its DER without decoding the rest.
X509NamePtr subjectOf(const QByteArray &der)
{
    const auto certificate = element(der, 0, der.size());
    if (!certificate || certificate->tag != 0x30)
        return nullptr;
    const auto tbs = element(der, certificate->content, certificate->end);
    if (!tbs || tbs->tag != 0x30)
        return nullptr;
    auto field = element(der, tbs->content, tbs->end);
    if (field && field->tag == 0xa0) // [0] version
        field = element(der, field->end, tbs->end);
    // serial number, signature algorithm, issuer, validity, then the subject
    for (int skipped = 0; field && skipped < 4; ++skipped)
        field = element(der, field->end, tbs->end);
    if (!field || field->tag != 0x30)
        return nullptr;
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData() + field->start);
    return X509NamePtr(d2i_X509_NAME(nullptr, &bytes, long(field->end - field->start)));
}

X509Ptr decode(const Root &root)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(root.der.constData());
    return X509Ptr(root.withTrustSettings ? d2i_X509_AUX(nullptr, &bytes, long(root.der.size()))
                                          : d2i_X509(nullptr, &bytes, long(root.der.size())));
}

// Decodes the bundle's roots named `name` that are not in the store yet and
// adds them. True when the bundle has any root of that name.
bool addRootsNamed(Bundle *bundle, X509_STORE *store, const X509_NAME *name)
{
    const QMutexLocker lock(&bundle->mutex);
    bool found = false;
    for (Root &root : bundle->roots) {
        if (X509_NAME_cmp(root.subject.get(), name) != 0)
            continue;
        found = true;
        if (root.added)
            continue;
        root.added = true;
        ERR_set_mark(); // a root that fails to decode is simply not there
        if (const X509Ptr certificate = decode(root))
            X509_STORE_add_cert(store, certificate.get()); // the store keeps its own reference
        ERR_pop_to_mark();
    }
    return found;
}

// The store asks for the issuers named `name` when it has none of them.
int findBySubject(X509_LOOKUP *lookup, X509_LOOKUP_TYPE type, const X509_NAME *name, X509_OBJECT *ret)
{
    auto *bundle = static_cast<Bundle *>(X509_LOOKUP_get_method_data(lookup));
    X509_STORE *store = X509_LOOKUP_get_store(lookup);
    if (type != X509_LU_X509 || !bundle || !addRootsNamed(bundle, store, name) || !X509_STORE_lock(store))
        return 0;
    // As OpenSSL's own directory lookup does: `ret` borrows the store's
    // certificate, and the caller takes its own reference.
    X509_OBJECT *kept = X509_OBJECT_retrieve_by_subject(X509_STORE_get0_objects(store), X509_LU_X509, name);
    X509 *certificate = kept ? X509_OBJECT_get0_X509(kept) : nullptr;
    const bool handed = certificate && X509_OBJECT_set1_X509(ret, certificate) == 1;
    if (handed)
        X509_free(certificate);
    X509_STORE_unlock(store);
    return handed ? 1 : 0;
}

void freeBundle(X509_LOOKUP *lookup)
{
    delete static_cast<Bundle *>(X509_LOOKUP_get_method_data(lookup));
}

// Kept for the process; null when OpenSSL had no memory for it.
X509_LOOKUP_METHOD *bundleMethod()
{
    static X509_LOOKUP_METHOD *const method = []() -> X509_LOOKUP_METHOD * {
        X509_LOOKUP_METHOD *m = X509_LOOKUP_meth_new("mosswick root bundle");
        if (!m)
            return nullptr;
        X509_LOOKUP_meth_set_get_by_subject(m, findBySubject);
        X509_LOOKUP_meth_set_free(m, freeBundle);
        return m;
    }();
    return method;
}

// The store's bundle lookup, made (without a bundle) when it has none: the
// store keeps one lookup per method.
X509_LOOKUP *bundleLookup(X509_STORE *store)
{
    X509_LOOKUP_METHOD *method = bundleMethod();
    return method ? X509_STORE_add_lookup(store, method) : nullptr;
}

} // namespace

bool addRootBundle(X509_STORE *store, const QByteArray &path)
{
    X509_LOOKUP *lookup = bundleLookup(store);
    if (!lookup || X509_LOOKUP_get_method_data(lookup))
        return false;
    const BioPtr file(BIO_new_file(path.constData(), "r"));
    if (!file)
        return false;
    auto bundle = std::make_unique<Bundle>(); // handed to the store's lookup, which frees it
    char *name = nullptr;
    char *header = nullptr;
    unsigned char *data = nullptr;
    long length = 0;
    while (PEM_read_bio(file.get(), &name, &header, &data, &length) == 1) {
        const QByteArray type(name);
        if (type == PEM_STRING_X509 || type == PEM_STRING_X509_OLD || type == PEM_STRING_X509_TRUSTED) {
            Root root;
            root.der = QByteArray(reinterpret_cast<const char *>(data), length);
            root.withTrustSettings = type == PEM_STRING_X509_TRUSTED;
            root.subject = subjectOf(root.der);
            if (root.subject)
                bundle->roots.push_back(std::move(root));
        }
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
    }
    ERR_clear_error(); // the end of the file reads as "no start line"
    if (bundle->roots.empty())
        return false;
    if (X509_LOOKUP_set_method_data(lookup, bundle.get()) != 1)
        return false;
    bundle.release(); // now the lookup's
    return true;
}

void addRootBesideBundle(X509_STORE *store, X509 *root)
{
    X509_STORE_add_cert(store, root); // a duplicate is refused, harmlessly
    X509_LOOKUP *lookup = bundleLookup(store);
    if (auto *bundle = lookup ? static_cast<Bundle *>(X509_LOOKUP_get_method_data(lookup)) : nullptr)
        addRootsNamed(bundle, store, X509_get_subject_name(root));
}

} // namespace mosswick
