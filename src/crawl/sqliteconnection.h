#pragma once

#include "crawl/sqlitestatement.h"

#include <QByteArrayView>
#include <QString>

struct sqlite3;

// One open SQLite database file. Closing happens in the destructor; the
// statements made from it must be destroyed first.
class SqliteConnection
{
public:
    enum class Mode { OpenExisting, Create };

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
    bool inTransaction() const;

    void close();

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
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
};
