// The reachability sweep on loopback, with iptables dropping 127.0.1.0/24 and
// the upper half of 127.0.3.0/24: each address decided once and rightly,
// only accepted addresses tested, descriptors never a verdict, and every
// socket released however the sweep ends.

#include "engine/connect_sweep.h"
#include "engine/probe_pool.h"
#include "engine/scan_engine.h"
#include "engine/vless_scanner.h"

#include "dropped_range.h"
#include "lab_ports.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QSet>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace mosswick;
using namespace mosswick::lab;
using namespace std::chrono_literals;

namespace {

// Listening sockets on several loopback addresses, all on one port.
class Listeners
{
public:
    explicit Listeners(const QStringList &addresses)
    {
        for (const QString &address : addresses) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(m_port);
            ::inet_pton(AF_INET, address.toLatin1().constData(), &sa.sin_addr);
            socklen_t length = sizeof sa;
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || ::listen(fd, 512) != 0
                || ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &length) != 0) {
                m_port = 0;
                return;
            }
            m_port = ntohs(sa.sin_port);
            m_fds << fd;
        }
    }
    ~Listeners()
    {
        for (int fd : std::as_const(m_fds))
            ::close(fd);
    }
    quint16 port() const { return m_port; }

private:
    QList<int> m_fds;
    quint16 m_port = 0;
};

QStringList hosts(const QString &prefix, int first, int last)
{
    QStringList out;
    for (int host = first; host <= last; ++host)
        out << prefix + QString::number(host);
    return out;
}

struct Swept {
    QList<SweepVerdict> verdicts;
    int finishedCalls = 0;
};

Swept sweepAll(const QStringList &addresses, SweepOptions options)
{
    Swept swept;
    ConnectSweep sweep(AddressSequence::of(addresses), options, [&](const QList<SweepVerdict> &v, bool finished) {
        swept.verdicts += v;
        swept.finishedCalls += finished ? 1 : 0;
    });
    if (!QTest::qWaitFor([&] { return swept.finishedCalls > 0; }, 60000))
        qWarning("the sweep did not finish");
    return swept;
}

// The test a pool runs, standing in for the tunnel test: passes the
// listening addresses, records what it was given and how many ran at once.
struct RecordingTest {
    QSet<QString> passing;
    QStringList tested;
    int running = 0;
    int mostAtOnce = 0;

    AddressTest test()
    {
        return [this](QString ip) -> QCoro::Task<ScanResult> {
            tested << ip;
            mostAtOnce = std::max(mostAtOnce, ++running);
            co_await QCoro::sleepFor(5ms);
            --running;
            co_return ScanResult{ip, passing.contains(ip), 1};
        };
    }
};

} // namespace

class TestConnectSweep : public QObject
{
    Q_OBJECT

    std::unique_ptr<DroppedRange> m_droppedSubnet;
    std::unique_ptr<DroppedRange> m_droppedHalf;
    // Listening: two of the lower half of 127.0.3.0/24, and one in the
    // dropped upper half, which must look silent all the same.
    const QStringList m_listening = {"127.0.3.5", "127.0.3.77", "127.0.3.200"};
    std::unique_ptr<Listeners> m_listeners;

    SweepOptions options(int connects = 512, std::chrono::milliseconds limit = 300ms) const
    {
        SweepOptions o;
        o.port = m_listeners->port();
        o.connects = connects;
        o.connectTimeout = limit;
        o.backlog = 1000;
        return o;
    }

private slots:
    void initTestCase()
    {
        m_droppedSubnet = std::make_unique<DroppedRange>(QStringLiteral("127.0.1.0/24"));
        if (!m_droppedSubnet->ok())
            QSKIP(qPrintable(m_droppedSubnet->error()));
        m_droppedHalf = std::make_unique<DroppedRange>(QStringLiteral("127.0.3.128/25"));
        QVERIFY2(m_droppedHalf->ok(), qPrintable(m_droppedHalf->error()));
        m_listeners = std::make_unique<Listeners>(m_listening);
        QVERIFY(m_listeners->port() != 0);
        // The engine thread up, with its own descriptors, before any is counted.
        const std::function<QCoro::Task<>()> nothing = []() -> QCoro::Task<> { co_return; };
        QCoro::waitFor(ScanEngine::instance().run(nothing));
    }

    void decidesEachAddressOnce()
    {
        const QStringList addresses = {"127.0.3.5",   // listening
                                       "127.0.3.6",   // nothing listens: refused
                                       "127.0.3.200", // listening, but dropped
                                       "127.0.1.9",   // dropped
                                       "127.0.3.077", // not plain: for the test to say
                                       "127.0.3.77"};
        const QList<Reach> expected = {Reach::open,   Reach::refused, Reach::silent,
                                       Reach::silent, Reach::open,    Reach::open};
        const int before = openDescriptorCount();
        const Swept swept = sweepAll(addresses, options());
        QCOMPARE(swept.finishedCalls, 1);
        QCOMPARE(swept.verdicts.size(), addresses.size());
        QList<Reach> got(addresses.size(), Reach::open);
        QSet<qsizetype> seen;
        for (const SweepVerdict &v : swept.verdicts) {
            QVERIFY(!seen.contains(v.index));
            seen.insert(v.index);
            got[v.index] = v.reach;
            if (v.reach == Reach::refused)
                QCOMPARE(v.error, ECONNREFUSED);
        }
        QCOMPARE(got, expected);
        QCOMPARE(openDescriptorCount(), before);

        const ScanResult silent = sweepFailure(addresses[3], {3, Reach::silent, 0});
        QCOMPARE(silent.failure, ProbeFailure::connectTimeout);
        const ScanResult refused = sweepFailure(addresses[1], {1, Reach::refused, ECONNREFUSED});
        QCOMPARE(refused.failure, ProbeFailure::refused);
        QCOMPARE(refused.failureDetail, QStringLiteral("Connection refused"));
    }

