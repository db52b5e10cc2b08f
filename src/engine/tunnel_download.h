#pragma once

// A download through the user's own tunnel, to see what an address carries in
// bulk: the probe's path (TCP, TLS with the server's name, WebSocket upgrade),
// then one VLESS request to the download host (with TLS inside the tunnel for
// an https:// URL) asking for N bytes; one redirect to the same host is
// followed through a new tunnel. The body is read to its end or to a time
// limit, counted piece by piece and never kept, so any size takes the same
// memory.

#include "engine/download_target.h"
#include "engine/scan_result.h"
#include "engine/vless_config.h"
#include "engine/vless_scanner.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace mosswick {

struct DownloadOptions {
    qint64 bytes = 10'000'000; // asked for ("{bytes}"); counting also stops there
    DownloadTarget target;
    std::chrono::milliseconds connectTimeout{5000};
    // From the first request through the tunnel to the first byte of the
    // answer measured: the inner TLS handshake and a redirect included.
    std::chrono::milliseconds firstByteTimeout{5000};
    std::chrono::milliseconds timeLimit{10000}; // from the request for the body to its end
};

struct DownloadResult {
    QString ip;
    // A body was measured: all of it, or as much as came within the time
    // limit. False for every failure, a short body and no body byte at all
    // included.
    bool ok = false;
    qint64 bytes = 0;          // body bytes received
    double seconds = 0;        // from the first body byte to the last (or to the time limit)
    // Millions of bytes per second: the bytes after the first piece over
    // `seconds` (what the path carries once it flows); over the whole time
    // since the request for the body when it came in one piece.
    double mbPerSecond = 0;
    int firstByteMs = 0;       // as firstByteTimeout counts it
    bool cutByTimeLimit = false;
    bool shortBody = false;    // the body ended before its announced (or asked-for) length
    ProbeFailure failure = ProbeFailure::none;
    QString failureDetail = {};
};

QCoro::Task<DownloadResult> downloadThroughTunnel(QString ip, VlessConfig server, DownloadOptions options = {},
                                                  ScanAbortPtr abort = nullptr);

using DownloadProgress = std::function<void(int done, int total, const DownloadResult &result)>;

// One address after another, in the order given (side by side they would
// share the user's bandwidth). Stops taking addresses once `abort` is aborted.
QCoro::Task<QList<DownloadResult>> measureDownloads(QStringList ips, VlessConfig server, DownloadOptions options,
                                                    ScanAbortPtr abort = nullptr, DownloadProgress onEach = {});

// measureDownloads on the engine's own thread; onEach is called on the
// caller's thread, which must run an event loop.
QCoro::Task<QList<DownloadResult>> measureDownloadsOnEngine(QStringList ips, VlessConfig server,
                                                            DownloadOptions options, ScanAbortPtr abort = nullptr,
                                                            DownloadProgress onEach = {});

} // namespace mosswick
