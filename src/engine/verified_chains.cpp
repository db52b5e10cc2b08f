#include "engine/verified_chains.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <optional>

namespace mosswick {

namespace {

constexpr qsizetype kMostChains = 256; // distinct chains; a scan needs one or two

struct Validity {
    time_t notBefore = std::numeric_limits<time_t>::min();
    time_t notAfter = std::numeric_limits<time_t>::max();
};

struct Memory {
    QMutex mutex;
    QHash<QByteArray, Validity> chains;
};

Memory &memory()
{
    static Memory instance;
    return instance;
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

// The names the chain must be good for, then every presented certificate.
// Empty when a chain can't be told apart from others this way: it is then
// verified in full and not remembered.
QByteArray chainKey(X509_STORE_CTX *store)
{
    X509_VERIFY_PARAM *param = X509_STORE_CTX_get0_param(store);
    if (X509_VERIFY_PARAM_get_flags(param) & X509_V_FLAG_USE_CHECK_TIME)
        return {}; // verified at another time than now
    QByteArray key;
    for (int i = 0; const char *host = X509_VERIFY_PARAM_get0_host(param, i); ++i)
        key.append(host).append('\0');
    if (char *ip = X509_VERIFY_PARAM_get1_ip_asc(param)) {
        key.append("ip:").append(ip);
        OPENSSL_free(ip);
    }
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

// Where every certificate of the verified chain is valid at once.
std::optional<Validity> validityOf(STACK_OF(X509) *chain)
{
    Validity v;
    for (int i = 0; i < sk_X509_num(chain); ++i) {
        X509 *certificate = sk_X509_value(chain, i);
        const auto from = seconds(X509_get0_notBefore(certificate));
        const auto until = seconds(X509_get0_notAfter(certificate));
        if (!from || !until)
            return std::nullopt;
        v.notBefore = std::max(v.notBefore, *from);
        v.notAfter = std::min(v.notAfter, *until);
    }
    return v;
}

} // namespace

int verifyRemembering(X509_STORE_CTX *store, void *)
{
    const QByteArray key = chainKey(store);
    if (key.isEmpty())
        return X509_verify_cert(store);
    const time_t now = std::time(nullptr);
    Memory &m = memory();
    {
        const QMutexLocker lock(&m.mutex);
        const auto known = m.chains.constFind(key);
        // Valid from notBefore up to, not including, notAfter, as OpenSSL counts.
        if (known != m.chains.cend() && known->notBefore <= now && now < known->notAfter) {
            X509_STORE_CTX_set_error(store, X509_V_OK);
            return 1;
        }
    }
    const int verified = X509_verify_cert(store);
    if (verified != 1 || X509_STORE_CTX_get_error(store) != X509_V_OK)
        return verified; // only a clean pass is remembered
    const std::optional<Validity> validity = validityOf(X509_STORE_CTX_get0_chain(store));
    if (validity) {
        const QMutexLocker lock(&m.mutex);
        if (m.chains.size() >= kMostChains)
            m.chains.clear();
        m.chains.insert(key, *validity);
    }
    return verified;
}

} // namespace mosswick
