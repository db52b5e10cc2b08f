#pragma once

#include <QList>
#include <QMutex>

#include <atomic>
#include <memory>

namespace mosswick {

class ConnectSweep;
class ProbeConnection;

// Cancellation handle of one scan: knows every connection the scan's probes
// hold open, and the scan's reachability sweep, and shuts them all down at
// once. Once aborted it stays aborted. abort() may be called from any thread;
// the probes run on one.
class ScanAbort
{
public:
    // A connection registered after the abort is shut down at once.
    void registerConnection(ProbeConnection *connection);
    void unregisterConnection(ProbeConnection *connection);
    // Likewise a sweep: cancelled at once when registered after the abort.
    void registerSweep(ConnectSweep *sweep);
    void unregisterSweep(ConnectSweep *sweep);
    void abort();
    bool isAborted() const { return m_aborted.load(); }
    // Probe connections registered (the sweep's sockets are its own).
    int socketCount() const;

private:
    mutable QMutex m_mutex;
    std::atomic<bool> m_aborted{false};
    QList<ProbeConnection *> m_connections;
    QList<ConnectSweep *> m_sweeps;
};

using ScanAbortPtr = std::shared_ptr<ScanAbort>;

} // namespace mosswick
