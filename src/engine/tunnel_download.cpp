#include "engine/tunnel_download.h"

#include "engine/byte_reader.h"
#include "engine/http_body_counter.h"
#include "engine/ipv4_address.h"
#include "engine/probe_connection.h"
#include "engine/probe_wire.h"
#include "engine/scan_engine.h"
#include "engine/server_name.h"
#include "engine/tls_context.h"
#include "engine/tunnel_channel.h"
#include "engine/tunnel_open.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>

namespace mosswick {

namespace {

using namespace std::chrono_literals;

constexpr qint64 kSteadyNs = 20'000'000; // a body flowing for less is timed from the request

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
    if (target.port != (target.tls ? 443 : 80))
        host += ':' + QByteArray::number(target.port);
    return "GET " + path.toLatin1() + " HTTP/1.1\r\nHost: " + host
           + "\r\nUser-Agent: mosswick\r\nAccept: */*\r\nConnection: close\r\n\r\n";
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1e6, 'f', bytes < 10'000'000 ? 2 : 1);
}

QString seconds(qint64 ns)
{
    return QString::number(double(ns) / 1e9);
}

// One request through one tunnel: the result, or where a redirect leads.
struct Exchange {
    DownloadResult result;
    std::optional<QString> redirect; // the Location of a redirect answer
};

// `clock` starts at the first request through the first tunnel and runs on
// through a redirect: the first byte is timed (and bounded) from there.
QCoro::Task<Exchange> fetchOnce(TunnelEnds ends, DownloadTarget target, DownloadOptions options, ScanAbortPtr abort,
                                QElapsedTimer *clock)
{
    const QString ip = ends.ip;
    const auto failed = [&ip](ProbeFailure why, QString detail = {}) {
        return Exchange{failedDownload(ip, why, std::move(detail)), std::nullopt};
    };
    const qint64 limitNs = qint64(options.timeLimit.count()) * 1'000'000;
    const qint64 firstByteLimitNs = std::min(limitNs, qint64(options.firstByteTimeout.count()) * 1'000'000);
    RegisteredConnection tunnel(abort);
    ProbeConnection *connection = tunnel.get();
    ByteReader reader(connection);
    std::optional<TunnelChannel> channel;
    try {
        auto open = openTunnel(&tunnel, &reader, ends, options.connectTimeout);
        const QByteArray userId = co_await open;
        channel.emplace(connection, reader.takeBuffered(), userId, target.host, target.port);
        if (!clock->isValid())
            clock->start();
        if (target.tls) {
            const qint64 leftMs = (firstByteLimitNs - clock->nsecsElapsed()) / 1'000'000;
            auto handshake = channel->startTls(QDeadlineTimer(std::max<qint64>(leftMs, 0)));
            co_await handshake;
        }
        auto send = channel->send(downloadRequest(target, options.bytes));
        co_await send;
    } catch (const ProbeAbandoned &abandoned) {
        if (connection->isAborted())
            co_return failed(ProbeFailure::aborted);
        co_return failed(abandoned.why, abandoned.detail);
    }

    // From here on nothing read is kept beyond the piece in hand.
    const qint64 requestNs = clock->nsecsElapsed();
    HttpBodyCounter body(options.bytes);
    QByteArray piece;
    qint64 firstByteNs = -1;
    qint64 firstBodyNs = -1;
    qint64 lastBodyNs = -1;
    qint64 firstPieceBytes = 0;
    bool connectionEnded = false;
    bool timedOut = false;
    while (true) {
        const ProbeConnection::Read read = channel->readNow(piece);
        const qint64 now = clock->nsecsElapsed();
        if (read == ProbeConnection::Read::data) {
            if (firstByteNs < 0)
                firstByteNs = now;
            const qint64 before = body.bodyBytes();
            body.feed(piece);
            if (body.bodyBytes() > before) {
                if (firstBodyNs < 0) {
                    firstBodyNs = now;
                    firstPieceBytes = body.bodyBytes();
                }
                lastBodyNs = now;
            }
            if (body.ended())
                break;
            if (channel->hasOutgoing()) { // the inner session answers the host (a key update)
                auto reply = channel->send({});
                co_await reply; // a failure shows on the next read
            }
        } else if (read == ProbeConnection::Read::ended) {
            connectionEnded = true;
            break;
        }
        const qint64 leftNs = (firstByteNs < 0 ? firstByteLimitNs : requestNs + limitNs) - now;
        if (leftNs <= 0) {
            timedOut = true;
            break;
        }
        if (read == ProbeConnection::Read::wait) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::nanoseconds(leftNs));
            co_await channel->waitReadable(wait); // a timeout shows on the next turn
        }
    }
    if (connectionEnded)
        body.finish();
    if (timedOut && firstBodyNs >= 0)
        lastBodyNs = clock->nsecsElapsed(); // a body that stalled before the limit was slow, not fast

    DownloadResult r;
    r.ip = ip;
    r.bytes = body.bodyBytes();
    r.firstByteMs = firstByteNs < 0 ? 0 : int(firstByteNs / 1'000'000);
    r.cutByTimeLimit = timedOut && body.state() == HttpBodyCounter::State::body;
    if (firstBodyNs >= 0) {
        const qint64 flowingNs = lastBodyNs - firstBodyNs;
        r.seconds = double(flowingNs) / 1e9;
        // A first piece with nothing after it has no flow to time.
        r.mbPerSecond = flowingNs >= kSteadyNs && r.bytes > firstPieceBytes
                            ? double(r.bytes - firstPieceBytes) / r.seconds / 1e6
                            : double(r.bytes) / (double(std::max<qint64>(lastBodyNs - requestNs, 1)) / 1e9) / 1e6;
    }
    const auto fail = [&r](ProbeFailure why, QString detail) {
        r.ok = false;
        r.mbPerSecond = 0;
        r.cutByTimeLimit = false;
        r.failure = why;
        r.failureDetail = std::move(detail);
        return Exchange{r, std::nullopt};
    };
    if (connection->isAborted())
        co_return fail(ProbeFailure::aborted, {});
    if (const std::optional<ProbeAbandoned> broken = channel->failure())
        co_return fail(broken->why, broken->detail);
    switch (body.state()) {
    case HttpBodyCounter::State::head:
        co_return fail(ProbeFailure::downloadFailed,
                       firstByteNs < 0 ? QStringLiteral("no answer within %1 s").arg(seconds(firstByteLimitNs))
                                       : QStringLiteral("the answer's head did not come in time"));
    case HttpBodyCounter::State::refused:
        if (body.location())
            co_return Exchange{r, body.location()};
        co_return fail(ProbeFailure::downloadFailed, body.problem());
    case HttpBodyCounter::State::cut:
        r.shortBody = true;
        if (const std::optional<qint64> announced = body.announcedLength())
            co_return fail(ProbeFailure::downloadFailed, QStringLiteral("the body ended after %1 of %2 MB")
                                                             .arg(megabytes(r.bytes), megabytes(*announced)));
        co_return fail(ProbeFailure::downloadFailed,
                       QStringLiteral("the body ended after %1 MB, before its last chunk").arg(megabytes(r.bytes)));
    case HttpBodyCounter::State::body: // still flowing at the time limit: the speed so far
        if (r.bytes == 0)
            co_return fail(ProbeFailure::downloadFailed,
                           QStringLiteral("no body byte within %1 s").arg(seconds(limitNs)));
        r.ok = true;
        co_return Exchange{r, std::nullopt};
    case HttpBodyCounter::State::done:
        break;
    }
    if (r.bytes == 0)
        co_return fail(ProbeFailure::downloadFailed, QStringLiteral("the answer had no body"));
    if (target.path.contains(kBytesField) && r.bytes < options.bytes) {
        r.shortBody = true;
        co_return fail(ProbeFailure::downloadFailed, QStringLiteral("the body ended after %1 of %2 MB asked for")
                                                         .arg(megabytes(r.bytes), megabytes(options.bytes)));
    }
    r.ok = true;
    co_return Exchange{r, std::nullopt};
}

} // namespace

