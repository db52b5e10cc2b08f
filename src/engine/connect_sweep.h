#pragma once

// The reachability stage before the measured test: a bare TCP connect to each
// address, many in flight, each with its own deadline, the socket closed the
// moment the connect is decided. Only addresses that accepted go on to the
// three-probe test, on connections of its own: nothing of the sweep is ever
// timed.
//
// The sweep runs on a thread of its own with one epoll set. Hundreds of
// sockets in flight on the engine thread would each cost its event loop a
// notifier and a timer, and a wave of deadlines expiring together would hold
// it for milliseconds, inside the stopwatches of the probes running there;
// here they cost the engine thread one queued call per batch of verdicts.

#include "engine/probe_pool.h"
#include "engine/scan_result.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace mosswick {

enum class Reach {
    open,    // accepted (or not a plain address: the test says what is wrong)
    refused, // refused or unreachable: `error` says how
    silent,  // no answer within the limit
};

struct SweepVerdict {
    qsizetype index = 0;
    Reach reach = Reach::open;
    int error = 0; // errno of a refusal
};

// The result an address gets without a test: "no answer" for silence, the
// system's reason for a refusal.
ScanResult sweepFailure(const QString &ip, const SweepVerdict &verdict);

// The connects a sweep may hold at once: `wanted`, or fewer when the
// descriptor limit (its soft limit raised to the hard one at the first call)
// leaves less beside a margin for everything else the process opens.
int connectsWithinDescriptorLimit(int wanted);

class ConnectSweep
{
public:
    // Verdicts in the order they were decided, delivered in batches on the
    // thread that made the sweep (which must run an event loop); `finished`
    // with the last batch, once every address is decided or the sweep ended.
    using Decided = std::function<void(const QList<SweepVerdict> &verdicts, bool finished)>;

    // Starts at once. `addresses.at` is called on the sweep's thread: it must
    // only read.
    ConnectSweep(AddressSequence addresses, SweepOptions options, Decided decided);
    // Cancels, closes every socket and waits for the thread (briefly).
    ~ConnectSweep();
    ConnectSweep(const ConnectSweep &) = delete;
    ConnectSweep &operator=(const ConnectSweep &) = delete;

    // Any thread: no further connect starts, the ones in flight are closed,
    // and the sweep finishes with no verdict for them.
    void cancel();
    // The caller took one accepted address off its queue.
    void taken();
    // Sockets open on the sweep's thread right now.
    int socketsOpen() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    QObject *m_home; // on the caller's thread: verdicts are handed over through it
    std::thread m_thread;
};

} // namespace mosswick
