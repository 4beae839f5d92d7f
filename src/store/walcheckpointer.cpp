#include "store/walcheckpointer.h"

#include "store/sqliteconnection.h"
#include "store/sqliteerror.h"

#include <sqlite3.h>

#include <pthread.h>

#include <exception>
#include <memory>
#include <utility>

WalCheckpointer::WalCheckpointer(QString path, int frames)
    : m_path(std::move(path))
    , m_frames(frames)
{ }

WalCheckpointer::~WalCheckpointer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void WalCheckpointer::watch(sqlite3 *writer)
{
    sqlite3_wal_hook(writer, &WalCheckpointer::logCommitted, this);
}

void WalCheckpointer::unwatch(sqlite3 *writer)
{
    // Also leaves SQLite's own checkpoints off: the last connection's close
    // copies what is left, as it always did.
    if (writer)
        sqlite3_wal_hook(writer, nullptr, nullptr);
}

int WalCheckpointer::logCommitted(void *self, sqlite3 *writer, const char *database, int frames)
{
    auto *checkpointer = static_cast<WalCheckpointer *>(self);
    if (frames >= kWriterBound) {
        // The log was never started anew: the writing never paused with
        // every page copied (a busy search's groups follow each other at
        // once). The writer copies the rest itself, as SQLite did at this
        // bound, so the log never outgrows what it was allowed before and
        // starts anew at the next transaction; what the thread copied is
        // not copied again, so this stall is the two syncs and little more.
        sqlite3_wal_checkpoint_v2(writer, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (frames < checkpointer->m_askedAt) {
        checkpointer->m_askedAt = 0; // the log started anew
    } else if (frames >= checkpointer->m_askedAt + checkpointer->m_frames) {
        // Once per `frames` new pages: a checkpoint after every commit
        // would sync the file every few milliseconds.
        checkpointer->m_askedAt = frames;
        try {
            checkpointer->ask();
        } catch (const std::exception &) {
            // No thread could be started: this is SQLite's callback, which
            // nothing may leave by an exception. The log waits for the
            // writer's bound or the close, as before there was a thread.
        }
    }
    return SQLITE_OK;
}

void WalCheckpointer::ask()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_asked = true;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_one();
}

std::uint64_t WalCheckpointer::finished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

void WalCheckpointer::waitFor(std::uint64_t count) const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_finished >= count || m_stopping; });
}

void WalCheckpointer::run()
{
    // Told apart from the event loop's thread in a profile.
    pthread_setname_np(pthread_self(), "store-checkpt");
    // Opened here and closed here: the connection belongs to this thread.
    std::unique_ptr<SqliteConnection> connection;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_asked || m_stopping; });
        if (m_stopping)
            break;
        m_asked = false;
        lock.unlock();
        try {
            if (!connection) {
                connection = std::make_unique<SqliteConnection>(m_path, SqliteConnection::Mode::OpenExisting);
                connection->exec("PRAGMA synchronous = NORMAL");
            }
            // A failed copy loses nothing: the pages stay in the log and
            // the next checkpoint (or the last close) copies them.
            sqlite3_wal_checkpoint_v2(connection->handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        } catch (const SqliteError &) {
            connection.reset();
        }
        lock.lock();
        ++m_finished;
        m_changed.notify_all();
    }
    lock.unlock();
    connection.reset();
}
