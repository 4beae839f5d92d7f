/*
 * Runs a store's writes on a thread of its own and commits them in groups: enqueue appends
 * numbered writes and arms a deadline delay milliseconds ahead, or wakes the thread early once
 * kEagerWrites are queued. run sleeps until the deadline, applies the queue inside one open
 * transaction and commits it, telling the owner through the report callback which number is now
 * kept. take and give let another thread borrow the connection: take waits until run is idle, then
 * applies the queue itself, and run waits until give. A failed write or commit rolls the group
 * back, counts a failure and drops queued writes and waiting steps until resume.
 */
#include "store/storewriter.h"

#include "store/sqliteconnection.h"
#include "store/sqliteerror.h"
#include "store/storelog.h"

#include <QFile>

#include <iterator>

#include <pthread.h>

StoreWriter::StoreWriter(SqliteConnection &connection, int delayMs, std::function<void(const Report &)> report)
    : m_connection(connection)
    , m_delay(delayMs)
    , m_report(std::move(report))
{
    // Started last in the constructor, so every member it reads in run is already set. The name
    // labels the thread in system tools.
    m_thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "lumora-store");
        run();
    });
}

// Setting m_stopping under the lock means run cannot miss it between its check and its wait. run
// still applies and commits anything queued or open before it exits, and it keeps waiting while a
// take has not been given back, so join blocks until then.
StoreWriter::~StoreWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

// Sets a deadline only when none is pending, so a group's time runs from its first write. For
// example, with a delay of 200 ms, a write at t arms t+200 and later writes leave it there.
// Returns true only when it armed, telling the caller to wake run so that run moves from its
// untimed wait to waiting for the deadline.
bool StoreWriter::arm()
{
    if (m_armed)
        return false;
    m_armed = true;
    m_deadline = Clock::now() + m_delay;
    return true;
}

void StoreWriter::enqueue(std::uint64_t number, Write write)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({number, std::move(write)});
        // The wake on exactly kEagerWrites lets run apply a long queue before the deadline instead
        // of waiting out its time.
        wake = arm() || m_queue.size() == kEagerWrites;
    }
    if (wake)
        m_wake.notify_one();
}

// A step whose write is already committed runs at once on the caller's thread. One still pending
// waits in m_afterCommit. While dropping after a failure, the step is discarded with its write.
void StoreWriter::enqueueAfterCommit(std::uint64_t number, Write step)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_dropping)
            return; // its write is dropped with the others
        if (number > m_committed) {
            m_afterCommit.push_back({number, std::move(step)});
            return;
        }
    }
    step();
}

// Only the leading steps with numbers at or below committed are taken, since the scan stops at the
// first one above it. They run after the lock is released because a step may call back into the
// writer, which would deadlock on the mutex.
void StoreWriter::runStepsThrough(std::uint64_t committed)
{
    std::vector<Queued> due;
    {
        std::lock_guard lock(m_mutex);
        std::size_t kept = 0;
        while (kept < m_afterCommit.size() && m_afterCommit[kept].number <= committed)
            ++kept;
        if (kept == 0)
            return;
        due.assign(std::make_move_iterator(m_afterCommit.begin()),
                   std::make_move_iterator(m_afterCommit.begin() + std::ptrdiff_t(kept)));
        m_afterCommit.erase(m_afterCommit.begin(), m_afterCommit.begin() + std::ptrdiff_t(kept));
    }
    for (Queued &step : due)
        step.write();
}

// Waits out a batch run is applying or committing, then marks the connection as taken so that run
// waits. The queued writes are applied on the caller's thread, so anything queued before the take
// is in the open group before the caller uses the connection.
void StoreWriter::take()
{
    std::vector<Queued> writes;
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_busy; });
        m_taken = true;
        writes.swap(m_queue);
    }
    apply(writes);
}

// Wakes run only if it is waiting for the give, so an idle run stays asleep.
void StoreWriter::give()
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_taken = false;
        wake = m_waitingForGive;
    }
    if (wake)
        m_wake.notify_one();
}

void StoreWriter::markApplied(std::uint64_t number)
{
    std::lock_guard lock(m_mutex);
    m_applied = number;
}

std::uint64_t StoreWriter::committedThrough() const
{
    std::lock_guard lock(m_mutex);
    return m_committed;
}

bool StoreWriter::groupOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_groupOpen;
}

std::uint64_t StoreWriter::failures() const
{
    std::lock_guard lock(m_mutex);
    return m_failures;
}

void StoreWriter::resume()
{
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_afterCommit.clear();
    m_dropping = false;
}

