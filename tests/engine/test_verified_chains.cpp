// A remembered chain changes no verdict: after a pass, the same certificates
// under another name, for an address, checked at another time, against a
// store without their root or under a stricter policy are verified in full
// and fail as they would have.

#include "engine/openssl_ptr.h"
#include "engine/verified_chains.h"

#include "lab_ca.h"

#include <QTest>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <ctime>

using namespace mosswick;
using namespace mosswick::lab;

namespace {

X509Ptr readCertificate(const QString &path)
{
    const BioPtr file(BIO_new_file(path.toLocal8Bit().constData(), "r"));
    return X509Ptr(file ? PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

enum class Check { host, otherHost, address, checkedAfterExpiry, storeWithoutRoot, higherSecurityLevel };

} // namespace

Q_DECLARE_METATYPE(Check)

class TestVerifiedChains : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    X509StorePtr m_store;     // trusts the lab root
    X509StorePtr m_bareStore; // trusts nothing
    X509Ptr m_leaf;
    std::unique_ptr<VerifiedChains> m_chains;

    // verifyRemembering on the lab leaf with the store, names, time and
    // policy of `check`.
    std::pair<int, int> verify(Check check)
    {
        const X509StoreCtxPtr context(X509_STORE_CTX_new());
        X509_STORE *store = check == Check::storeWithoutRoot ? m_bareStore.get() : m_store.get();
        X509_STORE_CTX_init(context.get(), store, m_leaf.get(), nullptr);
        X509_VERIFY_PARAM *param = X509_STORE_CTX_get0_param(context.get());
        switch (check) {
        case Check::host:
            X509_VERIFY_PARAM_set1_host(param, "edge.lab.test", 0);
            break;
        case Check::otherHost:
            X509_VERIFY_PARAM_set1_host(param, "other.lab.test", 0);
            break;
        case Check::address:
            X509_VERIFY_PARAM_set1_ip_asc(param, "127.0.0.9");
            break;
        case Check::checkedAfterExpiry:
            X509_VERIFY_PARAM_set1_host(param, "edge.lab.test", 0);
            X509_VERIFY_PARAM_set_time(param, std::time(nullptr) + 400 * 24 * 3600);
            break;
        case Check::storeWithoutRoot:
            X509_VERIFY_PARAM_set1_host(param, "edge.lab.test", 0);
            break;
        case Check::higherSecurityLevel: // 256-bit keys: the lab's P-256 ones are too small
            X509_VERIFY_PARAM_set1_host(param, "edge.lab.test", 0);
            X509_VERIFY_PARAM_set_auth_level(param, 5);
            break;
        }
        const int result = verifyRemembering(context.get(), m_chains.get());
        return {result, X509_STORE_CTX_get_error(context.get())};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        m_store.reset(X509_STORE_new());
        m_bareStore.reset(X509_STORE_new());
        QVERIFY(m_store && m_bareStore);
        const X509Ptr root = readCertificate(m_ca.rootPath());
        QVERIFY(root);
        QCOMPARE(X509_STORE_add_cert(m_store.get(), root.get()), 1);
        m_leaf = readCertificate(m_ca.leaf(QStringLiteral("edge.lab.test")).certificate);
        QVERIFY(m_leaf);
    }
    void init()
    {
        m_chains = std::make_unique<VerifiedChains>(); // each row starts with an empty memory
    }

    void rememberedPassChangesNoVerdict_data()
    {
        QTest::addColumn<Check>("check");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("error");
        QTest::newRow("the name it passed for") << Check::host << 1 << int(X509_V_OK);
        QTest::newRow("another name") << Check::otherHost << 0 << int(X509_V_ERR_HOSTNAME_MISMATCH);
        QTest::newRow("an address") << Check::address << 0 << int(X509_V_ERR_IP_ADDRESS_MISMATCH);
        QTest::newRow("checked after the leaf expired") << Check::checkedAfterExpiry << 0
                                                        << int(X509_V_ERR_CERT_HAS_EXPIRED);
        QTest::newRow("same chain, a store without the root") << Check::storeWithoutRoot << 0
                                                               << int(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);
        QTest::newRow("same chain, a higher security level") << Check::higherSecurityLevel << 0
                                                              << int(X509_V_ERR_EE_KEY_TOO_SMALL);
    }
    void rememberedPassChangesNoVerdict()
    {
        QFETCH(Check, check);
        QFETCH(int, result);
        QFETCH(int, error);
        QCOMPARE(verify(Check::host), std::make_pair(1, int(X509_V_OK))); // remembered from here on
        QCOMPARE(verify(check), std::make_pair(result, error));
    }
};

QTEST_GUILESS_MAIN(TestVerifiedChains)
#include "test_verified_chains.moc"
