/*
 * Wraps one SQLite prepared statement: it is prepared once, filled by the bind calls, run by step
 * or run, and readied again by reset or a StatementReset. Every failing call throws SqliteError
 * with the store's file, the statement text and SQLite's message.
 */
#include "store/sqlitestatement.h"

#include "store/sqliteerror.h"

#include <sqlite3.h>

#include <string>
#include <utility>

SqliteStatement::SqliteStatement(sqlite3 *db, QByteArrayView sql)
    : m_db(db)
{
    const int rc = sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        const char *file = sqlite3_db_filename(db, "main");
        const std::string message = std::string(file && *file ? std::string(file) + ": " : std::string())
            + "Cannot prepare \"" + std::string(sql.data(), sql.size()) + "\": " + sqlite3_errmsg(db);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        // Extended codes are on for the connection; masking keeps the primary one, so
        // SQLITE_IOERR_WRITE (778) becomes SQLITE_IOERR (10).
        throw SqliteError(rc & 0xff, message);
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_stmt(std::exchange(other.m_stmt, nullptr))
{ }

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        // The statement held before is finalised first, or it would be lost once replaced.
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

void SqliteStatement::fail(int rc, const char *what) const
{
    // The file comes first: a full disk or a damaged store is told to a
    // person, who needs to know which file it is.
    const char *file = m_db ? sqlite3_db_filename(m_db, "main") : nullptr;
    // A result reads like: store.db: Cannot run "DELETE FROM ...": database or disk is full.
    std::string message = file && *file ? std::string(file) + ": " + what : std::string(what);
    if (m_stmt) {
        const char *sql = sqlite3_sql(m_stmt);
        message += std::string(" \"") + (sql ? sql : "") + "\"";
    }
    message += std::string(": ") + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
    throw SqliteError(rc & 0xff, message);
}

SqliteStatement &SqliteStatement::bindBlob(int index, QByteArrayView bytes)
{
    // Unlike bind, an empty view binds NULL here, not a zero-length value.
    const int rc = bytes.isEmpty()
        ? sqlite3_bind_null(m_stmt, index)
        : sqlite3_bind_blob64(m_stmt, index, bytes.data(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        fail(rc, "Cannot bind bytes to");
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, QByteArrayView bytes)
{
    // An empty view may have no data pointer; SQLite would then bind NULL.
    static const char empty = 0;
    const char *data = bytes.data() ? bytes.data() : &empty;
    const int rc =
        sqlite3_bind_text64(m_stmt, index, data, sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        fail(rc, "Cannot bind a text to");
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const QString &text)
{
    // The UTF-8 copy lives until this call returns, and SQLITE_TRANSIENT makes SQLite copy the
    // bytes before then.
    return bind(index, QByteArrayView(text.toUtf8()));
}

SqliteStatement &SqliteStatement::bind(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        fail(rc, "Cannot bind a number to");
    return *this;
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset before throwing, so the failed statement does not stay mid-run holding its read; the
    // reset's code repeats the error reported next.
    sqlite3_reset(m_stmt);
    fail(rc, "Cannot run");
}

void SqliteStatement::run()
{
    // The guard resets and clears the bindings even when a step throws; any rows returned are
    // stepped through and dropped.
    StatementReset guard(*this);
    while (step()) { }
}

void SqliteStatement::reset()
{
    if (!m_stmt)
        return;
    // The result code repeats the last step's error, already reported there.
    sqlite3_reset(m_stmt);
    // Bindings are cleared too, so a value bound for one use never carries into the next.
    sqlite3_clear_bindings(m_stmt);
}

QByteArray SqliteStatement::columnBytes(int column) const
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    // A NULL column gives an empty array; the size is read after the blob, the order SQLite needs
    // for the size to match the bytes returned.
    return data ? QByteArray(data, size) : QByteArray();
}

QString SqliteStatement::columnText(int column) const
{
    return QString::fromUtf8(columnBytes(column));
}

qint64 SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

int SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int(m_stmt, column);
}
