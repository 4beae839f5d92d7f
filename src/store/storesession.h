#pragma once

#include "store/groupcommit.h"
#include "store/sqliteconnection.h"
#include "store/storestatements.h"
#include "store/walcheckpointer.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <vector>

// The open store file with what every part of the store shares: its
// statements, prepared on first use, the commit group each operation
// joins, and the record counts of its tables.
class StoreSession
{
public:
    StoreSession();

    // Takes the file a store was created or opened in.
    void open(SqliteConnection connection);
    // Commits the open group (a failure is signalled by the group), drops
    // the statements and closes the file.
    void close();
    bool isOpen() const { return m_connection.isOpen(); }
    QString path() const { return m_connection.path(); }
    GroupCommit &group() { return m_group; }

    // The file for an operation: throws when none is open, and the
    // operation joins the open group.
    SqliteConnection &connection();
    SqliteStatement &statement(Sql sql);
    // Rows changed by the last statement; the key it inserted.
    qint64 changes() const { return m_connection.changes(); }
    qint64 lastInsertRowId() const { return m_connection.lastInsertRowId(); }
    // Whether a one-parameter query finds a row: false on any failure and
    // when no store is open (the lookups that keep one address one fetch).
    bool finds(Sql sql, const QByteArray &value);

    // Record counts, kept as the tables change, so that asking for a count
    // costs nothing however large the table (the crawl asks after every
    // request). Unknown counts are counted when asked; a rolled-back
    // transaction forgets them all.
    qint64 count(StoreTable table);
    // After a statement that changed the table, by its changed rows.
    void added(StoreTable table);
    void removed(StoreTable table);
    void setCount(StoreTable table, qint64 count);
    void forgetCounts() { m_counts.fill(-1); }

private:
    SqliteConnection m_connection;
    GroupCommit m_group;
    std::vector<std::unique_ptr<SqliteStatement>> m_statements;
    std::array<qint64, 6> m_counts{}; // -1: not known
    int m_countsRollbacks = 0;
    std::unique_ptr<WalCheckpointer> m_checkpointer;
};
