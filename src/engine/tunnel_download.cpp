#include "engine/tunnel_download.h"

#include "engine/byte_reader.h"
#include "engine/http_body_counter.h"
#include "engine/ipv4_text.h"
#include "engine/probe_connection.h"
#include "engine/probe_wire.h"
#include "engine/scan_engine.h"
#include "engine/server_name.h"
#include "engine/tls_context.h"
#include "engine/tunnel_open.h"
#include "engine/tunnel_stream.h"

#include <QElapsedTimer>
#include <QPointer>

namespace mosswick {

namespace {

using namespace std::chrono_literals;

constexpr qsizetype kReadBytes = 64 * 1024; // taken from the connection at a time, and reused
constexpr qint64 kSteadyNs = 20'000'000;    // a body flowing for less is timed from the request
constexpr qsizetype kMostPathBytes = 2048;
const QString kBytesField = QStringLiteral("{bytes}");

DownloadResult failedDownload(const QString &ip, ProbeFailure why, QString detail = {})
{
    DownloadResult r;
    r.ip = ip;
    r.failure = why;
    r.failureDetail = std::move(detail);
    return r;
}

QByteArray downloadRequest(const DownloadTarget &target, qint64 bytes)
{
    QString path = target.path;
    path.replace(kBytesField, QString::number(bytes));
    QByteArray host = target.host.toLatin1();
    if (target.port != 80)
        host += ':' + QByteArray::number(target.port);
    return "GET " + path.toLatin1() + " HTTP/1.1\r\nHost: " + host
           + "\r\nUser-Agent: mosswick\r\nAccept: */*\r\nConnection: close\r\n\r\n";
}

bool isPlainPathCharacter(QChar c)
{
    return c.unicode() > 0x20 && c.unicode() < 0x7f;
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1e6, 'f', bytes < 10'000'000 ? 2 : 1);
}

} // namespace

std::optional<DownloadTarget> downloadTargetFromUrl(const QString &url, QString *error)
{
    const auto refuse = [error](const QString &why) -> std::optional<DownloadTarget> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    static const QString kScheme = QStringLiteral("http://");
    if (!url.startsWith(kScheme, Qt::CaseInsensitive))
        return refuse(QStringLiteral("only http:// URLs can be fetched through the tunnel"));
    QString rest = url.mid(kScheme.size());
    if (const qsizetype fragment = rest.indexOf(u'#'); fragment >= 0)
        rest.truncate(fragment); // a fragment is never sent
    const qsizetype pathAt = std::min(rest.indexOf(u'/') < 0 ? rest.size() : rest.indexOf(u'/'),
                                      rest.indexOf(u'?') < 0 ? rest.size() : rest.indexOf(u'?'));
    const QString authority = rest.left(pathAt);
    QString path = rest.mid(pathAt);
    if (path.isEmpty() || path.startsWith(u'?'))
        path.prepend(u'/');
    if (path.size() > kMostPathBytes || !std::all_of(path.cbegin(), path.cend(), isPlainPathCharacter))
        return refuse(QStringLiteral("the URL's path must be printable ASCII without spaces (percent-encode the rest)"));

    DownloadTarget target;
    target.path = path;
    QString host = authority;
    const qsizetype colon = authority.lastIndexOf(u':');
    if (colon >= 0) {
        bool ok = false;
        const uint port = authority.mid(colon + 1).toUInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return refuse(QStringLiteral("the URL's port must be 1 to 65535"));
        target.port = quint16(port);
        host = authority.left(colon);
    }
    const std::optional<QString> name = serverNameOnWire(host);
    if (!name || host.contains(u':'))
        return refuse(QStringLiteral("the URL has no usable host name"));
    target.host = *name;
    return target;
}

