#include "store/storesession.h"

#include <stdexcept>

#include "store/sqliteerror.h"
#include "store/storecloser.h"
#include "store/storelog.h"

#include <QMetaObject>

#include <algorithm>

StoreSession::StoreSession()
    : m_statements(SqlCount)
{
    forgetCounts();
}

StoreSession::~StoreSession()
{
    // Nothing may leave a destructor: stopWriter reports a failed commit
    // itself, and whatever else stopping raises (the session dropped on a
    // thread that does not own it) is said here instead of ending the program.
    try {
        stopWriter();
    } catch (const std::exception &error) {
        qCritical("The search store was closed without its last writes: %s", error.what());
    }
}

namespace {
// Pages of log (2 KB each) between two checkpoints of the thread: a few a
// search of 10,000 pictures, each copying what that stretch changed.
constexpr int kCheckpointFrames = 8192;
} // namespace

void StoreSession::open(SqliteConnection connection)
{
    // A file left open is closed after its thread, as close() does.
    stopWriter();
    WalCheckpointer::unwatch(m_connection.handle());
    m_checkpointer.reset();
    m_connection = std::move(connection);
    m_checkpointer = std::make_unique<WalCheckpointer>(m_connection.path(), kCheckpointFrames);
    m_checkpointer->watch(m_connection.handle());
    if (m_delayMs > 0)
        startWriter();
}

void StoreSession::close()
{
    release();
    // The thread's connection goes first, so that this one is the last and
    // its close copies the rest of the log and removes it, as before.
    m_checkpointer.reset();
    m_connection.close();
}

void StoreSession::closeInBackground()
{
    release();
    closeStoreInBackground(std::move(m_connection), std::move(m_checkpointer));
}

void StoreSession::closeDiscardingLog()
{
    release();
    m_checkpointer.reset();
    m_connection.closeDiscardingLog();
}

void StoreSession::release()
{
    stopWriter();
    forgetCounts();
    for (auto &statement : m_statements)
        statement.reset();
    WalCheckpointer::unwatch(m_connection.handle());
}

void StoreSession::setGroupDelay(int milliseconds)
{
    const int delay = std::max(0, milliseconds);
    if (delay == m_delayMs)
        return;
    stopWriter();
    m_delayMs = delay;
    if (m_delayMs > 0 && m_connection.isOpen())
        startWriter();
}

void StoreSession::startWriter()
{
    ++m_generation;
    ++m_forgottenTimes; // a new writer counts its lost groups from 0
    m_lastNumber = 0;
    m_committedSeen = 0;
    m_failuresDealtWith = 0;
    m_holds = 0;
    m_eventLoopThread = std::this_thread::get_id();
    // Keys the queued writes give their records: SQLite's own choice, the
    // highest key so far and one.
    for (StoreTable table : {StoreTable::WaitingPages, StoreTable::WaitingPictures, StoreTable::Pictures}) {
        const QByteArray sql = QByteArray("SELECT coalesce(max(id), 0) FROM ") + storeTableName(table);
        m_nextIds[size_t(table)] = m_connection.queryNumber(sql.constData()) + 1;
    }
    const std::uint64_t generation = m_generation;
    m_writer =
        std::make_unique<StoreWriter>(m_connection, m_delayMs, [this, generation](const StoreWriter::Report &report) {
            QMetaObject::invokeMethod(
                &m_eventLoop, [this, generation, report] { heard(generation, report); }, Qt::QueuedConnection);
        });
}

void StoreSession::stopWriter()
{
    if (!m_writer)
        return;
    // What is queued is committed first (a failure is reported); what still
    // waits after that was lost and never runs.
    try {
        commit();
    } catch (const SqliteError &error) {
        if (m_groupFailed)
            m_groupFailed(QString::fromUtf8(error.what()));
    }
    m_writer.reset();
    m_followers.drop();
    m_holds = 0;
}

