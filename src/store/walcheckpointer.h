#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct sqlite3;

// Copies a store's write-ahead log back into its file on a thread of its
// own, with a connection of its own, so that the copy and its two syncs
// never hold up the connection that writes (the event loop's). That
// connection reports the log's length after every commit (watch); every
// `frames` new pages a passive checkpoint is asked for, which copies what
// was committed without waiting for anyone. The writer starts the log from
// its beginning at a transaction that begins with every page copied (a
// pause in the writing), or else once the log reaches SQLite's old bound,
// where it copies itself the little the thread has not copied yet (a
// writer that never pauses can restart the log in no other way). Nothing
// a commit kept depends on the thread: a killed process, or a failed
// checkpoint, leaves the pages in the log, and the next opening reads them
// from there.
//
// The thread starts at the first checkpoint asked for; the destructor
// finishes the one running, closes its connection there and joins it. The
// watched connection must stop reporting (unwatch) before it closes.
class WalCheckpointer
{
public:
    WalCheckpointer(QString path, int frames);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer &) = delete;
    WalCheckpointer &operator=(const WalCheckpointer &) = delete;

    // Replaces SQLite's own checkpoints on that connection (they ran in
    // the commit that crossed the bound) by asking this thread.
    void watch(sqlite3 *writer);
    static void unwatch(sqlite3 *writer);

    // Checkpoints finished (or given up after an error), for tests and
    // benchmarks; waitFor blocks until at least that many have.
    std::uint64_t finished() const;
    void waitFor(std::uint64_t count) const;

private:
    // SQLite's own bound, kept for a thread that cannot keep up.
    static constexpr int kWriterBound = 50000;

    static int logCommitted(void *self, sqlite3 *writer, const char *database, int frames);
    void ask();
    void run();

    const QString m_path;
    const int m_frames;
    // The log's length at the last checkpoint asked for; the writer's.
    int m_askedAt = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_asked = false;
    bool m_stopping = false;
    std::uint64_t m_finished = 0;
    std::thread m_thread;
};
