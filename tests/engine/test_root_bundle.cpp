// The root bundle read lazily: every root is found by its subject, decoded only
// when asked for, chains verify against it as against the roots themselves,
// and a bundle with nothing usable is refused.

#include "engine/root_bundle.h"

#include "lab_ca.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

using namespace mosswick;
using namespace mosswick::lab;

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

X509 *readOne(const QString &path)
{
    const QList<X509 *> all = readAll(path.toLocal8Bit());
    for (qsizetype i = 1; i < all.size(); ++i)
        X509_free(all[i]);
    return all.value(0, nullptr);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
            if (!found) {
                char *name = X509_NAME_oneline(X509_get_subject_name(root), nullptr, 0);
                const QString shown = QString::fromUtf8(name);
                OPENSSL_free(name);
                QFAIL(qPrintable(QStringLiteral("not found: ") + shown));
            }
            QCOMPARE(X509_NAME_cmp(X509_get_subject_name(found), X509_get_subject_name(root)), 0);
            X509_free(found);
        }
        QVERIFY(storedCertificates(store) <= int(roots.size()));
        for (X509 *root : roots)
            X509_free(root);
        X509_STORE_free(store);
    }

    // Every lab CA is named "Mosswick Lab CA": the store must pick the root
    // that signed the leaf among roots of one name, wherever they came from.
    void chainsVerifyAgainstTheBundle_data()
    {
        QTest::addColumn<bool>("strangerAddedBeside");
        QTest::addColumn<bool>("strangersLeaf");
        QTest::addColumn<bool>("passes");
        QTest::newRow("leaf of a bundle root") << false << false << true;
        QTest::newRow("leaf of a root outside the bundle") << false << true << false;
        QTest::newRow("root of the same name added beside the bundle") << true << false << true;
        QTest::newRow("leaf of the root added beside") << true << true << true;
    }
    void chainsVerifyAgainstTheBundle()
    {
        QFETCH(bool, strangerAddedBeside);
        QFETCH(bool, strangersLeaf);
        QFETCH(bool, passes);
        LabCa other;
        LabCa trusted;
        LabCa stranger;
        QVERIFY(other.ok() && trusted.ok() && stranger.ok());
        QTemporaryDir dir;
        QFile bundle(dir.filePath("bundle.pem"));
        QVERIFY(bundle.open(QIODevice::WriteOnly));
        bundle.write(contents(other.rootPath()) + contents(trusted.rootPath()));
        bundle.close();

        X509_STORE *store = X509_STORE_new();
        QVERIFY(addRootBundle(store, bundle.fileName().toLocal8Bit()));
        QVERIFY(!addRootBundle(store, bundle.fileName().toLocal8Bit())); // one bundle per store
        if (strangerAddedBeside) {
            X509 *root = readOne(stranger.rootPath());
            addRootBesideBundle(store, root);
            X509_free(root);
        }
        X509 *leaf = readOne((strangersLeaf ? stranger : trusted).leaf(QStringLiteral("edge.lab.test")).certificate);
        QVERIFY(leaf);
        X509_STORE_CTX *context = X509_STORE_CTX_new();
        X509_STORE_CTX_init(context, store, leaf, nullptr);
        const bool verified = X509_verify_cert(context) == 1;
        QVERIFY2(verified == passes, X509_verify_cert_error_string(X509_STORE_CTX_get_error(context)));
        X509_STORE_CTX_free(context);
        X509_free(leaf);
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
