#include "engine/connect_sweep.h"

#include "engine/route_guard.h"
#include "engine/vless_scanner.h"

#include <QMutex>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <deque>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <unordered_map>

namespace mosswick {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Descriptors left for everything else: the probes' sockets, files, the
// history, Qt's own.
constexpr rlim_t kDescriptorMargin = 256;
// Out of descriptors or ports with nothing of ours in flight: look again after
// this, and after this long hand the address to the test, which then reports
// what the system refused (the scan must not hang on someone else's leak).
constexpr auto kShortageRetry = 50ms;
constexpr auto kShortageHandOver = 5s;
constexpr int kEventsPerWait = 256;
// Deadlines are met this late at most, so that those of connects started
// close together expire in one wake-up rather than one each.
constexpr auto kDeadlineSlack = 10ms;
// Refusals and silences are handed over at most this often, in one batch:
// each hand-over is an event on the engine thread, where probes are timed.
// An accepted address goes at once: a worker may be waiting for it.
constexpr auto kFailureBatch = 20ms;
// The sweep yields the CPU to the engine thread (and everything else of the
// scan) when both want it.
constexpr int kSweepNiceness = 10;
// Connects started at once at first (a dropped /24 in one go), and at most
// at once later.
constexpr double kFirstBurst = 256;
constexpr double kLaunchBurst = 32;
constexpr double kStartsPerWake = 8;
constexpr std::uint64_t kWakeTag = ~std::uint64_t(0);

rlim_t raisedDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur;
}

// Resources of this process or machine, not a verdict on the address.
bool isShortage(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM || error == EADDRNOTAVAIL
           || error == EAGAIN;
}

// Connects the sweep may start: a first burst, then a steady rate with
// small bursts at most. A connect decided quickly (refused, accepted) gives
// its start back: only those that hold their slot until the limit spend it.
// Without this, the slots of a silent range would all expire, and be
// refilled, in one wave every limit: milliseconds of system calls at once,
// landing on the probes that the same wave's accepted addresses just started.
class LaunchBudget
{
public:
    LaunchBudget(double perSecond, double firstBurst, double burst, bool refunds)
        : m_perSecond(perSecond)
        , m_burst(burst)
        , m_refunds(refunds)
        , m_tokens(firstBurst)
    {
    }
    bool ready(Clock::time_point now)
    {
        if (m_last != Clock::time_point{} && m_tokens < m_burst)
            m_tokens = std::min(m_burst, m_tokens + m_perSecond * std::chrono::duration<double>(now - m_last).count());
        m_last = now;
        return m_tokens >= 1;
    }
    void spend() { m_tokens -= 1; }
    void refund()
    {
        if (m_refunds && m_tokens < m_burst)
            m_tokens = std::min(m_burst, m_tokens + 1);
    }
    // When a few starts are allowed (one wake-up for several).
    Clock::time_point readyAt() const
    {
        const double wanted = std::min(m_burst, kStartsPerWake);
        if (m_tokens >= wanted)
            return m_last;
        const std::chrono::duration<double> wait((wanted - m_tokens) / m_perSecond);
        return m_last + std::chrono::duration_cast<Clock::duration>(wait);
    }

private:
    double m_perSecond;
    double m_burst;
    bool m_refunds;
    double m_tokens;
    Clock::time_point m_last{};
};

} // namespace

struct ConnectSweep::Shared {
    AddressSequence addresses;
    SweepOptions options;
    int wakeFd = -1;
    std::atomic<bool> cancelled{false};
    std::atomic<int> waiting{0}; // accepted, not yet taken by the caller
    std::atomic<int> open{0};

    QMutex mutex;
    QList<SweepVerdict> outbox; // guarded by mutex
    bool finished = false;      // guarded by mutex
    bool posted = false;        // guarded by mutex
    // The caller's thread only; emptied when the sweep is destroyed.
    Decided decided;
    bool finishDelivered = false;

    ~Shared()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }
    void wake() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
};

