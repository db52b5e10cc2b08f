// Probes trust the system's root store with nothing added. The test gets a
// private mount namespace and makes the lab CA the only root of
// /etc/ssl/certs (a tmpfs seen by this process only): the lab edge must then
// pass, and a certificate from another CA must not. The store is laid out
// either as the system's bundle file alone (the default) or, with
// MOSSWICK_ROOTS_LAYOUT=hashed, as a hashed directory with no bundle.

#include "engine/vless_scanner.h"

#include "fake_edge.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sched.h>
#include <sys/mount.h>

using namespace mosswick;
using namespace mosswick::lab;

namespace {

const char kSystemRoots[] = "/etc/ssl/certs";
bool g_privateRoots = false;

// Must run before any thread exists (QtTest starts a watchdog thread).
bool usePrivateSystemRoots()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
           && ::mount("tmpfs", kSystemRoots, "tmpfs", 0, "mode=0755") == 0;
}

const QString kDomain = QStringLiteral("edge.lab.test");

} // namespace

class TestSystemRoots : public QObject
{
    Q_OBJECT

    LabCa m_trusted;
    LabCa m_stranger;

    ScanResult probeEdgeOf(LabCa &ca)
    {
        FakeEdge edge(ca, kDomain);
        if (!edge.serve(QHostAddress("127.0.0.1"), EdgeBehaviour::clean))
            return {};
        return QCoro::waitFor(runSingleProbe(
            "127.0.0.1", ProbeTarget{kDomain, "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "/ws", edge.port()}));
    }

private slots:
    void initTestCase()
    {
        if (!g_privateRoots)
            QSKIP("no private mount namespace here (needs root or a user namespace)");
        QVERIFY(m_trusted.ok() && m_stranger.ok());
        const QString roots = QString::fromLatin1(kSystemRoots);
        if (qgetenv("MOSSWICK_ROOTS_LAYOUT") != "hashed") {
            // A bundle as distributions write it: the lab root among others.
            LabCa before;
            LabCa after;
            QVERIFY(before.ok() && after.ok());
            QByteArray bundle;
            for (const LabCa *ca : {&before, &m_trusted, &after}) {
                QFile pem(ca->rootPath());
                QVERIFY(pem.open(QIODevice::ReadOnly));
                bundle += "# a comment line between roots\n" + pem.readAll();
            }
            QFile file(roots + "/ca-certificates.crt");
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bundle) == bundle.size());
            return;
        }
        QProcess hash;
        hash.start(QStringLiteral("openssl"), {"x509", "-hash", "-noout", "-in", m_trusted.rootPath()});
        QVERIFY(hash.waitForFinished(10000) && hash.exitCode() == 0);
        const QString name = QString::fromLatin1(hash.readAllStandardOutput().trimmed()) + ".0";
        QVERIFY(QFile::copy(m_trusted.rootPath(), roots + "/" + name));
    }

    void systemRootIsTrusted()
    {
        QVERIFY(probeEdgeOf(m_trusted).ok);
    }

    void otherRootIsNot()
    {
        QVERIFY(!probeEdgeOf(m_stranger).ok);
    }
};

int main(int argc, char *argv[])
{
    g_privateRoots = usePrivateSystemRoots();
    QCoreApplication app(argc, argv);
    TestSystemRoots test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_system_roots.moc"
