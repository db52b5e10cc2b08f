// `serve`: keeps a few clean addresses per server and hands them to phones
// as a subscription over HTTP, until stopped.

#include "commands.h"
#include "exit_codes.h"
#include "interrupt_watch.h"
#include "serve_settings.h"
#include "user_text.h"

#include "serve/access_token.h"
#include "serve/qr_code.h"
#include "serve/subscription_server.h"
#include "serve/subscription_url.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QEventLoop>

#include <unistd.h>

namespace mosswick::cli {

namespace {

const QString kPrefix = QStringLiteral("mosswick-scan serve: ");

// Each line is stamped with local time to the second and flushed at once, so a log collected while
// the service runs shows it without waiting on the stream's buffer.
void logLine(Streams io, const QString &line)
{
    io.err << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) << line << "\n";
    io.err.flush();
}

// Writes every link the watcher currently serves to stdout, one per line; this is the whole output
// of --once.
void printLinks(const serve::Watcher &watcher, Streams io)
{
    for (const serve::ServedLink &link : watcher.servedLinks())
        io.out << serve::servedLink(link) << "\n";
    io.out.flush();
}

void logServed(const serve::Watcher &watcher, Streams io)
{
    for (int i = 0; i < watcher.serverCount(); ++i) {
        QStringList served;
        for (const serve::ServedAddress &a : watcher.served(i))
            served << QStringLiteral("%1 %2ms").arg(a.ip).arg(a.delayMs);
        logLine(io, QStringLiteral("%1: serving %2")
                        .arg(watcher.server(i).name, served.isEmpty() ? QStringLiteral("nothing yet") : served.join(QStringLiteral(", "))));
    }
}

// The URL (with its QR code on a terminal) and the --qr file. Only here does
// the token leave the process.
bool announce(const ServeSettings &s, quint16 port, const QByteArray &token, Streams io)
{
    // These are the addresses this machine can be reached at for the listen address. When none is
    // found, loopback is used so that a URL can still be printed, and the first host in the list
    // is the one every QR code encodes.
    QList<QHostAddress> hosts = serve::reachableAt(s.listenAddress);
    if (hosts.isEmpty()) {
        logLine(io, QStringLiteral("no network address found on this machine: the URL below names loopback"));
        hosts = {QHostAddress(QHostAddress::LocalHost)};
    }
    // Only stdout is tested. URLs for every host go there on a terminal or with --show-url, but
    // the QR drawing goes only to a terminal, so piped output never holds a QR block.
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    if (terminal || s.showUrl) {
        for (const QHostAddress &host : std::as_const(hosts))
            io.out << serve::subscriptionUrl(host, port, token) << "\n";
        if (terminal)
            if (const auto matrix = serve::QrMatrix::encode(serve::subscriptionUrl(hosts.first(), port, token).toUtf8()))
                io.out << serve::terminalQr(*matrix);
        io.out.flush();
    }
    if (!s.qrPath.isEmpty()) {
        const auto matrix = serve::QrMatrix::encode(serve::subscriptionUrl(hosts.first(), port, token).toUtf8());
        // A URL that cannot be encoded and a file that cannot be saved give the same message;
        // false makes the caller exit with kExitNotWritten.
        if (!matrix || !serve::qrImage(*matrix).save(s.qrPath, "PNG")) {
            io.err << kPrefix << "cannot write the QR code to " << quoted(s.qrPath) << "\n";
            return false;
        }
    }
    return true;
}

} // namespace

int serveCommand(const QStringList &args, Streams io)
{
    int exitCode = kExitUsage;
    const std::optional<ServeSettings> settings = readServeSettings(args, io, &exitCode);
    if (!settings)
        return exitCode;
    const ServeSettings &s = *settings;

    serve::Watcher watcher(s.servers, s.watch);
    QObject::connect(&watcher, &serve::Watcher::log, [io](const QString &line) { logLine(io, line); });

    // The token is read (or made) only when a URL is to be served or shown.
    QString error;
    std::optional<QByteArray> token;
    // --once with neither --show-url nor --qr never needs the token, so *token is dereferenced
    // below only on paths where this branch has run.
    if (!s.once || s.showUrl || !s.qrPath.isEmpty()) {
        token = serve::loadOrCreateToken(serve::defaultTokenPath(), s.newToken, &error);
        if (!token)
            return usageError(io, kPrefix + error, QStringLiteral("serve"));
    }
    // This uses the configured port, since no socket is bound in this mode.
    if (s.once) {
        // The URL the service would serve, for the phone: nothing listens.
        if ((s.showUrl || !s.qrPath.isEmpty()) && !announce(s, s.listenPort, *token, io))
            return kExitNotWritten;
        // A stop during the refresh stops the watcher, so the links printed are whatever it had by
        // then, and the exit status comes from the interrupt rather than from the link count.
        const InterruptWatch interrupt([&] { watcher.stop(); });
        QCoro::waitFor(watcher.refresh());
        printLinks(watcher, io);
        if (interrupt.interrupted())
            return interrupt.exitCode();
        return watcher.servedLinks().isEmpty() ? kExitNothingClean : kExitClean;
    }

    serve::SubscriptionServer server(*token);
    // A listen failure is reported as a usage error, the status the help gives for a port that
    // cannot be listened on.
    if (!server.listen(s.listenAddress, s.listenPort, &error))
        return usageError(io,
                          kPrefix + QStringLiteral("cannot listen on %1:%2: %3")
                                        .arg(s.listenAddress.toString())
                                        .arg(s.listenPort)
                                        .arg(error),
                          QStringLiteral("serve"));
    // --every is shown in whole seconds: 15m is 900000 ms, so 900.
    logLine(io, QStringLiteral("listening on %1:%2 (%3), re-checking every %4 s")
                    .arg(s.listenAddress.toString())
                    .arg(server.port())
                    .arg(s.listenAddress.isLoopback() ? QStringLiteral("this computer only")
                                                     : QStringLiteral("the local network: plain HTTP, anyone on it who "
                                                                      "can watch the traffic can read your links"))
                    .arg(s.watch.every.count() / 1000));
    // The URL is announced only after listening succeeded, with server.port() as the port.
    if (!announce(s, server.port(), *token, io))
        return kExitNotWritten;

    QEventLoop loop;
    // Every finished refresh replaces the documents the server hands out and logs what each server
    // now serves.
    QObject::connect(&watcher, &serve::Watcher::refreshed, &loop, [&] {
        server.setDocuments(watcher.documents());
        logServed(watcher, io);
    });
    // Stopping closes the listener at once. If a refresh is still running, the loop quits only on
    // its refreshed signal. That connection is made after the documents handler, so Qt runs the
    // update first and the loop never exits in the middle of a refresh.
    const InterruptWatch interrupt([&] {
        watcher.stop();
        server.close();
        if (!watcher.refreshing())
            loop.quit();
        else
            QObject::connect(&watcher, &serve::Watcher::refreshed, &loop, &QEventLoop::quit);
    });
    watcher.start();
    // Only the interrupt handler quits this loop, so the status returned below always comes from
    // the interrupt.
    loop.exec();
    logLine(io, QStringLiteral("stopped"));
    return interrupt.exitCode();
}

} // namespace mosswick::cli