QCoro::Task<DownloadResult> downloadThroughTunnel(QString ip, VlessConfig server, DownloadOptions options,
                                                  ScanAbortPtr abort)
{
    if (!isPlainIpv4(ip) || server.port < 1 || server.port > 65535)
        co_return failedDownload(ip, ProbeFailure::badAddress);
    const std::optional<QString> serverName = serverNameOnWire(server.domain);
    if (!serverName)
        co_return failedDownload(ip, ProbeFailure::badServerName);
    const std::optional<QByteArray> userId = uuidBytes(server.uuid);
    if (!userId)
        co_return failedDownload(ip, ProbeFailure::tunnelSilent, kBadUuid);
    const std::optional<QString> targetHost = serverNameOnWire(options.target.host);
    if (!targetHost || targetHost->size() > 255)
        co_return failedDownload(ip, ProbeFailure::downloadFailed, QStringLiteral("no usable download host"));
    probeTlsContext(); // the roots load once, outside any measurement

    RegisteredConnection tunnel(abort);
    ProbeConnection *connection = tunnel.get();
    ByteReader reader(connection);
    try {
        auto open = openTunnel(&tunnel, &reader, ip, server.port, *serverName, server.path, options.connectTimeout);
        co_await open;
        DownloadTarget target = options.target;
        target.host = *targetHost; // the form on the wire, in the VLESS header and the Host line alike
        const QByteArray request = vlessRequest(*userId, target.host.toLatin1(), target.port,
                                                downloadRequest(target, options.bytes));
        auto send = connection->writeAll(webSocketFrame(request), kFlushLimit);
        co_await send;
    } catch (const ProbeAbandoned &abandoned) {
        if (connection->isAborted())
            co_return failedDownload(ip, ProbeFailure::aborted);
        co_return failedDownload(ip, abandoned.why, abandoned.detail);
    }

    // From here on the clock runs from the request; nothing read is kept
    // beyond the piece in hand.
    QElapsedTimer clock;
    clock.start();
    const qint64 limitNs = qint64(options.timeLimit.count()) * 1'000'000;
    const qint64 firstByteLimitNs = std::min(limitNs, qint64(options.firstByteTimeout.count()) * 1'000'000);
    TunnelStream stream;
    HttpBodyCounter body(options.bytes);
    QByteArray raw = reader.takeBuffered();
    QByteArray tunnelled;
    qint64 firstByteNs = -1;
    qint64 firstBodyNs = -1;
    qint64 lastBodyNs = -1;
    qint64 firstPieceBytes = 0;
    bool connectionEnded = false;
    bool timedOut = false;
    while (true) {
        if (!raw.isEmpty()) {
            const qint64 now = clock.nsecsElapsed();
            tunnelled.truncate(0); // keeps its capacity: no allocation per piece
            stream.feed(raw, tunnelled);
            if (!tunnelled.isEmpty() && firstByteNs < 0)
                firstByteNs = now;
            const qint64 before = body.bodyBytes();
            body.feed(tunnelled);
            if (body.bodyBytes() > before) {
                if (firstBodyNs < 0) {
                    firstBodyNs = now;
                    firstPieceBytes = body.bodyBytes();
                }
                lastBodyNs = now;
            }
            if (body.ended() || stream.state() != TunnelStream::State::open)
                break;
        }
        const qint64 now = clock.nsecsElapsed();
        const qint64 leftNs = (firstByteNs < 0 ? firstByteLimitNs : limitNs) - now;
        if (leftNs <= 0) {
            timedOut = true;
            break;
        }
        const ProbeConnection::Read read = connection->readNow(raw, kReadBytes);
        if (read == ProbeConnection::Read::data)
            continue;
        raw.clear();
        if (read == ProbeConnection::Read::ended) {
            connectionEnded = true;
            break;
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::nanoseconds(leftNs));
        co_await connection->waitReadable(wait); // a timeout shows on the next turn
    }
    if (connectionEnded || stream.state() == TunnelStream::State::closed)
        body.finish();
    if (timedOut && firstBodyNs >= 0)
        lastBodyNs = clock.nsecsElapsed(); // a body that stalled before the limit was slow, not fast

    DownloadResult r;
    r.ip = ip;
    r.bytes = body.bodyBytes();
    r.firstByteMs = firstByteNs < 0 ? 0 : int(firstByteNs / 1'000'000);
    r.cutByTimeLimit = timedOut && body.state() == HttpBodyCounter::State::body;
    if (firstBodyNs >= 0) {
        const qint64 flowingNs = lastBodyNs - firstBodyNs;
        r.seconds = double(flowingNs) / 1e9;
        r.mbPerSecond = flowingNs >= kSteadyNs ? double(r.bytes - firstPieceBytes) / r.seconds / 1e6
                                               : double(r.bytes) / (double(std::max<qint64>(lastBodyNs, 1)) / 1e9) / 1e6;
    }
    const auto fail = [&r](ProbeFailure why, QString detail) {
        r.failure = why;
        r.failureDetail = std::move(detail);
        return r;
    };
    if (connection->isAborted())
        co_return fail(ProbeFailure::aborted, {});
    if (const std::optional<ProbeAbandoned> tls = connection->readFailure())
        co_return fail(tls->why, tls->detail);
    if (stream.state() == TunnelStream::State::broken)
        co_return fail(ProbeFailure::downloadFailed, stream.problem());
    const bool askedForSize = options.target.path.contains(kBytesField);
    switch (body.state()) {
    case HttpBodyCounter::State::head:
        co_return fail(ProbeFailure::downloadFailed,
                       firstByteNs < 0 ? QStringLiteral("no answer within %1 s").arg(double(firstByteLimitNs) / 1e9)
                                       : QStringLiteral("the answer's head did not come in time"));
    case HttpBodyCounter::State::refused:
        co_return fail(ProbeFailure::downloadFailed, body.problem());
    case HttpBodyCounter::State::cut:
        r.shortBody = true;
        co_return fail(ProbeFailure::downloadFailed, QStringLiteral("the body ended after %1 of %2 MB")
                                                          .arg(megabytes(r.bytes), megabytes(*body.announcedLength())));
    case HttpBodyCounter::State::body: // still flowing at the time limit: the speed so far
        r.ok = true;
        co_return r;
    case HttpBodyCounter::State::done:
        break;
    }
    if (askedForSize && r.bytes < options.bytes) {
        r.shortBody = true;
        co_return fail(ProbeFailure::downloadFailed, QStringLiteral("the body ended after %1 of %2 MB asked for")
                                                          .arg(megabytes(r.bytes), megabytes(options.bytes)));
    }
    r.ok = true;
    co_return r;
}

