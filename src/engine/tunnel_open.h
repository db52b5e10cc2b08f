#pragma once

// The steps every use of the tunnel begins with: TCP to the address, TLS for
// the server's name, the WebSocket upgrade on its path. The probe sends its
// one request after them, the download its own.

#include "engine/byte_reader.h"
#include "engine/probe_connection.h"
#include "engine/probe_trace.h"
#include "engine/scan_abort.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>

namespace mosswick {

inline constexpr std::chrono::milliseconds kHandshakeLimit{2400};
inline constexpr std::chrono::milliseconds kFlushLimit{2400};

// The probe's connection, known to the scan's abort handle while it is open;
// on every path it is unregistered before its socket is closed.
class RegisteredConnection
{
public:
    explicit RegisteredConnection(ScanAbortPtr abort)
        : m_abort(std::move(abort))
    {
    }
    RegisteredConnection(const RegisteredConnection &) = delete;
    RegisteredConnection &operator=(const RegisteredConnection &) = delete;
    ~RegisteredConnection()
    {
        if (m_abort)
            m_abort->unregisterConnection(&m_connection);
    }

    ProbeConnection *get() { return &m_connection; }

    // An aborted scan shuts the socket down right here; the next wait sees it.
    void registerWithScan()
    {
        if (m_abort)
            m_abort->registerConnection(&m_connection);
    }

private:
    ScanAbortPtr m_abort;
    ProbeConnection m_connection; // destroyed (closed) after the unregistering
};

// Connects `probe` to `ip`:`port` (within `connectTimeout`), completes TLS
// for `serverName` (its wire form) and the upgrade on `path`; bytes that came
// behind the upgrade reply stay in `reader`. Throws ProbeAbandoned saying
// which step failed and why. With `phases`, the time of each step is kept there.
QCoro::Task<> openTunnel(RegisteredConnection *probe, ByteReader *reader, QString ip, int port, QString serverName,
                         QString path, std::chrono::milliseconds connectTimeout, ProbePhases *phases = nullptr);

} // namespace mosswick
