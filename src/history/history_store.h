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

// Known good: clean in one of the server's last this many scans, unless told otherwise.
inline constexpr int kKnownGoodScans = 3;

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

    // The network runs are recorded on and reads prefer: the digest of the
    // one the machine is on (currentNetwork(), asked once), unless set.
    // Empty when unknown: runs then go without one and reads prefer none.
    void setNetwork(QString digest) { m_network = std::move(digest); }
    QString network();

    // One transaction: the run, its outcomes and the pruning it allows.
    bool record(const ScanRecord &scan);

    // The addresses clean in the server's kept runs on its port: those whose
    // failures are kept one by one (see RunCollector).
    bool cleanAddresses(const ServerKey &server, QSet<quint32> *out);

    // Reads find nothing in a file that does not exist, and do not create it.
    // The figures of every address tested for `server` since `since` (invalid:
    // all kept), best first (see rankedBefore). An address tested on this
    // network has the figures of those tests alone and comes before every
    // address tested only on others (marked otherNetwork).
    bool addresses(const ServerKey &server, const QDateTime &since, const FigureRules &rules,
                   QList<AddressFigures> *out);
    // Addresses clean in any of the server's last `scans` scans, fastest
    // first. Re-tests and `serve`'s periods do not count: an address a scan found stays known good
    // until newer scans pass it by, whatever one re-check said. The scans of
    // this network count; when they found nothing, those of any network do,
    // and *otherNetwork (when given) says so.
    bool knownGood(const ServerKey &server, int scans, QStringList *out, bool *otherNetwork = nullptr);
    // The server's newest run with its outcomes, this network's newest when it
    // has one (otherwise marked otherNetwork); none when it has no run.
    // The ranges named by the server's last `scans` scans and discoveries,
    // each once, newest first: where `serve` looks for more when none are given.
    bool scannedRanges(const ServerKey &server, int scans, QStringList *out);
    bool newestScan(const ServerKey &server, std::optional<StoredScan> *out);
    // One of the server's runs by its id; none when the server has no such run.
    bool scanById(const ServerKey &server, qint64 scanId, std::optional<StoredScan> *out);
    // The server's newest `limit` runs on its port, newest first, each summed up.
    bool runs(const ServerKey &server, int limit, QList<RunSummary> *out);

private:
    bool fail(const QString &what);
    std::optional<qint64> serverId(const ServerKey &server, bool create);
    // Opens the file and looks the server up: false on an error (error()
    // says why), *id 0 when the server has no runs.
    bool findServer(const ServerKey &server, qint64 *id);
    bool prune(qint64 serverId, RunKind kind, qint64 keptScanId, qint64 nowMs);
    bool loadScan(qint64 serverId, int port, qint64 scanId, std::optional<StoredScan> *out);

    QString m_path;
    std::chrono::milliseconds m_busyTimeout;
    Retention m_retention;
    SqliteDb m_db;
    QByteArray m_salt;
    QString m_error;
    std::optional<QString> m_network;
};

} // namespace mosswick::history