QCoro::Task<QList<DownloadResult>> measureDownloads(QStringList ips, VlessConfig server, DownloadOptions options,
                                                    ScanAbortPtr abort, DownloadProgress onEach)
{
    QList<DownloadResult> results;
    for (const QString &ip : std::as_const(ips)) {
        if (abort && abort->isAborted())
            break;
        auto download = downloadThroughTunnel(ip, server, options, abort); // own statement: g++ 12
        results << co_await download;
        if (onEach)
            onEach(int(results.size()), int(ips.size()), results.last());
    }
    co_return results;
}

QCoro::Task<QList<DownloadResult>> measureDownloadsOnEngine(QStringList ips, VlessConfig server,
                                                            DownloadOptions options, ScanAbortPtr abort,
                                                            DownloadProgress onEach)
{
    QObject home; // progress is handed over through it, on this thread
    const QPointer<QObject> here = &home;
    DownloadProgress relay;
    if (onEach) {
        relay = [here, onEach](int done, int total, const DownloadResult &result) {
            QMetaObject::invokeMethod(
                here.data(), [onEach, done, total, result] { onEach(done, total, result); }, Qt::QueuedConnection);
        };
    }
    const std::function<QCoro::Task<QList<DownloadResult>>()> job = [=] {
        return measureDownloads(ips, server, options, abort, relay);
    };
    // The completion is queued behind every relayed progress call.
    auto onEngine = ScanEngine::instance().run(job);
    const QList<DownloadResult> results = co_await onEngine;
    co_return results;
}

} // namespace mosswick
