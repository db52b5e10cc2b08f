/*
 * Wraps one SQLite connection with prepared statements, transactions and error text. Every failure
 * goes through SqliteDb::noteError, so lastError() describes the latest failure, whichever object
 * met it. Statement and Transaction hold a reference to their SqliteDb, so the SqliteDb must
 * outlive both.
 */
#include "history/sqlite_db.h"

#include <QUrl>

#include <sqlite3.h>

namespace mosswick::history {

SqliteDb::~SqliteDb()
{
    close();
}

bool SqliteDb::open(const QString &path, std::chrono::milliseconds busyTimeout, Mode mode)
{
    close();
    // With NOMUTEX the connection does no locking of its own, so only one thread at a time may use
    // it. NOFOLLOW refuses a symbolic link at the path.
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    QByteArray name = path.toUtf8();
    switch (mode) {
    case Mode::readWrite: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case Mode::readOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Mode::readImmutable:
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        // Immutable mode needs a URI, so the path is percent-encoded with '/' kept: for example,
        // /tmp/a b.db becomes file:/tmp/a%20b.db?immutable=1.
        name = "file:" + QUrl::toPercentEncoding(path, "/") + "?immutable=1";
        break;
    }
    const int code = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
    if (code != SQLITE_OK) {
        // The message is read before close(), because a failed open can still leave a handle that
        // carries it; close() then frees that handle.
        noteError(code);
        close();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, int(busyTimeout.count()));
    return true;
}

void SqliteDb::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool SqliteDb::exec(const char *sql)
{
    const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        noteError(code);
        return false;
    }
    return true;
}

std::optional<qint64> SqliteDb::queryNumber(const char *sql)
{
    Statement query(*this, sql);
    if (!query.nextRow())
        return std::nullopt;
    return query.number(0);
}

void SqliteDb::noteError(int code)
{
    // The connection's message is the more precise one when it has one.
    const char *message = m_db ? sqlite3_errmsg(m_db) : nullptr;
    // When the connection's own last code is a different one, its message would describe another
    // failure, so the generic text for `code` is used.
    const bool generic = !message || sqlite3_errcode(m_db) != code;
    m_error = QString::fromUtf8(generic ? sqlite3_errstr(code) : message);
}

Statement::Statement(SqliteDb &db, const char *sql)
    : m_db(db)
{
    // After a failed prepare, the binds do nothing and nextRow() reports false.
    const int code = sqlite3_prepare_v2(db.handle(), sql, -1, &m_stmt, nullptr);
    if (code != SQLITE_OK) {
        m_db.noteError(code);
        m_stmt = nullptr;
        m_ok = false;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement &Statement::bind(int index, qint64 value)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Statement &Statement::bind(int index, const QString &value)
{
    if (m_stmt) {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because `utf8` dies at the end of this
        // block.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

Statement &Statement::bind(int index, const QByteArray &value)
{
    if (m_stmt)
        sqlite3_bind_blob(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement &Statement::bindNull(int index)
{
    if (m_stmt)
        sqlite3_bind_null(m_stmt, index);
    return *this;
}

bool Statement::nextRow()
{
    if (!m_stmt || !m_ok)
        return false;
    const int code = sqlite3_step(m_stmt);
    if (code == SQLITE_ROW)
        return true;
    // SQLITE_DONE ends the rows without error. Any other code is recorded and keeps ok() false
    // until reset().
    if (code != SQLITE_DONE) {
        m_db.noteError(code);
        m_ok = false;
    }
    return false;
}

bool Statement::run()
{
    while (nextRow()) {
    }
    return m_ok;
}

std::optional<qint64> Statement::returnedNumber()
{
    if (!nextRow())
        return std::nullopt;
    const qint64 value = number(0);
    if (!run())
        return std::nullopt;
    return value;
}

void Statement::reset()
{
    if (!m_stmt)
        return;
    // Also drops the bindings, so any parameter that is not bound again reads as NULL.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_ok = true;
}

qint64 Statement::number(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString Statement::text(int column) const
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, column));
}

QByteArray Statement::blob(int column) const
{
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return QByteArray(bytes, sqlite3_column_bytes(m_stmt, column));
}

Transaction::Transaction(SqliteDb &db)
    : m_db(db)
{
    // IMMEDIATE takes the write lock up front: a reader that later wants to
    // write could otherwise fail at once instead of waiting out the busy timeout.
    m_begun = m_db.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // Rolls back only a transaction that began and did not commit. A failed COMMIT leaves m_done
    // false, so that transaction is rolled back here too.
    if (m_begun && !m_done)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Transaction::commit()
{
    m_done = m_db.exec("COMMIT");
    return m_done;
}

} // namespace mosswick::history
