#include "engine/scan_engine.h"

#include "engine/tls_context.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <openssl/crypto.h>

namespace mosswick {

namespace {

ScanEngine *g_engine = nullptr;

// What one scan's two threads share: the stop decision goes one way, the
// reported addresses are known on the caller's side only.
struct ScanBridge {
    std::atomic<bool> stopping{false};
    ScanAbortPtr abort;
    ScanProgress onProgress;   // caller's thread
    ShouldStop shouldStop;     // caller's thread
    QSet<QString> reported;    // caller's thread: address and port
    QPointer<QObject> home;    // caller's thread
};

QString reportKey(const ScanResult &result)
{
    return result.ip + u':' + QString::number(result.port);
}

} // namespace

ScanEngine::ScanEngine()
    : m_thread(new QThread)
    , m_context(new QObject)
{
    m_thread->setObjectName(QStringLiteral("mosswick-engine"));
    m_context->moveToThread(m_thread);
    // OpenSSL keeps per-thread state (its random generators): released on the
    // thread itself as it ends, rather than left to a thread-exit hook that
    // does not always find it.
    QObject::connect(m_thread, &QThread::finished, m_thread, [] { OPENSSL_thread_stop(); }, Qt::DirectConnection);
    m_thread->start();
    post([] { probeTlsContext(); }); // the roots load before the first probe, off the caller's thread
}

ScanEngine::~ScanEngine()
{
    m_thread->quit();
    m_thread->wait();
    delete m_context;
    delete m_thread;
}

ScanEngine &ScanEngine::instance()
{
    if (!g_engine) {
        g_engine = new ScanEngine;
        qAddPostRoutine(&ScanEngine::stop);
    }
    return *g_engine;
}

void ScanEngine::stop()
{
    delete g_engine;
    g_engine = nullptr;
}

void ScanEngine::post(std::function<void()> call)
{
    QMetaObject::invokeMethod(m_context, std::move(call), Qt::QueuedConnection);
}

QCoro::Task<QList<ScanResult>> ScanEngine::scanSubnet(QString subnet, ProbeTarget target, ScanAbortPtr abort,
                                                      ScanOptions options, ScanEvents events)
{
    QObject home;
    auto bridge = std::make_shared<ScanBridge>();
    bridge->abort = abort;
    bridge->onProgress = std::move(events.onProgress);
    bridge->shouldStop = std::move(events.shouldStop);
    bridge->home = &home;
    bridge->stopping = bridge->shouldStop && bridge->shouldStop(); // stopped before it started: no address is taken

    // Runs on the caller's thread, in finishing order.
    const auto deliver = [bridge](int finished, int total, const ScanResult &result) {
        if (bridge->stopping || (bridge->shouldStop && bridge->shouldStop())) {
            bridge->stopping = true; // no new address is taken; this result is dropped
            return;
        }
        bridge->reported.insert(reportKey(result));
        if (bridge->onProgress)
            bridge->onProgress(finished, total, result);
    };
    const std::function<QCoro::Task<QList<ScanResult>>()> job = [=] {
        const ScanProgress relay = [bridge, deliver](int finished, int total, const ScanResult &result) {
            QMetaObject::invokeMethod(
                bridge->home.data(), [=] { deliver(finished, total, result); }, Qt::QueuedConnection);
        };
        // Aborting comes with stopping whenever a caller cancels; it also
        // reaches this thread without a round trip through the caller's.
        const ShouldStop stopNow = [bridge] {
            return bridge->stopping.load() || (bridge->abort && bridge->abort->isAborted());
        };
        return mosswick::scanSubnet(subnet, target, abort, options, ScanEvents{relay, stopNow});
    };
    auto scan = run(job);
    const QList<ScanResult> ranked = co_await scan;

    // Every progress call was queued before the result: all have been seen.
    QList<ScanResult> kept;
    for (const ScanResult &r : ranked)
        if (bridge->reported.contains(reportKey(r)))
            kept << r;
    co_return kept;
}

QCoro::Task<QList<ScanResult>> scanSubnetOnEngine(QString subnet, ProbeTarget target, QList<int> ports,
                                                  ScanAbortPtr abort, ScanEvents events)
{
    ScanOptions options;
    options.ports = std::move(ports);
    return ScanEngine::instance().scanSubnet(std::move(subnet), std::move(target), std::move(abort), options,
                                             std::move(events));
}

QCoro::Task<> testInOrderOnEngine(AddressSequence addresses, int workers, AddressTest test, ShouldStop shouldStop,
                                  PoolResult onResult, SweepOptions sweep)
{
    QObject home; // results are handed over through it, on this thread
    const QPointer<QObject> here = &home;
    const PoolResult relay = [here, shouldStop, onResult](qsizetype index, const ScanResult &result) {
        QMetaObject::invokeMethod(
            here.data(),
            [shouldStop, onResult, index, result] {
                if (!shouldStop || !shouldStop())
                    onResult(index, result);
            },
            Qt::QueuedConnection);
    };
    const std::function<QCoro::Task<>()> job = [=] { return testInOrder(addresses, workers, test, shouldStop, relay, sweep); };
    // The completion is queued behind every relayed result.
    auto onEngine = ScanEngine::instance().run(job);
    co_await onEngine;
}

} // namespace mosswick