namespace {

using Shared = ConnectSweep::Shared;

// On the caller's thread: hands over what has been decided so far.
void deliver(const std::shared_ptr<Shared> &shared)
{
    QList<SweepVerdict> batch;
    bool finished = false;
    {
        const QMutexLocker lock(&shared->mutex);
        batch.swap(shared->outbox);
        finished = shared->finished;
        shared->posted = false;
    }
    if (!shared->decided || shared->finishDelivered)
        return;
    shared->finishDelivered = finished;
    const ConnectSweep::Decided call = shared->decided; // the call may destroy the sweep, and with it the original
    call(batch, finished);
}

void publish(const std::shared_ptr<Shared> &shared, QObject *home, QList<SweepVerdict> &decided, bool finished)
{
    if (decided.isEmpty() && !finished)
        return;
    const QMutexLocker lock(&shared->mutex);
    shared->outbox += decided;
    decided.clear();
    shared->finished = shared->finished || finished;
    if (shared->posted)
        return;
    shared->posted = true;
    QMetaObject::invokeMethod(home, [shared] { deliver(shared); }, Qt::QueuedConnection);
}

// The sweep's thread: connects, waits, decides, closes.
class Sweeper
{
public:
    Sweeper(std::shared_ptr<Shared> shared, QObject *home)
        : m_shared(std::move(shared))
        , m_home(home)
        , m_options(m_shared->options)
        , m_limit(connectsWithinDescriptorLimit(m_options.connects))
        , m_epoll(::epoll_create1(EPOLL_CLOEXEC))
        , m_budget(budgetFor(m_options, m_limit))
    {
    }

    // A rate asked for holds for every connect; otherwise the slots' own
    // pace (all of them silent: one each per limit), spread evenly.
    static LaunchBudget budgetFor(const SweepOptions &options, int limit)
    {
        if (options.connectsPerSecond > 0)
            return LaunchBudget(options.connectsPerSecond, 1, 1, false);
        const double limitSeconds = std::max(0.001, std::chrono::duration<double>(options.connectTimeout).count());
        return LaunchBudget(limit / limitSeconds, std::min<double>(limit, kFirstBurst),
                            std::min<double>(limit, kLaunchBurst), true);
    }

    ~Sweeper()
    {
        for (const auto &[fd, flight] : m_flights)
            closeSocket(fd);
        if (m_epoll >= 0)
            ::close(m_epoll);
    }

    void run()
    {
        if (m_epoll < 0) { // no sweep possible: every address goes to the test
            for (qsizetype i = 0; i < m_shared->addresses.count && !cancelled(); ++i)
                decide(i, Reach::open);
            publish(m_shared, m_home, m_decided, true);
            return;
        }
        epoll_event wake{};
        wake.events = EPOLLIN;
        wake.data.u64 = kWakeTag;
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_shared->wakeFd, &wake);
        ::setpriority(PRIO_PROCESS, pid_t(::gettid()), kSweepNiceness); // this thread only
        while (!cancelled()) {
            launchWhatMay();
            if (m_next >= m_shared->addresses.count && m_flights.empty())
                break;
            waitAndDecide();
            expireDeadlines();
            publishDue();
        }
        if (cancelled()) { // what is in flight gets no verdict
            for (const auto &[fd, flight] : m_flights)
                closeSocket(fd);
            m_flights.clear();
        }
        publish(m_shared, m_home, m_decided, true);
    }

private:
    struct Flight {
        qsizetype index = 0;
        std::uint64_t serial = 0;
    };
    struct Deadline {
        Clock::time_point at;
        int fd = -1;
        std::uint64_t serial = 0;
    };

    bool cancelled() const { return m_shared->cancelled.load(); }

    bool hasRoom() const
    {
        return m_next < m_shared->addresses.count && int(m_flights.size()) < m_limit
               && m_shared->waiting.load() < m_options.backlog;
    }

    void launchWhatMay()
    {
        for (Clock::time_point now = Clock::now(); !cancelled() && hasRoom() && now >= m_retryAt && m_budget.ready(now);
             now = Clock::now()) {
            if (!launch(m_next, now))
                return; // short of descriptors or ports: wait for one of ours to close, or a while
            ++m_next;
        }
    }

