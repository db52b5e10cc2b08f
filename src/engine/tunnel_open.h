#pragma once

// The steps every use of the tunnel begins with: the server's values checked,
// TCP to the address, TLS for the server's name, the WebSocket upgrade on its
// path, the user id read for the VLESS header. The probe sends its one request
// after them, the download its own.

#include "engine/byte_reader.h"
#include "engine/probe_connection.h"
#include "engine/probe_target.h"
#include "engine/probe_trace.h"
#include "engine/scan_abort.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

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

// Where one tunnel goes, checked before any socket is made.
struct TunnelEnds {
    QString ip; // plain dotted form
    int port = 0;
    QString serverName; // wire form
    QString path;
    QString uuid; // as the link has it: read after the upgrade
};

struct EndsOrFailure {
    std::optional<TunnelEnds> ends;
    ProbeFailure failure = ProbeFailure::none; // badAddress or badServerName
};

// The ends of a tunnel to `ip` through `target`, or why it must not be
// opened: only a plain address (a resolver would read "104.16" or
// "010.1.1.5" as another host than the text names), a port in range, and a
// name that can be checked against a certificate. Loads the TLS roots once,
// so that no stopwatch started afterwards counts them.
EndsOrFailure tunnelEnds(const QString &ip, const ProbeTarget &target);

// Connects `probe` to the ends (within `connectTimeout`), completes TLS and
// the upgrade, then reads the user id: a malformed one fails every use of the
// tunnel alike, after the upgrade. Bytes that came behind the upgrade reply
// stay in `reader`. Returns the user id's 16 bytes; throws ProbeAbandoned
// saying which step failed and why. With `phases`, the time of each step is
// kept there.
QCoro::Task<QByteArray> openTunnel(RegisteredConnection *probe, ByteReader *reader, TunnelEnds ends,
                                   std::chrono::milliseconds connectTimeout, ProbePhases *phases = nullptr);

} // namespace mosswick
