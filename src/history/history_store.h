#pragma once

// The scan history in one SQLite file: records runs and reads them back. One
// connection, used by one thread at a time; several stores (threads or
// processes) may share a file, since writes wait out each other's locks.

#include "history/address_figures.h"
#include "history/scan_record.h"
#include "history/sqlite_db.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace mosswick::history {

// Old runs are dropped as new ones are recorded, so the file never grows
// without bound. The run just recorded is never dropped, and a run dated in
// the future (a clock that was wrong) counts as recorded now.
struct Retention {
    int days = 90;         // runs older than this go
    int runsPerKind = 500; // beyond this many runs of one kind (scans, re-checks, discoveries) of a
                           // server, its earliest recorded go
};

class HistoryStore
{
public:
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

    explicit HistoryStore(QString path, std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);

    // Opens the file, creating it (readable by its owner only) and its folder,
    // or upgrading it. False with error() for a broken, locked, unreadable or
    // unwritable file, another program's file, and a symbolic link at the file
    // or its folder; the file is then left exactly as it was.
    bool open();
    bool isOpen() const { return m_db.isOpen(); }
    QString path() const { return m_path; }
    // Why the last call failed, with the file's path.
    QString error() const { return m_error; }

    void setRetention(Retention retention) { m_retention = retention; }
    Retention retention() const { return m_retention; }

    // One transaction: the run, its outcomes and the pruning it allows.
    bool record(const ScanRecord &scan);

    // The addresses clean in the server's kept runs on its port: those whose
    // failures are kept one by one (see RunCollector).
    bool cleanAddresses(const ServerKey &server, QSet<quint32> *out);

    // Reads find nothing in a file that does not exist, and do not create it.
    // The figures of every address tested for `server` since `since` (invalid:
    // all kept), best first (see rankedBefore).
    bool addresses(const ServerKey &server, const QDateTime &since, const FigureRules &rules,
                   QList<AddressFigures> *out);
    // Addresses clean in any of the server's last `scans` scans, fastest
    // first. Re-tests and `serve`'s periods do not count: an address a scan
    // found stays known good until newer scans pass it by, whatever one
    // re-check said.
    bool knownGood(const ServerKey &server, int scans, QStringList *out);
    // The ranges named by the server's last `scans` scans and discoveries,
    // each once, newest first: where `serve` looks for more when none are given.
    bool scannedRanges(const ServerKey &server, int scans, QStringList *out);
    // The server's newest run with its outcomes; none when it has no run.
    bool newestScan(const ServerKey &server, std::optional<StoredScan> *out);

private:
    bool fail(const QString &what);
    std::optional<qint64> serverId(const ServerKey &server, bool create);
    // Opens the file and looks the server up: false on an error (error()
    // says why), *id 0 when the server has no runs.
    bool findServer(const ServerKey &server, qint64 *id);
    bool prune(qint64 serverId, RunKind kind, qint64 keptScanId, qint64 nowMs);

    QString m_path;
    std::chrono::milliseconds m_busyTimeout;
    Retention m_retention;
    SqliteDb m_db;
    QByteArray m_salt;
    QString m_error;
};

} // namespace mosswick::history
