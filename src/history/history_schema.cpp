#include "history/history_schema.h"

#include <QRandomGenerator>

#include <sqlite3.h>

#include <array>

namespace mosswick::history {

namespace {

// The plan of the file, version 2:
// - Identity: PRAGMA application_id "MOSS" (kHistoryApplicationId), stamped
//   before anything else in a new file. A file without it is ours only as an
//   older history (id 0, format 1, our meta table): it is stamped as it is
//   upgraded. Any other file is left exactly as it is (history_file_identity).
// - A server is its domain, path and keyed UUID digest: the port is not part
//   of it, since ports are swept. The port is part of an outcome's key
//   (scan, address, port), so one run may cover several.
// - A run has a kind (0 scan, 1 re-check, 2 discovery) and a nullable
//   network, the network it was measured on, for when that is known.
//   Retention caps each kind of a server apart: frequent re-checks never push
//   out the scans whose finds they re-check.
// - Failed outcomes: an address's failure is kept on its own only when the
//   address has been clean for the server (its figures and stability need
//   every test); every other failure is counted per /24, port and reason in
//   failure_tally, so a run costs what it found, not what it tried.
//   Outcomes from format 1 (every failure on its own) are kept as they were.
// Step i takes a file from version i to i + 1. Released steps never change:
// a new version appends one.
const std::array<const char *, kSchemaVersion> kUpgrades = {
    R"(
    CREATE TABLE meta (
        key TEXT PRIMARY KEY,
        value BLOB NOT NULL
    ) WITHOUT ROWID;
    CREATE TABLE server (
        id INTEGER PRIMARY KEY,
        domain TEXT NOT NULL,
        path TEXT NOT NULL,
        port INTEGER NOT NULL,
        uuid_digest BLOB NOT NULL,
        UNIQUE (domain, path, port, uuid_digest)
    );
    CREATE TABLE scan (
        id INTEGER PRIMARY KEY,
        server_id INTEGER NOT NULL REFERENCES server (id) ON DELETE CASCADE,
        kind INTEGER NOT NULL,
        ending INTEGER NOT NULL,
        started_ms INTEGER NOT NULL,
        finished_ms INTEGER NOT NULL,
        ranges TEXT NOT NULL
    );
    CREATE INDEX scan_by_server ON scan (server_id, started_ms);
    CREATE INDEX scan_by_start ON scan (started_ms);
    CREATE TABLE outcome (
        scan_id INTEGER NOT NULL REFERENCES scan (id) ON DELETE CASCADE,
        ip INTEGER NOT NULL,
        failure INTEGER NOT NULL,
        delay_ms INTEGER,
        speed_bps INTEGER,
        PRIMARY KEY (scan_id, ip)
    ) WITHOUT ROWID;
    )",
    // Format 1 to 2. Servers differing only in port become one; their runs'
    // outcomes take the port along.
    R"(
    CREATE TABLE server_v2 (
        id INTEGER PRIMARY KEY,
        domain TEXT NOT NULL,
        path TEXT NOT NULL,
        uuid_digest BLOB NOT NULL,
        UNIQUE (domain, path, uuid_digest)
    );
    INSERT INTO server_v2 (id, domain, path, uuid_digest)
        SELECT min(id), domain, path, uuid_digest FROM server GROUP BY domain, path, uuid_digest;
    CREATE TABLE outcome_v2 (
        scan_id INTEGER NOT NULL REFERENCES scan (id) ON DELETE CASCADE,
        ip INTEGER NOT NULL,
        port INTEGER NOT NULL,
        failure INTEGER NOT NULL,
        delay_ms INTEGER,
        speed_bps INTEGER,
        PRIMARY KEY (scan_id, ip, port)
    ) WITHOUT ROWID;
    INSERT INTO outcome_v2 (scan_id, ip, port, failure, delay_ms, speed_bps)
        SELECT o.scan_id, o.ip, sv.port, o.failure, o.delay_ms, o.speed_bps
        FROM outcome o JOIN scan s ON s.id = o.scan_id JOIN server sv ON sv.id = s.server_id;
    UPDATE scan SET server_id = (SELECT n.id FROM server o JOIN server_v2 n USING (domain, path, uuid_digest)
                                 WHERE o.id = scan.server_id);
    ALTER TABLE scan ADD COLUMN network TEXT;
    DROP TABLE outcome;
    DROP TABLE server;
    ALTER TABLE server_v2 RENAME TO server;
    ALTER TABLE outcome_v2 RENAME TO outcome;
    CREATE INDEX clean_by_ip ON outcome (ip) WHERE failure = 0;
    CREATE TABLE failure_tally (
        scan_id INTEGER NOT NULL REFERENCES scan (id) ON DELETE CASCADE,
        subnet INTEGER NOT NULL,
        port INTEGER NOT NULL,
        failure INTEGER NOT NULL,
        count INTEGER NOT NULL,
        PRIMARY KEY (scan_id, subnet, port, failure)
    ) WITHOUT ROWID;
    CREATE INDEX scan_by_kind ON scan (server_id, kind, started_ms);
    )",
};