    // False when the connect could not even start for want of resources; the
    // address is then tried again later.
    bool launch(qsizetype index, Clock::time_point now)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_options.port);
        const QByteArray ip = m_shared->addresses.at(index).toLatin1();
        if (::inet_pton(AF_INET, ip.constData(), &to.sin_addr) != 1) {
            decide(index, Reach::open); // the test names what is wrong with it
            return true;
        }
        if (!connectAllowed(to.sin_addr.s_addr)) {
            decide(index, Reach::refused, ENETUNREACH);
            return true;
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return shortage(index, now);
        m_shared->open.fetch_add(1);
        m_budget.spend();
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0) {
            closeSocket(fd);
            m_budget.refund();
            decide(index, Reach::open);
            return true;
        }
        const int error = errno;
        if (error != EINPROGRESS) {
            closeSocket(fd);
            m_budget.refund();
            if (isShortage(error))
                return shortage(index, now);
            decide(index, Reach::refused, error);
            return true;
        }
        epoll_event event{};
        event.events = EPOLLOUT;
        event.data.u64 = std::uint64_t(fd);
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
            closeSocket(fd);
            m_budget.refund();
            return shortage(index, now);
        }
        m_shortSince = {};
        const std::uint64_t serial = ++m_serial;
        m_flights.emplace(fd, Flight{index, serial});
        m_deadlines.push_back({now + m_options.connectTimeout, fd, serial});
        return true;
    }

    // Never a verdict on the address: the sweep waits for one of its own
    // sockets to close, or without any, looks again a little later.
    bool shortage(qsizetype index, Clock::time_point now)
    {
        m_short = true;
        if (!m_flights.empty()) {
            m_shortSince = {};
            m_retryAt = Clock::time_point::max();
            return false;
        }
        if (m_shortSince == Clock::time_point{})
            m_shortSince = now;
        if (now - m_shortSince >= kShortageHandOver) {
            decide(index, Reach::open);
            return true;
        }
        m_retryAt = now + kShortageRetry;
        return false;
    }

    void waitAndDecide()
    {
        const Clock::time_point now = Clock::now();
        Clock::time_point until = Clock::time_point::max();
        if (!m_deadlines.empty())
            until = m_deadlines.front().at;
        if (hasRoom() && m_retryAt != Clock::time_point::max())
            until = std::min(until, std::max(m_retryAt, m_budget.readyAt()));
        if (!m_deadlines.empty() && until == m_deadlines.front().at)
            until += kDeadlineSlack;
        if (!m_decided.isEmpty())
            until = std::min(until, m_lastPublish + kFailureBatch);
        int timeoutMs = -1;
        if (until != Clock::time_point::max())
            timeoutMs = int(std::max<qint64>(0, std::chrono::ceil<std::chrono::milliseconds>(until - now).count()));
        epoll_event events[kEventsPerWait];
        const int n = ::epoll_wait(m_epoll, events, kEventsPerWait, timeoutMs);
        for (int i = 0; i < n; ++i) {
            if (events[i].data.u64 == kWakeTag) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t r = ::read(m_shared->wakeFd, &count, sizeof count);
                continue;
            }
            const int fd = int(events[i].data.u64);
            const auto flight = m_flights.find(fd);
            if (flight == m_flights.end())
                continue;
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            const qsizetype index = flight->second.index;
            endFlight(flight);
            m_budget.refund();
            if (error == 0 && (events[i].events & EPOLLOUT))
                decide(index, Reach::open);
            else
                decide(index, Reach::refused, error != 0 ? error : ECONNREFUSED);
        }
    }

    void expireDeadlines()
    {
        const Clock::time_point now = Clock::now();
        while (!m_deadlines.empty() && m_deadlines.front().at <= now) {
            const Deadline due = m_deadlines.front();
            m_deadlines.pop_front();
            const auto flight = m_flights.find(due.fd);
            if (flight == m_flights.end() || flight->second.serial != due.serial)
                continue; // decided earlier; the descriptor may serve another connect by now
            const qsizetype index = flight->second.index;
            endFlight(flight);
            decide(index, Reach::silent);
        }
    }

    // Accepted addresses at once, failures in batches.
    void publishDue()
    {
        if (m_decided.isEmpty())
            return;
        const Clock::time_point now = Clock::now();
        const bool opened = std::any_of(m_decided.cbegin(), m_decided.cend(),
                                        [](const SweepVerdict &v) { return v.reach == Reach::open; });
        if (!opened && now < m_lastPublish + kFailureBatch)
            return;
        publish(m_shared, m_home, m_decided, false);
        m_lastPublish = now;
    }

    void endFlight(std::unordered_map<int, Flight>::iterator flight)
    {
        closeSocket(flight->first);
        m_flights.erase(flight);
        if (m_short) { // a descriptor and a port are free again
            m_short = false;
            m_shortSince = {};
            m_retryAt = {};
        }
    }

    void closeSocket(int fd)
    {
        ::close(fd); // leaves the epoll set with it
        m_shared->open.fetch_sub(1);
    }

    void decide(qsizetype index, Reach reach, int error = 0)
    {
        if (reach == Reach::open)
            m_shared->waiting.fetch_add(1);
        m_decided.append({index, reach, error});
    }

    std::shared_ptr<Shared> m_shared;
    QObject *m_home;
    const SweepOptions m_options;
    const int m_limit;
    const int m_epoll;
    LaunchBudget m_budget;
    qsizetype m_next = 0;
    std::unordered_map<int, Flight> m_flights;
    std::deque<Deadline> m_deadlines; // in launch order, which is deadline order
    std::uint64_t m_serial = 0;
    bool m_short = false;
    Clock::time_point m_shortSince{}; // with nothing of ours in flight
    Clock::time_point m_retryAt{};
    Clock::time_point m_lastPublish{};
    QList<SweepVerdict> m_decided; // not yet published
};

} // namespace

