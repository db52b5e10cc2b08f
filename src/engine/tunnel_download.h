#pragma once

// A download through the user's own tunnel, to see what an address carries in
// bulk: the probe's path (TCP, TLS with the server's name, WebSocket upgrade),
// then one VLESS request asking the download host for N bytes. The body is
// read to its end or to a time limit, counted piece by piece and never kept,
// so any size takes the same memory.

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

// Public host that answers "GET /__down?bytes=N" over plain HTTP with a body
// of N bytes (Cloudflare's speed-test endpoint). It is the VLESS target and
// the Host of the request; "{bytes}" in the path becomes the size asked for.
inline constexpr char kDownloadHost[] = "speed.cloudflare.com";
inline constexpr char kDownloadPath[] = "/__down?bytes={bytes}";
inline constexpr quint16 kDownloadPort = 80;

struct DownloadTarget {
    QString host = QString::fromLatin1(kDownloadHost);
    quint16 port = kDownloadPort;
    QString path = QString::fromLatin1(kDownloadPath);
};

// "http://host[:port][/path]" as a download target; none for anything else,
// with the reason in `error`. Only plain HTTP is spoken inside the tunnel.
std::optional<DownloadTarget> downloadTargetFromUrl(const QString &url, QString *error = nullptr);

struct DownloadOptions {
    qint64 bytes = 10'000'000; // asked for ("{bytes}"); counting also stops there
    DownloadTarget target;
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds firstByteTimeout{5000}; // from the request to the answer's first byte
    std::chrono::milliseconds timeLimit{10000};       // from the request to the end of the body
};

struct DownloadResult {
    QString ip;
    // A body was measured: all of it, or as much as came within the time
    // limit. False for every failure, a short body included.
    bool ok = false;
    qint64 bytes = 0;          // body bytes received
    double seconds = 0;        // from the first body byte to the last (or to the time limit)
    // Millions of bytes per second: the bytes after the first piece over
    // `seconds` (what the path carries once it flows); over the whole time
    // since the request when the body came in one piece.
    double mbPerSecond = 0;
    int firstByteMs = 0;       // from the request to the answer's first byte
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
