#pragma once

#include "store/commitfollowers.h"
#include "store/sqliteconnection.h"
#include "store/storestatements.h"
#include "store/storewriter.h"
#include "store/walcheckpointer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

// The open store file with what every part of the store shares: its
// statements, prepared on first use, how its writes are committed, and the
// record counts of its tables.
//
// With a group delay of 0 every operation is its own transaction, and what
// waits for a commit runs at once. Above 0 (a running search's store) the
// writes the crawl makes for every request are queued for a StoreWriter
// thread, which commits them in groups of that many milliseconds; every
// other operation takes the connection first (Hold), so it sees every write
// queued before it. A killed process loses at most the open group and the
// queue, never the file's consistency; what must follow a commit (a picture
// file's last rename) waits in afterCommit until the writes before it are
// kept.
class StoreSession
{
public:
    StoreSession();
    ~StoreSession();

    // Takes the file a store was created or opened in.
    void open(SqliteConnection connection);
    // Commits what is not committed yet (a failure is reported), drops the
    // statements and closes the file.
    void close();
    // As close, but the copy of the log into the file and its syncs are
    // left to a thread (storecloser.h).
    void closeInBackground();
    // As close, but the log is not copied into the file: it is about to be
    // deleted with it.
    void closeDiscardingLog();
    bool isOpen() const { return m_connection.isOpen(); }
    QString path() const { return m_connection.path(); }

    // 0: every operation commits by itself. Above 0: writes are grouped
    // and committed that many milliseconds after the group's first, on the
    // writer thread.
    void setGroupDelay(int milliseconds);
    int groupDelay() const { return m_delayMs; }
    // A group the writer or closing could not commit: its writes are gone.
    // Also what failed at a hold's end, after its commit (a step waiting
    // for it), where nothing can be thrown.
    void onGroupFailed(std::function<void(const QString &reason)> failed) { m_groupFailed = std::move(failed); }
    // A run of the search begins: the writer's failures so far belong to
    // the runs before it. Their reports may still be on their way (the
    // event loop was busy ending the last run); arriving now they are
    // logged, not said through onGroupFailed, since the run began from what
    // the file held after them and must not end for them.
    void markRunStart();

    // The connection is the caller's while a Hold lives: the writes queued
    // before it are applied first. Nothing without a writer; holds nest.
    class [[nodiscard]] Hold
    {
    public:
        explicit Hold(StoreSession &session);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        StoreSession &m_session;
    };
    Hold hold() { return Hold(*this); }

    // A write of the crawl: queued for the writer when there is one and no
    // hold is open, else run now (in a hold of its own). The record counts
    // count at once the rows it is expected to change; when it ran, they
    // are corrected in one step by what it did change, so that a count read
    // meanwhile never passes through a wrong value.
    struct ExpectedChange
    {
        StoreTable table;
        qint64 rows;
    };
    void write(StoreWriter::Write write, std::initializer_list<ExpectedChange> expected = {});
    // The key of the next record of a waiting or picture table when writes
    // are queued (their callers learn it before the write runs); 0 without
    // a writer (SQLite chooses it).
    qint64 nextId(StoreTable table);

    // Runs action once the operations made so far are committed: at once
    // when they are. announce: after every action of that commit.
    void afterCommit(std::function<void()> action, bool announce);
    // The number of the last write queued, and the last one known to be
    // committed (every write when there is no writer).
    std::uint64_t lastWriteNumber() const { return m_lastNumber; }
    std::uint64_t committedWriteNumber() const { return m_writer ? m_committedSeen : m_lastNumber; }
    // A step that needs nothing but the disk: the writer runs it after the
    // commit that keeps the last write queued so far, before reporting it.
    void afterCommitOnAnyThread(std::function<void()> step);
    // Commits now; a failure rolls the group back, drops what waited for it
    // and throws.
    void commit();

    // The file for an operation: throws when none is open.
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
    // transaction forgets them all. A queued write counts at once what it
    // is expected to change (expect), and corrects it when it ran.
    qint64 count(StoreTable table);
    // After a statement that changed the table, by its changed rows.
    void added(StoreTable table);
    void removed(StoreTable table);
    void setCount(StoreTable table, qint64 count);
    void forgetCounts();
    // What a part keeping a table in memory compares to learn that it may
    // no longer be the file's: counts forgotten (a store opened or closed,
    // a failure heard of), a rolled-back savepoint, a group the writer lost
    // (before the event loop has heard of it).
    std::uint64_t forgottenTimes() const { return m_forgottenTimes; }
    int rollbacks() const { return m_connection.rollbacks(); }
    std::uint64_t lostGroups() const { return m_writer ? m_writer->failures() : 0; }

private:
    // Everything close does but closing the file itself.
    void release();
    void startWriter();
    void stopWriter();
    void take();
    void give();
    // A failure nobody can be thrown to (a hold's end): said through
    // onGroupFailed, or logged when nobody listens.
    void reportFailure(const QString &reason) noexcept;
    // What the writer reported, on the event loop's thread.
    void heard(std::uint64_t generation, const StoreWriter::Report &report);
    void committedThrough(std::uint64_t number);
    void changeCount(StoreTable table, qint64 rows);
    // Deals with the writer's failures not dealt with yet: nothing queued
    // before now can be kept, and nothing that waited for it may run. Also
    // before the failure's report arrives, so that no later commit seems to
    // keep what was lost.
    void catchUpOnFailures();

    SqliteConnection m_connection;
    std::vector<std::unique_ptr<SqliteStatement>> m_statements;
    std::array<std::atomic<qint64>, 6> m_counts{}; // -1: not known
    int m_countsRollbacks = 0;
    std::uint64_t m_forgottenTimes = 0;
    std::unique_ptr<WalCheckpointer> m_checkpointer;

    int m_delayMs = 0;
    std::function<void(const QString &)> m_groupFailed;
    QObject m_eventLoop; // where the writer's reports are delivered
    std::unique_ptr<StoreWriter> m_writer;
    std::uint64_t m_generation = 0; // a report of an earlier file is stale
    std::uint64_t m_runGeneration = 0; // the writer a run began with
    std::uint64_t m_failuresBeforeRun = 0; // that writer's failures then
    int m_holds = 0;
    std::uint64_t m_lastNumber = 0;
    std::uint64_t m_committedSeen = 0;
    std::uint64_t m_failuresDealtWith = 0;
    std::thread::id m_eventLoopThread;
    CommitFollowers m_followers;
    std::array<qint64, 6> m_nextIds{};
};