    // The pool with a sweep over a /24 with its upper half dropped: every
    // address is reported once, only the accepted ones are tested (never
    // more than the workers at once), the others fail as the sweep saw them.
    void poolTestsOnlyWhatAccepted()
    {
        RecordingTest recording;
        recording.passing = {"127.0.3.5"};
        const QStringList subnet = hosts(QStringLiteral("127.0.3."), 1, 254);
        QHash<QString, ScanResult> reported;
        int reports = 0;
        const PoolResult onResult = [&](qsizetype index, const ScanResult &r) {
            QCOMPARE(r.ip, subnet[index]);
            reported.insert(r.ip, r);
            ++reports;
        };
        SweepOptions sweep = options();
        sweep.connects = 64; // fewer than the addresses: the slots are reused
        QCoro::waitFor(testInOrder(AddressSequence::of(subnet), 4, recording.test(), nullptr, onResult, sweep));

        QCOMPARE(reports, 254);
        QCOMPARE(reported.size(), 254);
        QStringList tested = recording.tested;
        tested.sort();
        QCOMPARE(tested, (QStringList{"127.0.3.5", "127.0.3.77"}));
        QVERIFY(recording.mostAtOnce <= 4);
        for (int host = 1; host <= 254; ++host) {
            const ScanResult r = reported.value(subnet[host - 1]);
            if (host == 5) {
                QVERIFY(r.ok);
            } else if (host == 77) {
                QVERIFY(!r.ok);
                QCOMPARE(r.failure, ProbeFailure::none); // the test's own verdict
            } else {
                QCOMPARE(r.failure, host >= 128 ? ProbeFailure::connectTimeout : ProbeFailure::refused);
                QCOMPARE(r.delayMs, 0);
            }
        }
    }

    void shortListSkipsTheSweep()
    {
        RecordingTest recording;
        const QStringList dropped = hosts(QStringLiteral("127.0.1."), 1, 3);
        QCoro::waitFor(testInOrder(AddressSequence::of(dropped), 4, recording.test(), nullptr,
                                   [](qsizetype, const ScanResult &) {}, options()));
        QCOMPARE(recording.tested, dropped); // each tested, as before the sweep existed
    }

    // Out of descriptors, the sweep waits for its own sockets to close: no
    // address is decided by the shortage.
    void descriptorShortageIsNoVerdict()
    {
        connectsWithinDescriptorLimit(1); // the limit is raised once, before it is lowered here
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        const QStringList addresses = hosts(QStringLiteral("127.0.1."), 1, 40) + hosts(QStringLiteral("127.0.3."), 1, 40);
        Swept swept;
        {
            rlimit tight = saved;
            tight.rlim_cur = rlim_t(openDescriptorCount() + 12); // the sweep's epoll and eventfd, and a few connects
            QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
            swept = sweepAll(addresses, options());
            QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        }
        QCOMPARE(swept.verdicts.size(), addresses.size());
        for (const SweepVerdict &v : std::as_const(swept.verdicts)) {
            const QString &ip = addresses[v.index];
            const Reach expected = ip.startsWith(QStringLiteral("127.0.1.")) ? Reach::silent
                                   : ip == u"127.0.3.5"                      ? Reach::open
                                                                             : Reach::refused;
            QVERIFY2(v.reach == expected, qPrintable(ip));
            if (v.reach == Reach::refused)
                QCOMPARE(v.error, ECONNREFUSED);
        }
    }

    // However the sweep is cut short, its sockets are closed, nothing is
    // reported after the stop, and the pool ends long before the sweep's
    // own minute-long limit would.
    void everyEndReleasesTheSockets_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("abort from the caller's thread") << QStringLiteral("abort");
        QTest::newRow("stop without an abort") << QStringLiteral("stop");
        QTest::newRow("aborted before it started") << QStringLiteral("early");
    }
    void everyEndReleasesTheSockets()
    {
        QFETCH(QString, how);
        const int before = openDescriptorCount();
        const auto abort = std::make_shared<ScanAbort>();
        if (how == u"early")
            abort->abort();
        std::atomic<bool> stop = false;
        std::atomic<bool> reportedAfterStop = false;
        RecordingTest recording;
        SweepOptions sweep = options(512, 60s);
        sweep.abort = abort;
        bool ended = false;
        const auto body = [&]() -> QCoro::Task<> {
            const ShouldStop shouldStop = [&] { return stop.load(); };
            const PoolResult onResult = [&](qsizetype, const ScanResult &) { reportedAfterStop = stop.load(); };
            auto pool = testInOrderOnEngine(AddressSequence::of(hosts(QStringLiteral("127.0.1."), 1, 254)), 12,
                                            recording.test(), shouldStop, onResult, sweep);
            co_await pool;
            ended = true;
        };
        auto run = body(); // the lambda outlives its coroutine
        if (how != u"early") {
            // The whole dropped /24 in flight at once.
            QTRY_VERIFY_WITH_TIMEOUT(openDescriptorCount() >= before + 254, 10000);
            stop = true;
            if (how == u"abort")
                abort->abort();
        }
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(openDescriptorCount(), before, 5000);
        QVERIFY(!reportedAfterStop);
        QVERIFY(recording.tested.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConnectSweep)
#include "test_connect_sweep.moc"