// The writer's own thread owns the connection while it applies a write: a
// hold there has nothing to wait for. Any third thread would share the
// connection with both unseen, so it is refused outright.
void StoreSession::take()
{
    if (!m_writer)
        return;
    if (std::this_thread::get_id() != m_eventLoopThread) {
        if (m_writer->onWriterThread())
            return;
        throw std::logic_error("the search store was used from a thread that neither opened it nor writes it");
    }
    if (m_holds > 0) {
        ++m_holds;
        return;
    }
    m_writer->take();
    ++m_holds;
    catchUpOnFailures();
    m_writer->markApplied(++m_lastNumber);
}

void StoreSession::give()
{
    if (!m_writer || std::this_thread::get_id() != m_eventLoopThread || --m_holds > 0)
        return;
    // Work done without a group open committed by itself.
    const bool committed = !m_writer->groupOpen() && !m_connection.inTransaction();
    std::uint64_t through = 0;
    try {
        if (committed) {
            m_writer->commitTaken();
            through = m_writer->committedThrough();
        }
    } catch (...) {
        // The writer gets the connection back whatever failed, or it would
        // wait for it for ever.
        m_writer->give();
        catchUpOnFailures();
        throw;
    }
    m_writer->give();
    if (committed)
        committedThrough(through);
}

void StoreSession::reportFailure(const QString &reason) noexcept
{
    try {
        if (m_groupFailed) {
            m_groupFailed(reason);
            return;
        }
    } catch (const std::exception &error) {
        qCritical("The search store's failure could not be reported (%s): %s", error.what(), qUtf8Printable(reason));
        return;
    } catch (...) { }
    qCritical("The search store failed: %s", qUtf8Printable(reason));
}

StoreSession::Hold::Hold(StoreSession &session)
    : m_session(session)
{
    m_session.take();
}

StoreSession::Hold::~Hold()
{
    // The end of a hold commits and runs what waited for that commit; a
    // failure there cannot leave a destructor (it would end the program,
    // also while another failure unwinds), so it is reported as a failed
    // group is.
    try {
        m_session.give();
    } catch (const std::exception &error) {
        m_session.reportFailure(QString::fromUtf8(error.what()));
    } catch (...) {
        m_session.reportFailure(QStringLiteral("an unknown error after a commit"));
    }
}

namespace {
using TableRows = std::array<qint64, 6>;
// While a queued write runs, the rows its statements change are gathered
// here instead of counted one statement at a time.
thread_local TableRows *t_changedRows = nullptr;
} // namespace

void StoreSession::write(StoreWriter::Write write, std::initializer_list<ExpectedChange> expected)
{
    TableRows expectedRows{};
    for (const ExpectedChange &change : expected) {
        expectedRows[size_t(change.table)] += change.rows;
        changeCount(change.table, change.rows);
    }
    auto counted = [this, write = std::move(write), expectedRows] {
        TableRows changed{};
        TableRows *const outer = std::exchange(t_changedRows, &changed);
        try {
            write();
        } catch (...) {
            t_changedRows = outer;
            throw;
        }
        t_changedRows = outer;
        for (size_t table = 0; table < changed.size(); ++table) {
            if (changed[table] != expectedRows[table])
                changeCount(StoreTable(table), changed[table] - expectedRows[table]);
        }
    };
    if (m_writer && m_holds == 0) {
        m_writer->enqueue(++m_lastNumber, std::move(counted));
        return;
    }
    Hold held(*this);
    counted();
}

qint64 StoreSession::nextId(StoreTable table)
{
    return m_writer ? m_nextIds[size_t(table)]++ : 0;
}

void StoreSession::afterCommit(std::function<void()> action, bool announce)
{
    if (!m_writer || (m_committedSeen >= m_lastNumber && m_followers.empty())) {
        action();
        return;
    }
    announce ? m_followers.addAnnouncement(std::move(action), m_lastNumber)
             : m_followers.addAction(std::move(action), m_lastNumber);
}

