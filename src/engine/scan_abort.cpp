#include "engine/scan_abort.h"

#include "engine/connect_sweep.h"
#include "engine/probe_connection.h"

namespace mosswick {

void ScanAbort::registerConnection(ProbeConnection *connection)
{
    const QMutexLocker lock(&m_mutex);
    if (m_aborted) {
        connection->abort();
        return;
    }
    m_connections.append(connection);
}

void ScanAbort::unregisterConnection(ProbeConnection *connection)
{
    // A connection closes its socket only after this returns, so abort()
    // never shuts down a descriptor that has been reused.
    const QMutexLocker lock(&m_mutex);
    m_connections.removeAll(connection);
}

void ScanAbort::registerSweep(ConnectSweep *sweep)
{
    const QMutexLocker lock(&m_mutex);
    if (m_aborted) {
        sweep->cancel();
        return;
    }
    m_sweeps.append(sweep);
}

void ScanAbort::unregisterSweep(ConnectSweep *sweep)
{
    const QMutexLocker lock(&m_mutex);
    m_sweeps.removeAll(sweep);
}

void ScanAbort::abort()
{
    const QMutexLocker lock(&m_mutex);
    m_aborted = true;
    // A cancelled sweep closes its own sockets on its own thread.
    for (ConnectSweep *sweep : std::as_const(m_sweeps))
        sweep->cancel();
    m_sweeps.clear();
    // Shutting a socket down wakes the probe waiting on it, on its own thread,
    // which then unregisters and closes it.
    for (ProbeConnection *connection : std::as_const(m_connections))
        connection->abort();
    m_connections.clear();
}

int ScanAbort::socketCount() const
{
    const QMutexLocker lock(&m_mutex);
    return int(m_connections.size());
}

} // namespace mosswick