QCoro::Task<DownloadResult> downloadThroughTunnel(QString ip, VlessConfig server, DownloadOptions options,
                                                  ScanAbortPtr abort)
{
    const EndsOrFailure checked = tunnelEnds(ip, ProbeTarget::of(server));
    if (!checked.ends)
        co_return failedDownload(ip, checked.failure);
    const std::optional<QString> targetHost = serverNameOnWire(options.target.host);
    if (!targetHost || targetHost->size() > 255)
        co_return failedDownload(ip, ProbeFailure::downloadFailed, QStringLiteral("no usable download host"));
    const TunnelEnds ends = *checked.ends;
    DownloadTarget target = options.target;
    target.host = *targetHost; // the form on the wire, in the VLESS header and the Host line alike
    QElapsedTimer clock;
    for (int hop = 0;; ++hop) {
        auto fetch = fetchOnce(ends, target, options, abort, &clock);
        const Exchange exchange = co_await fetch;
        if (!exchange.redirect)
            co_return exchange.result;
        if (hop > 0)
            co_return failedDownload(ip, ProbeFailure::downloadFailed,
                                     QStringLiteral("redirected again (to %1): one redirect is followed")
                                         .arg(*exchange.redirect));
        QString why;
        const std::optional<DownloadTarget> next = redirectTarget(target, *exchange.redirect, &why);
        if (!next)
            co_return failedDownload(ip, ProbeFailure::downloadFailed, why);
        target = *next;
    }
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