void StoreSession::afterCommitOnAnyThread(std::function<void()> step)
{
    if (!m_writer) {
        step();
        return;
    }
    m_writer->enqueueAfterCommit(m_lastNumber, std::move(step));
}

void StoreSession::commit()
{
    if (!m_writer)
        return; // every operation committed by itself
    std::uint64_t through = 0;
    {
        Hold held(*this);
        try {
            m_writer->commitTaken();
        } catch (const SqliteError &) {
            catchUpOnFailures();
            throw;
        }
        through = m_writer->committedThrough();
    }
    committedThrough(through);
}

void StoreSession::markRunStart()
{
    m_runGeneration = m_generation;
    m_failuresBeforeRun = m_writer ? m_writer->failures() : 0;
}

void StoreSession::heard(std::uint64_t generation, const StoreWriter::Report &report)
{
    if (!m_writer || generation != m_generation)
        return;
    if (report.failure.isEmpty()) {
        committedThrough(report.committedThrough);
        return;
    }
    catchUpOnFailures();
    if (generation == m_runGeneration && report.failures <= m_failuresBeforeRun) {
        qCWarning(lcStore) << "a store failure from before this run, reported late:" << report.failure;
        return;
    }
    if (m_groupFailed)
        m_groupFailed(report.failure);
}

void StoreSession::committedThrough(std::uint64_t number)
{
    if (number <= m_committedSeen)
        return;
    m_committedSeen = number;
    m_followers.runThrough(number);
}

void StoreSession::catchUpOnFailures()
{
    const std::uint64_t failures = m_writer->failures();
    if (failures == m_failuresDealtWith)
        return;
    m_failuresDealtWith = failures;
    m_followers.drop();
    forgetCounts();
    m_writer->resume();
    m_committedSeen = m_lastNumber;
}

SqliteConnection &StoreSession::connection()
{
    if (!m_connection.isOpen())
        throw SqliteError(0, "No search store is open");
    return m_connection;
}

SqliteStatement &StoreSession::statement(Sql sql)
{
    auto &slot = m_statements[sql];
    if (!slot)
        slot = std::make_unique<SqliteStatement>(connection().prepare(sqlText(sql)));
    return *slot;
}

bool StoreSession::finds(Sql sql, const QByteArray &value)
{
    if (!isOpen())
        return false;
    try {
        Hold held(*this);
        SqliteStatement &s = statement(sql);
        StatementReset reset(s);
        return s.bind(1, value).step();
    } catch (const SqliteError &) {
        return false;
    }
}

qint64 StoreSession::count(StoreTable table)
{
    if (!isOpen())
        return 0;
    if (m_countsRollbacks != m_connection.rollbacks()) {
        forgetCounts();
        m_countsRollbacks = m_connection.rollbacks();
    }
    std::atomic<qint64> &count = m_counts[size_t(table)];
    if (count.load() < 0) {
        Hold held(*this);
        SqliteStatement &s = statement(countStatementOf(table));
        StatementReset reset(s);
        count = s.step() ? s.columnInt64(0) : 0;
    }
    return count.load();
}

namespace {
// A count not known stays so: it is counted when asked.
void change(std::atomic<qint64> &count, qint64 by)
{
    qint64 now = count.load();
    while (now >= 0 && !count.compare_exchange_weak(now, now + by)) { }
}
} // namespace

void StoreSession::changeCount(StoreTable table, qint64 rows)
{
    if (t_changedRows)
        (*t_changedRows)[size_t(table)] += rows;
    else
        change(m_counts[size_t(table)], rows);
}

void StoreSession::added(StoreTable table)
{
    changeCount(table, m_connection.changes());
}

void StoreSession::removed(StoreTable table)
{
    changeCount(table, -m_connection.changes());
}

void StoreSession::setCount(StoreTable table, qint64 count)
{
    m_counts[size_t(table)] = count;
}

void StoreSession::forgetCounts()
{
    ++m_forgottenTimes;
    for (auto &count : m_counts)
        count = -1;
}
