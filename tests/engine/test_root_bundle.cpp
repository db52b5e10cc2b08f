// The root bundle read lazily: every root is found by its subject, decoded only
// when asked for, and a bundle with nothing usable is refused.

#include "engine/root_bundle.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

using namespace mosswick;

namespace {

QList<X509 *> readAll(const QByteArray &path)
{
    QList<X509 *> out;
    BIO *file = BIO_new_file(path.constData(), "r");
    while (file) {
        X509 *certificate = PEM_read_bio_X509_AUX(file, nullptr, nullptr, nullptr);
        if (!certificate)
            break;
        out << certificate;
    }
    BIO_free(file);
    return out;
}

// What a chain builder would get for an issuer named like `certificate`.
X509 *issuerNamedAs(X509_STORE *store, X509 *certificate)
{
    X509_STORE_CTX *context = X509_STORE_CTX_new();
    X509_STORE_CTX_init(context, store, certificate, nullptr);
    X509_OBJECT *found = X509_STORE_CTX_get_obj_by_subject(context, X509_LU_X509,
                                                           X509_get_subject_name(certificate));
    X509 *issuer = found ? X509_OBJECT_get0_X509(found) : nullptr;
    if (issuer)
        X509_up_ref(issuer);
    X509_OBJECT_free(found);
    X509_STORE_CTX_free(context);
    return issuer;
}

int storedCertificates(X509_STORE *store)
{
    int count = 0;
    STACK_OF(X509_OBJECT) *objects = X509_STORE_get0_objects(store);
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i)
        count += X509_OBJECT_get_type(sk_X509_OBJECT_value(objects, i)) == X509_LU_X509 ? 1 : 0;
    return count;
}

QByteArray systemBundle()
{
    const QByteArray named = qgetenv(X509_get_default_cert_file_env());
    return named.isEmpty() ? QByteArray(X509_get_default_cert_file()) : named;
}

} // namespace

class TestRootBundle : public QObject
{
    Q_OBJECT

private slots:
    // The parser reads the subject straight off the DER; the system's own
    // bundle is the widest set of real roots at hand.
    void everySystemRootIsFoundBySubject()
    {
        const QByteArray path = systemBundle();
        const QList<X509 *> roots = readAll(path);
        if (roots.isEmpty())
            QSKIP("no readable system bundle here");
        X509_STORE *store = X509_STORE_new();
        QVERIFY(addRootBundle(store, path));
        QCOMPARE(storedCertificates(store), 0); // nothing decoded up front

        for (X509 *root : roots) {
            X509 *found = issuerNamedAs(store, root);
            QVERIFY2(found, qPrintable(QString::fromUtf8(X509_NAME_oneline(X509_get_subject_name(root), nullptr, 0))));
            QCOMPARE(X509_NAME_cmp(X509_get_subject_name(found), X509_get_subject_name(root)), 0);
            X509_free(found);
        }
        QVERIFY(storedCertificates(store) <= int(roots.size()));
        for (X509 *root : roots)
            X509_free(root);
        X509_STORE_free(store);
    }

    void unusableBundleIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no certificate") << QByteArray("# nothing here\n");
        QTest::newRow("broken base64") << QByteArray("-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n");
        QTest::newRow("not a certificate inside")
            << QByteArray("-----BEGIN CERTIFICATE-----\nMAMCAQE=\n-----END CERTIFICATE-----\n");
    }
    void unusableBundleIsRefused()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile file(dir.filePath("bundle.pem"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        X509_STORE *store = X509_STORE_new();
        QVERIFY(!addRootBundle(store, file.fileName().toLocal8Bit()));
        QVERIFY(!addRootBundle(store, dir.filePath("missing.pem").toLocal8Bit()));
        X509_STORE_free(store);
    }
};

QTEST_GUILESS_MAIN(TestRootBundle)
#include "test_root_bundle.moc"
