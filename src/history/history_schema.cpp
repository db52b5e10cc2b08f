#include "history/history_schema.h"

#include <QRandomGenerator>

#include <array>

namespace mosswick::history {

namespace {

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
};

constexpr int kSaltBytes = 32;

bool addSalt(SqliteDb &db)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    Statement insert(db, "INSERT INTO meta (key, value) VALUES ('uuid_salt', ?1)");
    return insert.bind(1, salt).run();
}

} // namespace

bool prepareSchema(SqliteDb &db, QString *error)
{
    // WAL lets the window and the command line write at once (readers never
    // block the writer); NORMAL sync is safe with WAL and spares an fsync per
    // scan. The journal mode is kept in the file; the rest is per connection.
    if (!db.exec("PRAGMA journal_mode = WAL") || !db.exec("PRAGMA synchronous = NORMAL")
        || !db.exec("PRAGMA foreign_keys = ON"))
        return false;
    const auto seen = db.queryNumber("PRAGMA user_version");
    if (!seen)
        return false;
    if (*seen == kSchemaVersion)
        return true;
    if (*seen > kSchemaVersion) {
        *error = QStringLiteral("written by a newer version of the program (format %1, this one reads %2)")
                     .arg(*seen)
                     .arg(kSchemaVersion);
        return false;
    }

    Transaction upgrade(db);
    if (!upgrade.begun())
        return false;
    // Another program may have upgraded the file since the look above.
    const auto version = db.queryNumber("PRAGMA user_version");
    if (!version)
        return false;
    for (qint64 step = *version; step < kSchemaVersion; ++step)
        if (!db.exec(kUpgrades[size_t(step)]))
            return false;
    if (*version == 0 && !addSalt(db))
        return false;
    // PRAGMA takes no parameters; the number is this program's own constant.
    const QByteArray setVersion = "PRAGMA user_version = " + QByteArray::number(kSchemaVersion);
    return db.exec(setVersion.constData()) && upgrade.commit();
}

} // namespace mosswick::history
