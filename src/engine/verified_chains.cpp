#include "engine/verified_chains.h"

#include <openssl/crypto.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <optional>

namespace mosswick {

namespace {

constexpr qsizetype kMostChains = 256; // distinct chains; a scan needs one or two

template <typename T>
void appendValue(QByteArray &key, const T &value)
{
    key.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// A number of its own for each store, kept with it: an address could be
// reused by a later store with other roots.
quint64 storeNumber(X509_STORE *store)
{
    static const int index = X509_STORE_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    static std::atomic<quint64> last{0};
    if (index < 0 || !X509_STORE_lock(store))
        return 0;
    auto number = quint64(reinterpret_cast<quintptr>(X509_STORE_get_ex_data(store, index)));
    if (number == 0) {
        number = ++last;
        if (X509_STORE_set_ex_data(store, index, reinterpret_cast<void *>(quintptr(number))) != 1)
            number = 0;
    }
    X509_STORE_unlock(store);
    return number;
}

bool appendDer(QByteArray &key, X509 *certificate)
{
    const int size = i2d_X509(certificate, nullptr);
    if (size <= 0)
        return false;
    const qsizetype at = key.size();
    key.resize(at + size);
    auto *out = reinterpret_cast<unsigned char *>(key.data() + at);
    return i2d_X509(certificate, &out) == size;
}

// The store, the policy and the names the chain must be good for, then every
// presented certificate. Empty when a chain can't be told apart from others
// this way: it is then verified in full and not remembered.
QByteArray chainKey(X509_STORE_CTX *store)
{
    X509_VERIFY_PARAM *param = X509_STORE_CTX_get0_param(store);
    const unsigned long flags = X509_VERIFY_PARAM_get_flags(param);
    if (flags & X509_V_FLAG_USE_CHECK_TIME)
        return {}; // verified at another time than now
    const quint64 number = storeNumber(X509_STORE_CTX_get0_store(store));
    if (number == 0)
        return {};
    QByteArray key;
    appendValue(key, number);
    appendValue(key, flags);
    appendValue(key, X509_VERIFY_PARAM_get_inh_flags(param));
    appendValue(key, X509_VERIFY_PARAM_get_depth(param));
    appendValue(key, X509_VERIFY_PARAM_get_auth_level(param));
    appendValue(key, X509_VERIFY_PARAM_get_hostflags(param));
    appendValue(key, X509_STORE_CTX_get_verify_cb(store));
    for (int i = 0; const char *host = X509_VERIFY_PARAM_get0_host(param, i); ++i)
        key.append(host).append('\0');
    if (char *ip = X509_VERIFY_PARAM_get1_ip_asc(param)) {
        key.append("ip:").append(ip);
        OPENSSL_free(ip);
    }
    key.append('\0');
    if (const char *email = X509_VERIFY_PARAM_get0_email(param))
        key.append("email:").append(email);
    key.append('\0');
    if (!appendDer(key, X509_STORE_CTX_get0_cert(store)))
        return {};
    if (STACK_OF(X509) *presented = X509_STORE_CTX_get0_untrusted(store))
        for (int i = 0; i < sk_X509_num(presented); ++i)
            if (!appendDer(key, sk_X509_value(presented, i)))
                return {};
    return key;
}

std::optional<time_t> seconds(const ASN1_TIME *time)
{
    tm parts{};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return std::nullopt;
    return timegm(&parts);
}

} // namespace

int VerifiedChains::verify(X509_STORE_CTX *store)
{
    // Called from inside OpenSSL: no exception may leave. Out of memory for
    // the key or the memory, the chain is verified in full and not remembered.
    QByteArray key;
    try {
        key = chainKey(store);
    } catch (const std::bad_alloc &) {
        key.clear();
    }
    if (key.isEmpty())
        return X509_verify_cert(store);
    const time_t now = std::time(nullptr);
    {
        const QMutexLocker lock(&m_mutex);
        const auto known = m_chains.constFind(key);
        // Valid from notBefore up to, not including, notAfter, as OpenSSL counts.
        if (known != m_chains.cend() && known->notBefore <= now && now < known->notAfter) {
            X509_STORE_CTX_set_error(store, X509_V_OK);
            return 1;
        }
    }
    const int verified = X509_verify_cert(store);
    if (verified != 1 || X509_STORE_CTX_get_error(store) != X509_V_OK)
        return verified; // only a clean pass is remembered

    // Where every certificate of the verified chain is valid at once.
    Validity validity;
    STACK_OF(X509) *chain = X509_STORE_CTX_get0_chain(store);
    for (int i = 0; i < sk_X509_num(chain); ++i) {
        X509 *certificate = sk_X509_value(chain, i);
        const auto from = seconds(X509_get0_notBefore(certificate));
        const auto until = seconds(X509_get0_notAfter(certificate));
        if (!from || !until)
            return verified; // not remembered
        validity.notBefore = std::max(validity.notBefore, *from);
        validity.notAfter = std::min(validity.notAfter, *until);
    }
    const QMutexLocker lock(&m_mutex);
    try {
        if (m_chains.size() >= kMostChains)
            m_chains.clear();
        m_chains.insert(key, validity);
    } catch (const std::bad_alloc &) {
        // not remembered
    }
    return verified;
}

int verifyRemembering(X509_STORE_CTX *store, void *chains)
{
    return chains ? static_cast<VerifiedChains *>(chains)->verify(store) : X509_verify_cert(store);
}

} // namespace mosswick
