#include "engine/vless_scanner.h"

#include <QAbstractSocket>

namespace mosswick {

void ScanAbort::registerSocket(QAbstractSocket *socket)
{
    if (m_aborted) {
        socket->abort();
        return;
    }
    m_sockets.append(socket);
}

void ScanAbort::unregisterSocket(QAbstractSocket *socket)
{
    m_sockets.removeAll(socket);
}

void ScanAbort::abort()
{
    m_aborted = true;
    // Aborting wakes the probes waiting on these sockets, and they unregister
    // them: walk a copy.
    const auto sockets = m_sockets;
    for (const auto &socket : sockets)
        if (socket)
            socket->abort();
    m_sockets.clear();
}

} // namespace mosswick
