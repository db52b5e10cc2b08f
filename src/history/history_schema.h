#pragma once

// The history file's tables, created in a new file and upgraded in place in an
// older one; the version lives in PRAGMA user_version.

#include "history/history_file_identity.h"
#include "history/sqlite_db.h"

namespace mosswick::history {

constexpr int kSchemaVersion = 2;

// Creates or upgrades the tables in one transaction (stamping the file as
// ours), after turning on WAL, and foreign keys for this connection. `owner`
// is what identifyHistoryFile said before the file was opened: never foreign.
// False (db.lastError() or *error says why) for a broken file or one from a
// newer program, which is then left as it was.
bool prepareSchema(SqliteDb &db, FileOwner owner, QString *error);

} // namespace mosswick::history
