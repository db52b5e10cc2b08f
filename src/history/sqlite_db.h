#pragma once

// A thin RAII layer over the SQLite C API: one connection, prepared statements
// with bound parameters (no SQL is ever built from values), and the error text
// of the last failure.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace mosswick::history {

class SqliteDb
{
public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb &) = delete;
    SqliteDb &operator=(const SqliteDb &) = delete;

    enum class Mode {
        readWrite,     // created when missing
        readOnly,      // through its WAL, when it has one
        readImmutable, // the file as it is on disk; nothing beside it is read or made
    };
    // Never through a symbolic link at `path`.
    bool open(const QString &path, std::chrono::milliseconds busyTimeout, Mode mode = Mode::readWrite);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }

    // Statements without parameters or rows (pragmas, schema, BEGIN/COMMIT).
    bool exec(const char *sql);
    // The first column of the first row of a parameterless query.
    std::optional<qint64> queryNumber(const char *sql);

    // "database is locked", "file is not a database", ... for the last failure.
    QString lastError() const { return m_error; }
    void noteError(int code);

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};

class Statement
{
public:
    Statement(SqliteDb &db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool prepared() const { return m_stmt != nullptr; }

    // Parameters count from 1, as in SQLite.
    Statement &bind(int index, qint64 value);
    Statement &bind(int index, const QString &value);
    Statement &bind(int index, const QByteArray &value);
    Statement &bindNull(int index);

    // True while a row is ready; false at the end or on an error (ok() tells).
    bool nextRow();
    // Runs a statement that returns no rows; false on an error.
    bool run();
    // Runs an INSERT ... RETURNING of one number to its end (a statement left
    // mid-way would keep its transaction from committing).
    std::optional<qint64> returnedNumber();
    bool ok() const { return m_ok; }
    // Ready to run again with new parameters.
    void reset();

    qint64 number(int column) const;
    bool isNull(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;

private:
    SqliteDb &m_db;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_ok = true;
};

// Commits on commit(); rolls back when left without one (error paths).
class Transaction
{
public:
    explicit Transaction(SqliteDb &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool begun() const { return m_begun; }
    bool commit();

private:
    SqliteDb &m_db;
    bool m_begun = false;
    bool m_done = false;
};

} // namespace mosswick::history
