// OpenSSL running out of memory at any point of a probe's TLS set-up and
// handshake, or of the TLS a download runs inside the tunnel, fails that
// probe or session as a TLS failure: no crash, no passed probe, no leak (the
// sanitizer build runs this too). Every OpenSSL allocation of the
// process goes through a counter that can be told to refuse all of them from
// the Nth on; the peer accepts and closes at once, so each attempt is quick.

#include "engine/tls_context.h"
#include "engine/tunnel_tls.h"
#include "engine/vless_scanner.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QSocketNotifier>
#include <QTest>

#include <openssl/crypto.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace mosswick;

namespace {

// Allocations still allowed; negative: no limit.
std::atomic<long> g_allowed{-1};

bool mayAllocate()
{
    long left = g_allowed.load();
    while (left >= 0) {
        if (left == 0)
            return false;
        if (g_allowed.compare_exchange_weak(left, left - 1))
            return true;
    }
    return true;
}

void *countedMalloc(size_t size, const char *, int)
{
    return mayAllocate() ? std::malloc(size) : nullptr;
}

void *countedRealloc(void *block, size_t size, const char *, int)
{
    return mayAllocate() ? std::realloc(block, size) : nullptr;
}

void countedFree(void *block, const char *, int)
{
    std::free(block);
}

// Accepts every connection and closes it at once.
class ClosingListener
{
public:
    ClosingListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 || ::listen(m_fd, 64) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&at), &length) != 0)
            return;
        m_port = ntohs(at.sin_port);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            for (int peer; (peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
                ::close(peer);
        });
    }
    ~ClosingListener()
    {
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace

class TestTlsOutOfMemory : public QObject
{
    Q_OBJECT

private slots:
    void everyRefusedAllocationFailsTheProbe()
    {
        QVERIFY(probeTlsContext()); // built with all the memory it wants
        ClosingListener peer;
        QVERIFY(peer.port() > 0);
        const ProbeTarget target{QStringLiteral("edge.lab.test"),
                                 QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"), QStringLiteral("/ws"),
                                 peer.port()};
        // With all the memory it wants first: OpenSSL's lazily made state
        // (the random generator, the thread's error queue) is then in place.
        const ScanResult unlimited = QCoro::waitFor(runSingleProbe(QStringLiteral("127.0.0.1"), target));
        QCOMPARE(unlimited.failure, ProbeFailure::tlsOther);
        QCOMPARE(unlimited.failureDetail, QStringLiteral("connection closed during the TLS handshake"));
        // From no allocation at all to enough for the whole client hello.
        int setUpRefused = 0;
        ScanResult r;
        for (long allowed = 0; allowed <= 600; ++allowed) {
            g_allowed = allowed;
            auto probe = runSingleProbe(QStringLiteral("127.0.0.1"), target);
            r = QCoro::waitFor(probe);
            g_allowed = -1;
            QVERIFY2(!r.ok, qPrintable(QString::number(allowed)));
            QCOMPARE(r.failure, ProbeFailure::tlsOther);
            setUpRefused += r.failureDetail.startsWith(QStringLiteral("TLS set-up failed")) ? 1 : 0;
        }
        QVERIFY(setUpRefused > 0);
        QCOMPARE(r.failureDetail, unlimited.failureDetail); // the last had all it needed
    }

    // The session inside the tunnel, from its set-up to the host's answer (a
    // handshake_failure alert): each attempt ends failed and says so, never
    // waiting on input with nothing sent.
    void everyRefusedAllocationFailsTheInnerSession()
    {
        QVERIFY(probeTlsContext());
        const QByteArray alert = QByteArray::fromHex("15030300020228");
        int setUpRefused = 0;
        QString last;
        for (long allowed = 0; allowed <= 600; ++allowed) {
            g_allowed = allowed;
            std::optional<ProbeAbandoned> failure;
            bool stalled = false; // waiting for input, with nothing to send
            bool completed = false;
            {
                TunnelTls tls(QStringLiteral("speed.example"));
                completed = tls.handshake();
                stalled = !tls.failure() && !tls.hasOutgoing();
                if (!tls.failure()) {
                    tls.feed(alert);
                    completed = completed || tls.handshake();
                }
                failure = tls.failure();
            }
            g_allowed = -1;
            QVERIFY2(!completed && !stalled && failure, qPrintable(QString::number(allowed)));
            setUpRefused += failure->detail.startsWith(QStringLiteral("TLS set-up failed")) ? 1 : 0;
            last = failure->detail;
        }
        QVERIFY(setUpRefused > 0);
        QVERIFY2(last.contains(QStringLiteral("handshake failure")), qPrintable(last)); // the alert, read in full
    }
};

int main(int argc, char *argv[])
{
    // Before OpenSSL allocates anything: it takes new functions only then.
    if (CRYPTO_set_mem_functions(countedMalloc, countedRealloc, countedFree) != 1)
        return 2;
    QCoreApplication app(argc, argv);
    TestTlsOutOfMemory test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tls_out_of_memory.moc"
