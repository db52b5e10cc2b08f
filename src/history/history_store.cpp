#include "history/history_store.h"

#include "history/history_file_identity.h"
#include "history/history_schema.h"
#include "history/network_identity.h"

#include "engine/probe_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <limits>

namespace mosswick::history {

namespace {

// Stored numbers of RunKind and RunEnd; fixed for good, like failure codes.
int kindCode(RunKind kind)
{
    switch (kind) {
    case RunKind::scan: return 0;
    case RunKind::retest: return 1;
    case RunKind::discovery: return 2;
    case RunKind::watch: return 3;
    }
    return 0;
}

RunKind kindFromCode(qint64 code)
{
    return code == 1 ? RunKind::retest : code == 2 ? RunKind::discovery : code == 3 ? RunKind::watch : RunKind::scan;
}

// A failure count's place in the tally being summed: its /24 and stored code.
quint64 tallyKey(quint32 subnet, int failureCode)
{
    return quint64(subnet) << 32 | quint32(failureCode);
}

int endCode(RunEnd end)
{
    switch (end) {
    case RunEnd::finished: return 0;
    case RunEnd::stopped: return 1;
    case RunEnd::partial: return 2;
    }
    return 2;
}

RunEnd endFromCode(qint64 code)
{
    return code == 0 ? RunEnd::finished : code == 1 ? RunEnd::stopped : RunEnd::partial;
}

QDateTime utcFromMs(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// The file is created empty first, so that it (and the WAL beside it, which
// SQLite gives the same mode) is readable by its owner only: it names the
// user's server.
bool createPrivateFile(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
        return false;
    }
    if (info.exists())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (file.exists()) // made by another program in between
            return true;
        *error = file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

HistoryStore::HistoryStore(QString path, std::chrono::milliseconds busyTimeout)
    : m_path(std::move(path))
    , m_busyTimeout(busyTimeout)
{
}

QString HistoryStore::network()
{
    if (!m_network)
        m_network = currentNetwork();
    return *m_network;
}

bool HistoryStore::fail(const QString &what)
{
    m_error = QStringLiteral("%1: %2").arg(m_path, what.isEmpty() ? m_db.lastError() : what);
    return false;
}

bool HistoryStore::open()
{
    if (m_db.isOpen())
        return true;
    m_error.clear();
    if (const QString link = symlinkProblem(m_path); !link.isEmpty())
        return fail(link);
    QString problem;
    if (!createPrivateFile(m_path, &problem))
        return fail(problem);
    // SQLite refuses a link anywhere in the name it is given: the folders
    // above ours, where links are the user's own layout, are resolved here.
    const QFileInfo file(m_path);
    const QString resolved = QDir(file.dir().canonicalPath()).filePath(file.fileName());
    // Known before SQLite opens it for writing, which alone would change it.
    const FileIdentity identity = identifyHistoryFile(resolved);
    if (identity.owner == FileOwner::foreign)
        return fail(identity.reason + QStringLiteral("; left as it is"));
    if (!m_db.open(resolved, m_busyTimeout))
        return fail({});
    if (!prepareSchema(m_db, identity.owner, &problem)) {
        fail(problem);
        m_db.close();
        return false;
    }
    Statement salt(m_db, "SELECT value FROM meta WHERE key = 'uuid_salt'");
    if (!salt.nextRow() || salt.blob(0).isEmpty()) {
        fail(salt.ok() ? QStringLiteral("not a history file (no salt)") : QString());
        m_db.close();
        return false;
    }
    m_salt = salt.blob(0);
    return true;
}

std::optional<qint64> HistoryStore::serverId(const ServerKey &server, bool create)
{
    const QString domain = normalisedDomain(server.domain);
    const QString path = ProbeTarget::pathOf(server.path);
    const QByteArray digest = uuidDigest(m_salt, server.uuid);
    Statement find(m_db, "SELECT id FROM server WHERE domain = ?1 AND path = ?2 AND uuid_digest = ?3");
    find.bind(1, domain).bind(2, path).bind(3, digest);
    if (find.nextRow())
        return find.number(0);
    if (!find.ok())
        return std::nullopt;
    if (!create)
        return 0;
    Statement insert(m_db, "INSERT INTO server (domain, path, uuid_digest) VALUES (?1, ?2, ?3) RETURNING id");
    insert.bind(1, domain).bind(2, path).bind(3, digest);
    return insert.returnedNumber();
}

bool HistoryStore::findServer(const ServerKey &server, qint64 *id)
{
    m_error.clear();
    *id = 0;
    const QFileInfo file(m_path);
    if (!m_db.isOpen() && !file.exists() && !file.isSymLink())
        return true; // nothing recorded yet; reading creates no file
    if (!open())
        return false;
    const auto found = serverId(server, false);
    if (!found)
        return fail({});
    *id = *found;
    return true;
}

bool HistoryStore::record(const ScanRecord &scan)
{
    if (!open())
        return false;
    Transaction transaction(m_db);
    if (!transaction.begun())
        return fail({});
    const auto server = serverId(scan.server, true);
    if (!server)
        return fail({});

    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 startedMs = scan.startedAt.isValid() ? std::min(scan.startedAt.toMSecsSinceEpoch(), nowMs) : nowMs;
    const qint64 finishedMs = scan.finishedAt.isValid() ? std::min(scan.finishedAt.toMSecsSinceEpoch(), nowMs)
                                                        : startedMs;
    Statement insertScan(m_db, "INSERT INTO scan (server_id, kind, ending, started_ms, finished_ms, ranges, network) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) RETURNING id");
    insertScan.bind(1, *server).bind(2, kindCode(scan.kind)).bind(3, endCode(scan.end));
    insertScan.bind(4, startedMs).bind(5, finishedMs).bind(6, scan.ranges.join(u' '));
    if (const QString ranOn = scan.network.isEmpty() ? network() : scan.network; ranOn.isEmpty())
        insertScan.bindNull(7);
    else
        insertScan.bind(7, ranOn);
    const auto scanId = insertScan.returnedNumber();
    if (!scanId)
        return fail({});

    const qint64 port = scan.server.port;
    QHash<quint64, qint64> counted;
    for (const FailureCount &c : scan.failureCounts)
        counted[tallyKey(c.subnet, failureCode(c.failure))] += c.count;
    // A failure of an address never clean for the server is only counted.
    Statement knownClean(m_db, "SELECT EXISTS (SELECT 1 FROM outcome o JOIN scan s ON s.id = o.scan_id "
                               "WHERE o.ip = ?1 AND o.port = ?2 AND o.failure = 0 AND s.server_id = ?3)");
    // An address given twice in one run keeps its last outcome.
    Statement insertOutcome(m_db, "INSERT OR REPLACE INTO outcome (scan_id, ip, port, failure, delay_ms, speed_bps) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const Outcome &o : scan.outcomes) {
        const auto address = Ipv4Address::parse(o.ip);
        if (!address)
            continue; // never probed: nothing to learn about it
        const quint32 ip = address->value();
        if (!o.clean) {
            knownClean.reset();
            const auto known = knownClean.bind(1, qint64(ip)).bind(2, port).bind(3, *server).returnedNumber();
            if (!known)
                return fail({});
            if (*known == 0) {
                ++counted[tallyKey(subnetOf(ip), failureCode(o))];
                continue;
            }
        }
        insertOutcome.reset();
        insertOutcome.bind(1, *scanId).bind(2, qint64(ip)).bind(3, port).bind(4, failureCode(o));
        if (o.clean)
            insertOutcome.bind(5, o.delayMs);
        else
            insertOutcome.bindNull(5);
        if (o.speedBytesPerSecond)
            insertOutcome.bind(6, *o.speedBytesPerSecond);
        else
            insertOutcome.bindNull(6);
        if (!insertOutcome.run())
            return fail({});
    }
    Statement tally(m_db, "INSERT INTO failure_tally (scan_id, subnet, port, failure, count) VALUES (?1, ?2, ?3, ?4, ?5)");
    for (auto it = counted.cbegin(); it != counted.cend(); ++it) {
        tally.reset();
        tally.bind(1, *scanId).bind(2, qint64(it.key() >> 32)).bind(3, port).bind(4, qint64(quint32(it.key())));
        if (!tally.bind(5, it.value()).run())
            return fail({});
    }
    if (!prune(*server, scan.kind, *scanId, nowMs) || !transaction.commit())
        return fail({});
    return true;
}

bool HistoryStore::prune(qint64 serverId, RunKind kind, qint64 keptScanId, qint64 nowMs)
{
    // Dated in the future by a clock that was wrong: from now on they age
    // like a run recorded now, and never outrank the runs that follow.
    Statement future(m_db, "UPDATE scan SET started_ms = min(started_ms, ?1), finished_ms = min(finished_ms, ?1) "
                           "WHERE started_ms > ?1 OR finished_ms > ?1");
    const qint64 cutoff = nowMs - qint64(std::max(1, m_retention.days)) * 24 * 3600 * 1000;
    Statement old(m_db, "DELETE FROM scan WHERE started_ms < ?1 AND id <> ?2");
    // The cap goes by the order runs were recorded in (ids only grow), which
    // no clock can upset: the run just recorded is the newest.
    Statement surplus(m_db, "DELETE FROM scan WHERE server_id = ?1 AND kind = ?2 AND id NOT IN "
                            "(SELECT id FROM scan WHERE server_id = ?1 AND kind = ?2 ORDER BY id DESC LIMIT ?3)");
    // A server without runs goes too: its name is all that would be left.
    Statement orphans(m_db, "DELETE FROM server WHERE NOT EXISTS (SELECT 1 FROM scan WHERE scan.server_id = server.id)");
    return future.bind(1, nowMs).run() && old.bind(1, cutoff).bind(2, keptScanId).run()
           && surplus.bind(1, serverId).bind(2, kindCode(kind)).bind(3, qint64(std::max(1, m_retention.runsPerKind))).run()
           && orphans.run();
}

bool HistoryStore::cleanAddresses(const ServerKey &server, QSet<quint32> *out)
{
    out->clear();
    qint64 id = 0;
    if (!findServer(server, &id) || id == 0)
        return m_error.isEmpty();
    Statement clean(m_db, "SELECT DISTINCT o.ip FROM outcome o JOIN scan s ON s.id = o.scan_id "
                          "WHERE o.failure = 0 AND o.port = ?2 AND s.server_id = ?1");
    clean.bind(1, id).bind(2, server.port);
    while (clean.nextRow())
        out->insert(quint32(clean.number(0)));
    return clean.ok() || fail({});
}

bool HistoryStore::addresses(const ServerKey &server, const QDateTime &since, const FigureRules &rules,
                             QList<AddressFigures> *out)
{
    out->clear();
    qint64 id = 0;
    if (!findServer(server, &id) || id == 0)
        return m_error.isEmpty();
    Statement tests(m_db, "SELECT o.ip, o.failure, o.delay_ms, s.started_ms, s.network IS ?4 FROM scan s "
                          "JOIN outcome o ON o.scan_id = s.id "
                          "WHERE s.server_id = ?1 AND s.started_ms >= ?2 AND o.port = ?3 "
                          "ORDER BY s.started_ms DESC, s.id DESC");
    tests.bind(1, id).bind(2, since.isValid() ? since.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min());
    tests.bind(3, server.port);
    // With no network known, every test counts as this network's.
    const QString here = network();
    tests.bind(4, here);
    // Fed newest first; an address's tests elsewhere count only while it has none here.
    QHash<quint32, AddressTally> byAddress;
    QHash<quint32, AddressTally> elsewhere;
    while (tests.nextRow()) {
        const bool onThisNetwork = here.isEmpty() || tests.number(4) != 0;
        QHash<quint32, AddressTally> &tallies = onThisNetwork ? byAddress : elsewhere;
        auto tally = tallies.find(quint32(tests.number(0)));
        if (tally == tallies.end())
            tally = tallies.insert(quint32(tests.number(0)), AddressTally(rules));
        tally->add({tests.number(3), tests.number(1) == 0, int(tests.number(2))});
    }
    if (!tests.ok())
        return fail({});
    out->reserve(byAddress.size() + elsewhere.size());
    for (auto it = byAddress.cbegin(); it != byAddress.cend(); ++it)
        out->append(it->figures(Ipv4Address(it.key()).text()));
    for (auto it = elsewhere.cbegin(); it != elsewhere.cend(); ++it) {
        if (byAddress.contains(it.key()))
            continue;
        out->append(it->figures(Ipv4Address(it.key()).text()));
        out->last().otherNetwork = true;
    }
    std::sort(out->begin(), out->end(), rankedBefore);
    return true;
}

bool HistoryStore::knownGood(const ServerKey &server, int scans, QStringList *out, bool *otherNetwork)
{
    out->clear();
    if (otherNetwork)
        *otherNetwork = false;
    qint64 id = 0;
    if (!findServer(server, &id) || id == 0)
        return m_error.isEmpty();
    Statement good(m_db, "SELECT ip, MIN(delay_ms) AS best FROM outcome "
                         "WHERE failure = 0 AND port = ?4 AND scan_id IN "
                         "(SELECT id FROM scan WHERE server_id = ?1 AND kind NOT IN (?3, ?6) AND (?5 IS NULL OR network IS ?5) "
                         " ORDER BY started_ms DESC, id DESC LIMIT ?2) "
                         "GROUP BY ip ORDER BY best, ip");
    const QString here = network();
    for (const bool anyNetwork : {false, true}) {
        if (anyNetwork && (here.isEmpty() || !out->isEmpty()))
            break;
        good.reset();
        good.bind(1, id).bind(2, qint64(std::max(1, scans))).bind(3, kindCode(RunKind::retest)).bind(4, server.port);
        good.bind(6, kindCode(RunKind::watch));
        if (anyNetwork || here.isEmpty())
            good.bindNull(5);
        else
            good.bind(5, here);
        while (good.nextRow())
            out->append(Ipv4Address(quint32(good.number(0))).text());
        if (!good.ok())
            return fail({});
        if (otherNetwork)
            *otherNetwork = anyNetwork && !out->isEmpty();
    }
    return true;
}

bool HistoryStore::scannedRanges(const ServerKey &server, int scans, QStringList *out)
{
    out->clear();
    qint64 id = 0;
    if (!findServer(server, &id) || id == 0)
        return m_error.isEmpty();
    Statement ranges(m_db, "SELECT ranges FROM scan WHERE server_id = ?1 AND kind IN (?3, ?4) "
                           "ORDER BY started_ms DESC, id DESC LIMIT ?2");
    ranges.bind(1, id).bind(2, qint64(std::max(1, scans))).bind(3, kindCode(RunKind::scan));
    ranges.bind(4, kindCode(RunKind::discovery));
    while (ranges.nextRow())
        for (const QString &range : ranges.text(0).split(u' ', Qt::SkipEmptyParts))
            if (!out->contains(range))
                out->append(range);
    return ranges.ok() || fail({});
}

namespace {

// Columns 0-5 of a row that starts "id, kind, ending, started_ms, finished_ms, ranges".
RunHeader headerOf(Statement &row)
{
    RunHeader run;
    run.id = row.number(0);
    run.kind = kindFromCode(row.number(1));
    run.end = endFromCode(row.number(2));
    run.startedAt = utcFromMs(row.number(3));
    run.finishedAt = utcFromMs(row.number(4));
    run.ranges = row.text(5).split(u' ', Qt::SkipEmptyParts);
    return run;
}

// Runs that probed the server's port (a run of the same server on another
// port is another server's to the user).
constexpr const char *kOnPort =
    "(EXISTS (SELECT 1 FROM outcome o WHERE o.scan_id = s.id AND o.port = ?2) "
    " OR EXISTS (SELECT 1 FROM failure_tally f WHERE f.scan_id = s.id AND f.port = ?2))";

} // namespace

bool HistoryStore::newestScan(const ServerKey &server, std::optional<StoredScan> *out)
{
    out->reset();
    qint64 id = 0;
    if (!findServer(server, &id) || id == 0)
        return m_error.isEmpty();
    // The newest run that probed the server's port, on this network if any did.
    const QByteArray sql = QByteArray("SELECT id FROM scan s WHERE server_id = ?1 AND ") + kOnPort
                           + " ORDER BY network IS ?3 DESC, started_ms DESC, id DESC LIMIT 1";
    Statement newest(m_db, sql.constData());
    newest.bind(1, id).bind(2, server.port).bind(3, network());
    if (!newest.nextRow())
        return newest.ok() || fail({});
    return loadScan(id, server.port, newest.number(0), out);
}

bool HistoryStore::scanById(const ServerKey &server, qint64 scanId, std::optional<StoredScan> *out)
{
    out->reset();
    qint64 id = 0;
    if (!findServer(server, &id) || id == 0)
        return m_error.isEmpty();
    return loadScan(id, server.port, scanId, out);
}

bool HistoryStore::runs(const ServerKey &server, int limit, QList<RunSummary> *out)
{
    out->clear();
    qint64 id = 0;
    if (!findServer(server, &id) || id == 0)
        return m_error.isEmpty();
    const QByteArray sql =
        QByteArray("SELECT id, kind, ending, started_ms, finished_ms, ranges, "
                   "(SELECT count(*) FROM outcome o WHERE o.scan_id = s.id AND o.port = ?2 AND o.failure = 0), "
                   "(SELECT min(delay_ms) FROM outcome o WHERE o.scan_id = s.id AND o.port = ?2 AND o.failure = 0) "
                   "FROM scan s WHERE server_id = ?1 AND ")
        + kOnPort + " ORDER BY started_ms DESC, id DESC LIMIT ?3";
    Statement runs(m_db, sql.constData());
    runs.bind(1, id).bind(2, server.port).bind(3, qint64(limit));
    while (runs.nextRow()) {
        RunSummary r;
        static_cast<RunHeader &>(r) = headerOf(runs);
        r.cleanCount = int(runs.number(6));
        if (!runs.isNull(7))
            r.bestDelayMs = int(runs.number(7));
        *out << r;
    }
    return runs.ok() || fail({});
}

bool HistoryStore::loadScan(qint64 serverId, int port, qint64 scanId, std::optional<StoredScan> *out)
{
    Statement head(m_db, "SELECT id, kind, ending, started_ms, finished_ms, ranges, network IS ?3 FROM scan "
                         "WHERE id = ?1 AND server_id = ?2");
    const QString here = network();
    head.bind(1, scanId).bind(2, serverId).bind(3, here);
    if (!head.nextRow())
        return head.ok() || fail({});
    StoredScan scan;
    static_cast<RunHeader &>(scan) = headerOf(head);
    scan.otherNetwork = !here.isEmpty() && head.number(6) == 0;

    Statement outcomes(m_db, "SELECT ip, failure, delay_ms, speed_bps FROM outcome WHERE scan_id = ?1 AND port = ?2 "
                             "ORDER BY failure <> 0, delay_ms, ip");
    outcomes.bind(1, scan.id).bind(2, port);
    while (outcomes.nextRow()) {
        Outcome o;
        o.ip = Ipv4Address(quint32(outcomes.number(0))).text();
        o.clean = outcomes.number(1) == 0;
        o.failure = o.clean ? ProbeFailure::none : failureFromCode(int(outcomes.number(1)));
        o.delayMs = int(outcomes.number(2));
        if (!outcomes.isNull(3))
            o.speedBytesPerSecond = outcomes.number(3);
        scan.outcomes << o;
    }
    if (!outcomes.ok())
        return fail({});
    Statement counted(m_db, "SELECT subnet, failure, count FROM failure_tally WHERE scan_id = ?1 AND port = ?2 "
                            "ORDER BY subnet, failure");
    counted.bind(1, scan.id).bind(2, port);
    while (counted.nextRow())
        scan.counted << FailureCount{quint32(counted.number(0)), failureFromCode(int(counted.number(1))), counted.number(2)};
    if (!counted.ok())
        return fail({});
    *out = std::move(scan);
    return true;
}

} // namespace mosswick::history
