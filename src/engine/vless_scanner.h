#pragma once

// The tunnel probe (TCP -> TLS -> WebSocket upgrade -> one VLESS frame carrying
// an HTTP request for a 204 page), the three-probe test, and the /24 scan.

#include "engine/ipv4_text.h"
#include "engine/scan_options.h"
#include "engine/scan_result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>

class QAbstractSocket;

namespace mosswick {

// Cancellation handle of one scan: knows every socket the scan's probes hold
// open and destroys them all at once. Once aborted it stays aborted.
// (`register` is a C++ keyword, hence registerSocket/unregisterSocket.)
class ScanAbort
{
public:
    void registerSocket(QAbstractSocket *socket);
    void unregisterSocket(QAbstractSocket *socket);
    void abort();
    bool isAborted() const { return m_aborted; }
    int socketCount() const { return int(m_sockets.size()); }

private:
    bool m_aborted = false;
    QList<QPointer<QAbstractSocket>> m_sockets;
};

using ScanAbortPtr = std::shared_ptr<ScanAbort>;

// Adds PEM roots to the system's trusted roots for every later probe
// (self-hosted fronts, test labs). Verification itself is never relaxed.
void addTrustedRoots(const QList<QSslCertificate> &roots);

// One tunnel exchange. Never throws: every failure is a result with ok == false.
QCoro::Task<ScanResult> runSingleProbe(QString ip, QString domain, QString uuid, ScanAbortPtr abort,
                                       QString path, int port, ScanOptions options = {});

// Three probes in a row; clean only when all three pass, delay = truncated mean.
QCoro::Task<ScanResult> testIpRealDelay(QString ip, QString domain, QString uuid, QString path, int port,
                                        ScanAbortPtr abort = nullptr, ScanOptions options = {});

using ScanProgress = std::function<void(int finished, int total, const ScanResult &result)>;
using ShouldStop = std::function<bool()>;

// Tests .1 to .254 of `subnet` with `options.workers` workers (twelve unless
// told) and returns the passed addresses ranked by delay (ties in finishing order).
QCoro::Task<QList<ScanResult>> scanSubnet(ScanAbortPtr abort, QString domain, ScanProgress onProgress,
                                          QString path, int port, ShouldStop shouldStop, QString subnet,
                                          QString uuid, ScanOptions options = {});

} // namespace mosswick
