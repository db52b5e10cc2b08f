#pragma once

// What `serve` is told: the servers, the ranges, the watcher's and the
// listener's options, from the command line or from a --config file.

#include "scan_cli.h"

#include "serve/subscription_url.h"
#include "serve/watcher.h"

#include <QHostAddress>

#include <optional>

namespace mosswick::cli {

struct ServeSettings {
    QList<serve::WatchedServer> servers;
    serve::WatchSettings watch;
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 listenPort = serve::kDefaultPort;
    bool showUrl = false;
    QString qrPath;
    bool once = false;
    bool newToken = false;
};

// None after a message (exitCode then holds the status: usage error, or 0
// for --help).
std::optional<ServeSettings> readServeSettings(const QStringList &args, Streams io, int *exitCode);

// A --config file as command-line words: "vless://" lines are TEXT, "--name
// value" lines options, any other line a range; blank lines and "#" comments
// are skipped. None with `error` for a file others may read, or one that
// cannot be read.
std::optional<QStringList> readServeConfig(const QString &path, QString *error);

// Ranges as written into addresses; a range that cannot be read (as the
// history may hold) is left out.
AddressSequence expandRanges(const QStringList &ranges);

} // namespace mosswick::cli
