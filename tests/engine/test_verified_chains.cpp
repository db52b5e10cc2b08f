// A remembered chain changes no verdict: after a pass, the same certificates
// under another name, for an address, or checked at another time are verified
// in full and fail as they would have.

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

X509 *readCertificate(const QString &path)
{
    BIO *file = BIO_new_file(path.toLocal8Bit().constData(), "r");
    X509 *certificate = file ? PEM_read_bio_X509(file, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(file);
    return certificate;
}

enum class Check { host, otherHost, address, checkedAfterExpiry };

} // namespace

Q_DECLARE_METATYPE(Check)

class TestVerifiedChains : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    X509_STORE *m_store = nullptr;
    X509 *m_leaf = nullptr;

    // verifyRemembering on the lab leaf with the names (and time) of `check`.
    std::pair<int, int> verify(Check check)
    {
        X509_STORE_CTX *context = X509_STORE_CTX_new();
        X509_STORE_CTX_init(context, m_store, m_leaf, nullptr);
        X509_VERIFY_PARAM *param = X509_STORE_CTX_get0_param(context);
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
        }
        const int result = verifyRemembering(context, nullptr);
        const int error = X509_STORE_CTX_get_error(context);
        X509_STORE_CTX_free(context);
        return {result, error};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        m_store = X509_STORE_new();
        X509 *root = readCertificate(m_ca.rootPath());
        QVERIFY(root);
        X509_STORE_add_cert(m_store, root);
        X509_free(root);
        m_leaf = readCertificate(m_ca.leaf(QStringLiteral("edge.lab.test")).certificate);
        QVERIFY(m_leaf);
    }
    void cleanupTestCase()
    {
        X509_free(m_leaf);
        X509_STORE_free(m_store);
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
