#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class SqliteConnection;

// A running search's store writes, applied and committed on a thread of
// their own: the event loop queues a write and goes on. The writes of a
// few milliseconds form one transaction: the first write queued or applied
// after a commit sets the group's time, and when it is up the thread
// applies what is still queued and commits, so the commit's page writes
// leave the event loop. The thread wakes once a group, not once a write
// (a wake-up per write cost more than the write), and once every
// kEagerWrites writes in between, to apply them into the open group.
//
// One connection serves both threads, one at a time: before the event loop
// reads or writes the store itself it takes the connection (take), which
// waits for the write the thread is applying and applies what is still
// queued itself. Every read therefore sees every write queued before it,
// as if the writes had been made in place.
//
// Every write carries a number, in the order queued. After each commit the
// thread reports the last number it kept; a write or commit that fails
// rolls the open group back and is reported instead, and every write
// queued after it is dropped until the owner has heard of the failure
// (resume): they were made on the premise of the lost ones. A killed
// process loses at most the open group and the queue, never the file's
// consistency.
class StoreWriter
{
public:
    using Write = std::function<void()>;
    struct Report
    {
        std::uint64_t committedThrough = 0; // every write up to this number is kept
        QString failure; // not empty: the open group is gone
        std::uint64_t failures = 0; // failures so far, this one included
    };

    // report runs on the thread that committed or failed: the writer's, or
    // the event loop's inside take().
    StoreWriter(SqliteConnection &connection, int delayMs, std::function<void(const Report &)> report);
    // Applies and commits what is queued, then stops the thread.
    ~StoreWriter();
    StoreWriter(const StoreWriter &) = delete;
    StoreWriter &operator=(const StoreWriter &) = delete;

    void enqueue(std::uint64_t number, Write write);
    // A step that must follow the commit of write `number` and needs
    // nothing but the disk (a picture file taking its name): the thread that
    // commits that write runs it before the commit is reported, or the
    // caller at once when it is committed already. A failed group drops the
    // steps of its writes, as it drops the writes queued after it.
    void enqueueAfterCommit(std::uint64_t number, Write step);

    // The calling thread owns the connection from take to give; take
    // applies every write queued before it.
    void take();
    void give();

    // While taken: the work done since take counts as the write with this
    // number (it is committed with the group that holds it).
    void markApplied(std::uint64_t number);
    std::uint64_t committedThrough() const;
    // Commits the open group; a failure rolls it back and throws (it is not
    // reported). After a failure the caller resumes.
    void commitTaken();
    bool groupOpen() const;
    // Whether the caller is the writer's own thread.
    bool onWriterThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    // Failures so far: the owner compares it with those it has dealt with,
    // before its report arrives.
    std::uint64_t failures() const;
    // The owner has dealt with every failure so far: what is still queued
    // was made before it knew and is dropped; writes queued from now on
    // apply.
    void resume();

    // Queued writes that wake the thread to apply them before the group's
    // time (they are committed with the group).
    static constexpr std::size_t kEagerWrites = 64;

private:
    using Clock = std::chrono::steady_clock;
    struct Queued
    {
        std::uint64_t number;
        Write write;
    };

    void run();
    // With the connection owned, on either thread.
    void apply(std::vector<Queued> &writes);
    void beginGroup();
    // Under the mutex: sets the group's time unless set; true when the
    // thread must be woken to wait for it.
    bool arm();
    void commitGroup();
    void fail(const QString &reason);
    // Runs, outside the mutex, the steps whose writes are committed.
    void runStepsThrough(std::uint64_t committed);

    SqliteConnection &m_connection;
    const std::chrono::milliseconds m_delay;
    const std::function<void(const Report &)> m_report;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // the thread: work queued, the group's time up, stopping
    std::condition_variable m_idle; // take: the thread has put the connection down
    std::vector<Queued> m_queue;
    std::vector<Queued> m_afterCommit; // in the order of their writes
    bool m_busy = false; // the thread owns the connection
    bool m_taken = false; // the event loop owns it
    bool m_stopping = false;
    bool m_dropping = false; // after a failure, until resume
    bool m_groupOpen = false;
    bool m_armed = false; // a group's time is set
    bool m_waitingForGive = false; // the thread's time is up but the event loop holds the connection
    Clock::time_point m_deadline;
    std::uint64_t m_applied = 0;
    std::uint64_t m_committed = 0;
    std::uint64_t m_failures = 0;
    std::thread m_thread;
};
