#pragma once

#include "store/sqlitestatement.h"

#include <QByteArrayView>
#include <QString>

#include <atomic>

struct sqlite3;

// One open SQLite database file. Closing happens in the destructor; the
// statements made from it must be destroyed first.
class SqliteConnection
{
public:
    // ReadOnly: a reader beside another connection's writes, which it never
    // makes (a store looked at while another search runs).
    enum class Mode
    {
        OpenExisting,
        Create,
        ReadOnly
    };

    SqliteConnection() = default;
    // Throws SqliteError naming the path when the file cannot be opened.
    SqliteConnection(const QString &path, Mode mode);
    ~SqliteConnection();
    SqliteConnection(SqliteConnection &&other) noexcept;
    SqliteConnection &operator=(SqliteConnection &&other) noexcept;
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    const QString &path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

    // Runs SQL text of our own (schema, pragmas); never text from outside.
    void exec(const char *sql);
    SqliteStatement prepare(QByteArrayView sql);
    // The single value of a one-row query of our own, as a number.
    qint64 queryNumber(const char *sql);
    qint64 lastInsertRowId() const;
    // Rows changed by the last statement that ran.
    qint64 changes() const;
    bool inTransaction() const;
    // Goes up with every rolled-back savepoint: whatever was derived from
    // the data since then may be wrong.
    // Read from any thread: a store writing on a thread of its own counts them there.
    int rollbacks() const { return m_rollbacks.load(std::memory_order_relaxed); }

    void close();
    // Finalises its own statements (they are made again on use); true when
    // no statement made from it is left, so that another thread may close
    // it: with one left, the close would happen where that one ends.
    bool readyToCloseElsewhere();
    // Closes without copying the log into the file first (and so without
    // its syncs): for a file deleted right after, whose log goes with it.
    void closeDiscardingLog();

    // While it lives, the writes applied belong to a group that any failure
    // rolls back whole (the store writer's): their operations take no
    // savepoints of their own, since the group's rollback already takes
    // back one left half done, and two statements per operation were a
    // large part of a small write's cost.
    class WholeGroup
    {
    public:
        explicit WholeGroup(SqliteConnection &connection)
            : m_connection(connection)
        {
            ++m_connection.m_wholeGroups;
        }
        ~WholeGroup() { --m_connection.m_wholeGroups; }
        WholeGroup(const WholeGroup &) = delete;
        WholeGroup &operator=(const WholeGroup &) = delete;

    private:
        SqliteConnection &m_connection;
    };

private:
    friend class SqliteSavepoint;
    enum SavepointStep
    {
        Begin,
        Release,
        Rollback,
        StepCount
    };
    // Savepoints are taken often (every take of a waiting record): their
    // statements are prepared once.
    void savepoint(SavepointStep step);

    sqlite3 *m_db = nullptr;
    QString m_path;
    std::atomic<int> m_rollbacks = 0;
    SqliteStatement m_savepoint[StepCount];
    int m_wholeGroups = 0;
};

// A savepoint: the changes made while it lives are kept together, or not at
// all. Savepoints nest, so an operation can use one inside a caller's batch.
class SqliteSavepoint
{
public:
    explicit SqliteSavepoint(SqliteConnection &connection);
    // Rolls back unless commit() ran.
    ~SqliteSavepoint();
    SqliteSavepoint(const SqliteSavepoint &) = delete;
    SqliteSavepoint &operator=(const SqliteSavepoint &) = delete;

    void commit();

private:
    SqliteConnection &m_connection;
    bool m_done = false;
    bool m_withinWholeGroup = false; // no savepoint taken: see WholeGroup
    bool m_beganTransaction = false; // the outermost: its end is the commit
};
