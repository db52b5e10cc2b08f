#include "engine/vless_scanner.h"

// Placeholder until the probing engine lands: every address fails.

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
    const auto sockets = m_sockets;
    m_sockets.clear();
    for (const auto &s : sockets)
        if (s)
            s->abort();
}

void addTrustedRoots(const QList<QSslCertificate> &) {}

QCoro::Task<ScanResult> runSingleProbe(QString ip, QString, QString, ScanAbortPtr, QString, int)
{
    co_return ScanResult{ip, false, 0};
}

QCoro::Task<ScanResult> testIpRealDelay(QString ip, QString, QString, QString, int, ScanAbortPtr)
{
    co_return ScanResult{ip, false, 0};
}

QCoro::Task<QList<ScanResult>> scanSubnet(ScanAbortPtr, QString, ScanProgress, QString, int, ShouldStop, QString,
                                          QString)
{
    co_return QList<ScanResult>{};
}

} // namespace mosswick
