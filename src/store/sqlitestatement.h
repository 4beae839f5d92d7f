#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement. Values are always bound, never pasted into the SQL
// text. Every call is checked; a failure throws SqliteError.
class SqliteStatement
{
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3 *db, QByteArrayView sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    // Parameters count from 1, as in SQLite. Texts are bound as raw bytes:
    // addresses from web pages are kept exactly as they came.
    SqliteStatement &bind(int index, QByteArrayView bytes);
    SqliteStatement &bind(int index, const QByteArray &bytes) { return bind(index, QByteArrayView(bytes)); }
    SqliteStatement &bind(int index, const QString &text);
    SqliteStatement &bind(int index, qint64 value);
    SqliteStatement &bind(int index, int value) { return bind(index, qint64(value)); }
    // Bytes that are no text (a digest); an empty view binds NULL.
    SqliteStatement &bindBlob(int index, QByteArrayView bytes);

    // Advances to the next row: true when a row is there, false when done.
    bool step();
    // Runs a statement that returns no rows, then makes it ready again.
    void run();
    // Makes the statement ready for new values; ends its read at once, so
    // no statement keeps a read open between two operations.
    void reset();

    QByteArray columnBytes(int column) const;
    QString columnText(int column) const;
    qint64 columnInt64(int column) const;
    int columnInt(int column) const;

private:
    [[noreturn]] void fail(int rc, const char *what) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// Resets a statement when the scope that used it ends, also on an exception.
class StatementReset
{
public:
    explicit StatementReset(SqliteStatement &statement)
        : m_statement(statement)
    { }
    ~StatementReset() { m_statement.reset(); }
    StatementReset(const StatementReset &) = delete;
    StatementReset &operator=(const StatementReset &) = delete;

private:
    SqliteStatement &m_statement;
};
