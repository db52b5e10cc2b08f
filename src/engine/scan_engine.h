#pragma once

// The probing engine's own thread. Scans and re-tests run there, on an event
// loop that nothing else uses, so neither the window's bindings, animations
// and rendering nor anything else on the caller's thread can sit inside a
// probe's stopwatch. Callers await from their own thread (which must run an
// event loop); progress and results come back to it by queued calls, and
// ScanAbort::abort() from the caller's thread shuts every socket down at once.

#include "engine/vless_scanner.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QThread;

namespace mosswick {

class ScanEngine
{
public:
    // The one engine of the process, started at the first call: its thread
    // loads the TLS roots before it takes any work. It stops when the
    // application object is destroyed.
    static ScanEngine &instance();

    ScanEngine(const ScanEngine &) = delete;
    ScanEngine &operator=(const ScanEngine &) = delete;

    // scanSubnet on the engine thread. onProgress and shouldStop are called on
    // the caller's thread only; a result that arrives once shouldStop says
    // true is dropped there, and is left out of the returned list too.
    QCoro::Task<QList<ScanResult>> scanSubnet(QString subnet, ProbeTarget target, ScanAbortPtr abort,
                                              ScanOptions options, ScanEvents events);

    // Runs the task that `job` makes on the engine thread and completes on
    // the caller's thread with its result (or its exception). T may be void.
    template <typename T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> job);

    // Queues `call` on the engine thread.
    void post(std::function<void()> call);

private:
    ScanEngine();
    ~ScanEngine();
    static void stop();

    QThread *m_thread;
    QObject *m_context; // lives on the engine thread
};

// scanSubnet with the default options, run by the one engine: the seam the
// controller uses.
// `ports`: each address on each (empty: the target's own).
QCoro::Task<QList<ScanResult>> scanSubnetOnEngine(QString subnet, ProbeTarget target, QList<int> ports,
                                                  ScanAbortPtr abort, ScanEvents events);

// testInOrder on the engine thread, so that no probe's stopwatch shares a
// thread with the caller and an address follows the one before it without a
// round trip through the caller's thread. `test` runs there and `shouldStop`
// is asked on both threads (it must be safe to); `onResult` is called on the
// caller's thread, in finishing order, and not once `shouldStop` says true.
// Completes once every result has been handed over.
QCoro::Task<> testInOrderOnEngine(AddressSequence addresses, int workers, AddressTest test, ShouldStop shouldStop,
                                  PoolResult onResult, SweepOptions sweep = {});

namespace detail {

struct NoValue {};

template <typename T>
struct Handoff {
    std::optional<std::conditional_t<std::is_void_v<T>, NoValue, T>> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiting;
    QPointer<QObject> home; // on the caller's thread
};

// Runs on the engine thread; hands the outcome back to the caller's thread.
template <typename T>
QCoro::Task<> drive(std::shared_ptr<Handoff<T>> handoff, std::function<QCoro::Task<T>()> job)
{
    try {
        auto task = job();
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            handoff->value = co_await task;
    } catch (...) {
        handoff->error = std::current_exception();
    }
    QMetaObject::invokeMethod(
        handoff->home.data(), [handoff] { handoff->waiting.resume(); }, Qt::QueuedConnection);
}

template <typename T>
struct HandoffAwaiter {
    std::shared_ptr<Handoff<T>> handoff;
    std::function<void()> start;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        handoff->waiting = waiting;
        start();
    }
    void await_resume() const noexcept {}
};

} // namespace detail

template <typename T>
QCoro::Task<T> ScanEngine::run(std::function<QCoro::Task<T>()> job)
{
    QObject home; // the result is delivered through it, on this thread
    auto handoff = std::make_shared<detail::Handoff<T>>();
    handoff->home = &home;
    // A named awaiter: g++ 12 mishandles non-trivial temporaries in a co_await.
    detail::HandoffAwaiter<T> handedOver{handoff, [this, handoff, job] {
                                             post([handoff, job] { detail::drive<T>(handoff, job); });
                                         }};
    co_await handedOver;
    if (handoff->error)
        std::rethrow_exception(handoff->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*handoff->value);
}

} // namespace mosswick
