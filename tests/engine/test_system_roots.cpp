// Probes trust the system's root store with nothing added. The test gets a
// private mount namespace and makes the lab CA the only root of
// /etc/ssl/certs (a tmpfs seen by this process only), as the system's bundle
// file: the lab edge must then pass, and a certificate from another CA must not.

#include "engine/vless_scanner.h"

#include "fake_edge.h"

#include <QCoro/QCoroTask>
#include <QFile>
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
        return QCoro::waitFor(runSingleProbe("127.0.0.1", kDomain, "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0",
                                             nullptr, "/ws", edge.port()));
    }

private slots:
    void initTestCase()
    {
        if (!g_privateRoots)
            QSKIP("no private mount namespace here (needs root or a user namespace)");
        QVERIFY(m_trusted.ok() && m_stranger.ok());
        QVERIFY(QFile::copy(m_trusted.rootPath(), QString::fromLatin1(kSystemRoots) + "/ca-certificates.crt"));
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
