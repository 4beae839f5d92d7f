#include "store/sqliteconnection.h"
#include "store/storelog.h"

#include "store/sqliteerror.h"

#include <QFile>

#include <sqlite3.h>

#include <string>
#include <utility>

namespace {
std::string pathText(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}
} // namespace

SqliteConnection::SqliteConnection(const QString &path, Mode mode)
    : m_path(path)
{
    int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::Create)
        flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message =
            "Cannot open " + pathText(path) + ": " + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw SqliteError(rc & 0xff, message);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Another process holding the file briefly (a backup, a second window)
    // should delay us, not fail the operation.
    sqlite3_busy_timeout(m_db, 5000);
}

SqliteConnection::~SqliteConnection()
{
    close();
}

SqliteConnection::SqliteConnection(SqliteConnection &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_path(std::move(other.m_path))
    , m_rollbacks(other.m_rollbacks.load())
{
    for (int i = 0; i < StepCount; ++i)
        m_savepoint[i] = std::move(other.m_savepoint[i]);
}

SqliteConnection &SqliteConnection::operator=(SqliteConnection &&other) noexcept
{
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_path = std::move(other.m_path);
        m_rollbacks = other.m_rollbacks.load();
        for (int i = 0; i < StepCount; ++i)
            m_savepoint[i] = std::move(other.m_savepoint[i]);
    }
    return *this;
}

void SqliteConnection::close()
{
    for (SqliteStatement &statement : m_savepoint)
        statement = SqliteStatement();
    if (m_db) {
        // close_v2 defers the close until the last statement is finalised,
        // so a forgotten statement cannot leak the handle.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool SqliteConnection::readyToCloseElsewhere()
{
    for (SqliteStatement &statement : m_savepoint)
        statement = SqliteStatement();
    return m_db && !sqlite3_next_stmt(m_db, nullptr);
}

void SqliteConnection::closeDiscardingLog()
{
    if (m_db)
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    close();
}

void SqliteConnection::exec(const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = pathText(m_path) + ": " + (error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw SqliteError(rc & 0xff, message);
    }
}

SqliteStatement SqliteConnection::prepare(QByteArrayView sql)
{
    return SqliteStatement(m_db, sql);
}

qint64 SqliteConnection::queryNumber(const char *sql)
{
    SqliteStatement statement(m_db, sql);
    return statement.step() ? statement.columnInt64(0) : 0;
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

qint64 SqliteConnection::changes() const
{
    return sqlite3_changes64(m_db);
}

bool SqliteConnection::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

void SqliteConnection::savepoint(SavepointStep step)
{
    static const char *const texts[StepCount] = {"SAVEPOINT lumora", "RELEASE lumora", "ROLLBACK TO lumora"};
    SqliteStatement &statement = m_savepoint[step];
    if (!statement.isValid())
        statement = prepare(texts[step]);
    statement.run();
}

SqliteSavepoint::SqliteSavepoint(SqliteConnection &connection)
    : m_connection(connection)
    , m_withinWholeGroup(connection.m_wholeGroups > 0 && connection.inTransaction())
    , m_beganTransaction(!m_withinWholeGroup && !connection.inTransaction())
{
    if (!m_withinWholeGroup)
        m_connection.savepoint(SqliteConnection::Begin);
}

SqliteSavepoint::~SqliteSavepoint()
{
    if (m_done)
        return;
    ++m_connection.m_rollbacks;
    if (m_withinWholeGroup)
        return; // the failure that left it half done rolls the group back
    try {
        m_connection.savepoint(SqliteConnection::Rollback);
        m_connection.savepoint(SqliteConnection::Release);
    } catch (const SqliteError &error) {
        qCWarning(lcStore) << "rolling back an open transaction at close:" << error.what();
    }
    // A commit the disk refused can leave the transaction open, with SQLite
    // refusing every commit until the whole transaction is rolled back. Left
    // open, every later write of the connection went into it and none ever
    // reached the file: a search continued once there was room again saved
    // nothing. The transaction this savepoint began is ended here whatever
    // state it is in.
    if (m_beganTransaction && m_connection.inTransaction()) {
        try {
            m_connection.exec("ROLLBACK");
        } catch (const SqliteError &error) {
            qCWarning(lcStore) << "ending a transaction left open by a failed commit:" << error.what();
        }
    }
}

void SqliteSavepoint::commit()
{
    if (!m_withinWholeGroup)
        m_connection.savepoint(SqliteConnection::Release);
    m_done = true;
}
