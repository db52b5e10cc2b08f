#pragma once

// The tunnel probe (TCP -> TLS -> WebSocket upgrade -> one VLESS frame carrying
// an HTTP request for a 204 page), the three-probe test, and the /24 scan.

#include "engine/ipv4_text.h"
#include "engine/scan_options.h"
#include "engine/scan_result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMutex>
#include <QSslCertificate>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace mosswick {

class ProbeConnection;

// Cancellation handle of one scan: knows every connection the scan's probes
// hold open and shuts them all down at once. Once aborted it stays aborted.
// abort() may be called from any thread; the probes run on one.
class ScanAbort
{
public:
    // A connection registered after the abort is shut down at once.
    void registerConnection(ProbeConnection *connection);
    void unregisterConnection(ProbeConnection *connection);
    void abort();
    bool isAborted() const { return m_aborted.load(); }
    int socketCount() const;

private:
    mutable QMutex m_mutex;
    std::atomic<bool> m_aborted{false};
    QList<ProbeConnection *> m_connections;
};

using ScanAbortPtr = std::shared_ptr<ScanAbort>;

// Adds roots to the system's trusted roots for every later probe (self-hosted
// fronts, test labs). Verification itself is never relaxed. Any thread.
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