// Exits only when stopping, not taken, with nothing queued and no group open. Before stopping, it
// sleeps untimed until armed, then until the deadline unless the queue has reached kEagerWrites.
// Once stopping, it skips both waits so that whatever is left is committed at once.
void StoreWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const bool work = !m_queue.empty() || m_groupOpen;
        if (m_stopping && !m_taken && !work)
            break;
        if (!m_stopping) {
            if (!m_armed) {
                m_wake.wait(lock);
                continue;
            }
            if (Clock::now() < m_deadline && m_queue.size() < kEagerWrites) {
                m_wake.wait_until(lock, m_deadline);
                continue;
            }
        }
        // A borrowed connection is not touched: run waits for give and then checks everything
        // again.
        if (m_taken) {
            m_waitingForGive = true;
            m_wake.wait(lock);
            m_waitingForGive = false;
            continue;
        }
        // The group's time is up: what is still queued joins it, and it is
        // committed. Before that, a long queue is applied into the open
        // group: left to the group's time, most of it was applied by the
        // event loop instead, at its first read of the store.
        const bool timeUp = m_stopping || Clock::now() >= m_deadline;
        std::vector<Queued> writes;
        writes.swap(m_queue);
        m_busy = true;
        lock.unlock();
        apply(writes);
        bool commitNow = false;
        // Read again under the lock because apply may have failed and closed the group, leaving
        // nothing to commit.
        if (timeUp) {
            std::lock_guard state(m_mutex);
            commitNow = m_groupOpen;
        }
        if (commitNow)
            commitGroup();
        lock.lock();
        m_busy = false;
        if (timeUp) {
            // Writes queued meanwhile begin the next group's time.
            m_armed = false;
            if (!m_queue.empty() || m_groupOpen)
                arm();
        }
        // Releases a take waiting for the batch to finish.
        m_idle.notify_all();
    }
}

// Each write runs inside the group under a WholeGroup guard, and a thrown SqliteError makes fail
// roll back the whole group and stop the rest of the batch. applied tracks the number of the last
// write that went through, and m_applied is set only if some write did.
void StoreWriter::apply(std::vector<Queued> &writes)
{
    if (writes.empty())
        return;
    // Read once a batch: every write of it was queued before the owner
    // could hear of a failure, so a resume meanwhile keeps none of them.
    bool dropping = false;
    {
        std::lock_guard lock(m_mutex);
        dropping = m_dropping;
    }
    std::uint64_t applied = 0;
    for (Queued &queued : writes) {
        if (dropping)
            break;
        try {
            beginGroup();
            // Any failure below rolls the whole group back (fail).
            const SqliteConnection::WholeGroup whole(m_connection);
            queued.write();
            applied = queued.number;
        } catch (const SqliteError &error) {
            fail(QString::fromUtf8(error.what()));
            dropping = true;
        }
    }
    if (applied > 0) {
        std::lock_guard lock(m_mutex);
        m_applied = applied;
    }
}

// Returns when a transaction is already open, whether this writer's group or a caller's. Finding a
// group marked open with no transaction means SQLite itself rolled it back, so it throws and apply
// fails the group. Otherwise it runs BEGIN and arms the group's time.
void StoreWriter::beginGroup()
{
    if (m_connection.inTransaction())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_groupOpen) {
            // SQLite rolled the group back after an error of its own: its
            // writes are gone, and so is everything that built on them.
            throw SqliteError(0,
                              QFile::encodeName(m_connection.path()).toStdString()
                                  + ": its last changes were lost after an error");
        }
    }
    m_connection.exec("BEGIN");
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_groupOpen = true;
        wake = arm();
    }
    if (wake)
        m_wake.notify_one();
}

// Commits an open group and then records m_applied as committed and runs the steps it released. A
// failed COMMIT rolls back, starts dropping, clears waiting steps, counts a failure and rethrows.
// With no group but a transaction open, the transaction is the caller's, so it returns without
// advancing m_committed.
void StoreWriter::commitTaken()
{
    bool open = false;
    std::uint64_t applied = 0;
    {
        std::lock_guard lock(m_mutex);
        open = m_groupOpen;
        applied = m_applied;
    }
    if (open) {
        try {
            if (!m_connection.inTransaction())
                throw SqliteError(0,
                                  QFile::encodeName(m_connection.path()).toStdString()
                                      + ": its last changes were lost after an error");
            m_connection.exec("COMMIT");
        } catch (const SqliteError &) {
            try {
                if (m_connection.inTransaction())
                    m_connection.exec("ROLLBACK");
            } catch (const SqliteError &rollback) {
                // The commit's own failure goes on to the owner; this one
                // only adds how the file was left.
                qCWarning(lcStore) << "rolling back after a failed commit:" << rollback.what();
            }
            std::lock_guard lock(m_mutex);
            m_groupOpen = false;
            m_dropping = true;
            m_afterCommit.clear();
            ++m_failures;
            throw;
        }
    } else if (m_connection.inTransaction()) {
        return; // a caller's own transaction (a batch) is still open
    }
    {
        std::lock_guard lock(m_mutex);
        m_groupOpen = false;
        m_committed = applied;
    }
    runStepsThrough(applied);
}

// Turns commitTaken's outcome into a report: number 0 with the error text on failure, otherwise
// the committed number, each with the failure count.
void StoreWriter::commitGroup()
{
    try {
        commitTaken();
    } catch (const SqliteError &error) {
        m_report({0, QString::fromUtf8(error.what()), failures()});
        return;
    }
    m_report({committedThrough(), {}, failures()});
}

// The rollback's own error is only logged, so the write's failure is what gets reported.
// m_dropping makes later batches skip their writes, and those writes stay dropped until resume
// clears them.
void StoreWriter::fail(const QString &reason)
{
    try {
        if (m_connection.inTransaction())
            m_connection.exec("ROLLBACK");
    } catch (const SqliteError &rollback) {
        qCWarning(lcStore) << "rolling back after a failed write:" << rollback.what();
    }
    std::uint64_t failures = 0;
    {
        std::lock_guard lock(m_mutex);
        m_groupOpen = false;
        m_dropping = true;
        m_afterCommit.clear();
        failures = ++m_failures;
    }
    m_report({0, reason, failures});
}