constexpr int kSaltBytes = 32;

bool addSalt(SqliteDb &db)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    Statement insert(db, "INSERT INTO meta (key, value) VALUES ('uuid_salt', ?1)");
    return insert.bind(1, salt).run();
}

bool newerFormat(qint64 seen, QString *error)
{
    if (seen <= kSchemaVersion)
        return false;
    *error = QStringLiteral("written by a newer version of the program (format %1, this one reads %2)")
                 .arg(seen)
                 .arg(kSchemaVersion);
    return true;
}

// PRAGMAs take no parameters; the numbers are this program's own constants.
bool setPragma(SqliteDb &db, const char *name, qint64 value)
{
    const QByteArray sql = QByteArray("PRAGMA ") + name + " = " + QByteArray::number(value);
    return db.exec(sql.constData());
}

bool upgrade(SqliteDb &db)
{
    // Off while tables are rebuilt: dropping a parent table would otherwise
    // delete its children. It cannot change inside a transaction.
    if (!db.exec("PRAGMA foreign_keys = OFF"))
        return false;
    Transaction transaction(db);
    if (!transaction.begun())
        return false;
    // Another program may have upgraded the file since the look before.
    const auto version = db.queryNumber("PRAGMA user_version");
    if (!version)
        return false;
    if (*version >= kSchemaVersion)
        return true; // the check of the caller tells a newer format
    for (qint64 step = *version; step < kSchemaVersion; ++step)
        if (!db.exec(kUpgrades[size_t(step)]))
            return false;
    if (*version == 0 && !addSalt(db))
        return false;
    Statement dangling(db, "PRAGMA foreign_key_check");
    if (dangling.nextRow() || !dangling.ok()) {
        if (dangling.ok())
            db.noteError(SQLITE_CONSTRAINT_FOREIGNKEY);
        return false;
    }
    return setPragma(db, "application_id", kHistoryApplicationId) && setPragma(db, "user_version", kSchemaVersion)
           && transaction.commit();
}

} // namespace

bool prepareSchema(SqliteDb &db, FileOwner owner, QString *error)
{
    // A new file is stamped first, in its very first write, so that it is
    // known as ours from then on, whatever else happens to be in its WAL.
    if (owner == FileOwner::none && !setPragma(db, "application_id", kHistoryApplicationId))
        return false;
    // Nothing is changed in a file from a newer program, its journal mode included.
    const auto seen = db.queryNumber("PRAGMA user_version");
    if (!seen || newerFormat(*seen, error))
        return false;
    // WAL lets the window and the command line write at once (readers never
    // block the writer); NORMAL sync is safe with WAL and spares an fsync per
    // scan. The journal mode is kept in the file; the rest is per connection.
    if (!db.exec("PRAGMA journal_mode = WAL") || !db.exec("PRAGMA synchronous = NORMAL"))
        return false;
    if (*seen < kSchemaVersion || owner == FileOwner::unstamped) {
        if (!upgrade(db))
            return false;
        const auto now = db.queryNumber("PRAGMA user_version");
        if (!now || newerFormat(*now, error))
            return false;
    }
    return db.exec("PRAGMA foreign_keys = ON");
}

} // namespace mosswick::history