SweepOptions SweepOptions::of(int port, const ScanOptions &options, ScanAbortPtr abort)
{
    SweepOptions sweep;
    sweep.port = port > 0 && port <= 65535 ? quint16(port) : 0; // a bad port is the test's to report
    sweep.connects = options.connects;
    sweep.connectTimeout = options.sweepTimeout;
    sweep.abort = std::move(abort);
    return sweep;
}

ScanResult sweepFailure(const QString &ip, const SweepVerdict &verdict)
{
    if (verdict.reach == Reach::silent)
        return ScanResult{ip, false, 0, ProbeFailure::connectTimeout};
    return ScanResult{ip, false, 0, ProbeFailure::refused, QString::fromLocal8Bit(std::strerror(verdict.error))};
}

int connectsWithinDescriptorLimit(int wanted)
{
    static const rlim_t limit = raisedDescriptorLimit();
    const rlim_t room = limit > 2 * kDescriptorMargin ? limit - kDescriptorMargin : limit / 2;
    return int(std::clamp<rlim_t>(rlim_t(std::max(1, wanted)), 1, std::max<rlim_t>(1, room)));
}

ConnectSweep::ConnectSweep(AddressSequence addresses, SweepOptions options, Decided decided)
    : m_shared(std::make_shared<Shared>())
    , m_home(new QObject)
{
    m_shared->addresses = std::move(addresses);
    m_shared->options = std::move(options);
    m_shared->decided = std::move(decided);
    m_shared->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_shared->options.abort)
        m_shared->options.abort->registerSweep(this); // aborted already: cancelled at once
    m_thread = std::thread([shared = m_shared, home = m_home] {
        Sweeper sweeper(shared, home);
        sweeper.run();
    });
}

ConnectSweep::~ConnectSweep()
{
    if (m_shared->options.abort)
        m_shared->options.abort->unregisterSweep(this);
    cancel();
    m_thread.join();
    m_shared->decided = nullptr; // batches still queued are dropped
    m_home->deleteLater();
}

void ConnectSweep::cancel()
{
    if (!m_shared->cancelled.exchange(true))
        m_shared->wake();
}

void ConnectSweep::taken()
{
    const int before = m_shared->waiting.fetch_sub(1);
    if (before >= m_shared->options.backlog)
        m_shared->wake(); // it may have been waiting for room
}

int ConnectSweep::socketsOpen() const
{
    return m_shared->open.load();
}

} // namespace mosswick
