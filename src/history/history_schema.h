#pragma once

// The history file's tables, created in a new file and upgraded in place in an
// older one; the version lives in PRAGMA user_version.

#include "history/sqlite_db.h"

namespace mosswick::history {

constexpr int kSchemaVersion = 1;

// Turns on WAL and foreign keys for this connection, then creates or upgrades
// the tables in one transaction. False (db.lastError() or *error says why) for
// a file that is not a history, is broken, or comes from a newer program.
bool prepareSchema(SqliteDb &db, QString *error);

} // namespace mosswick::history
