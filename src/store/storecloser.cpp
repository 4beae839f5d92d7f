/*
 * Closes store connections on one background thread, started by the first close and fed through a
 * queue under a mutex. waitForStoreClose waits on the same condition variable until no queued or
 * running close has the path's key. The static teardown stops the thread only once the queue is
 * drained, and a connection that still holds a statement is closed on the caller's thread instead.
 */
#include "store/storecloser.h"

#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {
class StoreCloser
{
public:
    ~StoreCloser()
    {
        {
            std::lock_guard guard(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void close(SqliteConnection connection, std::unique_ptr<WalCheckpointer> checkpointer)
    {
        {
            std::lock_guard guard(m_mutex);
            // The key is taken before the connection is moved: a braced initialiser evaluates its
            // parts left to right.
            m_queue.push_back(Closing{key(connection.path()), std::move(connection), std::move(checkpointer)});
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_changed.notify_all();
    }

    void waitFor(const QString &path)
    {
        const QString file = key(path);
        std::unique_lock guard(m_mutex);
        m_changed.wait(guard, [&] {
            return m_running != file && std::none_of(m_queue.begin(), m_queue.end(), [&](const Closing &closing) {
                       return closing.key == file;
                   });
        });
    }

private:
    struct Closing
    {
        QString key;
        SqliteConnection connection;
        std::unique_ptr<WalCheckpointer> checkpointer;
    };

    // A file system may ignore letter case: waiting for a file that only
    // looks like ours costs a moment, missing ours could lose its log.
    static QString key(const QString &path) { return QFileInfo(path).absoluteFilePath().toCaseFolded(); }

    void run()
    {
        std::unique_lock guard(m_mutex);
        for (;;) {
            m_changed.wait(guard, [this] { return m_stopping || !m_queue.empty(); });
            // Only an empty queue ends the loop, so a stop still closes everything queued first.
            if (m_queue.empty())
                return;
            Closing closing = std::move(m_queue.front());
            m_queue.pop_front();
            // m_running keeps waitFor blocking after the entry has left the queue, while its close
            // runs unlocked.
            m_running = closing.key;
            guard.unlock();
            // The checkpointer's connection goes first, so that the store's
            // own is the last and its close copies the log and removes it.
            closing.checkpointer.reset();
            closing.connection.close();
            guard.lock();
            m_running.clear();
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Closing> m_queue;
    QString m_running;
    bool m_stopping = false;
    std::thread m_thread;
};

StoreCloser &closer()
{
    static StoreCloser instance;
    return instance;
}
} // namespace

void closeStoreInBackground(SqliteConnection connection, std::unique_ptr<WalCheckpointer> checkpointer)
{
    if (!connection.isOpen())
        return;
    // A statement still open would move the real close to wherever that statement ends, so it
    // closes here, the checkpointer first as in run.
    if (!connection.readyToCloseElsewhere()) {
        checkpointer.reset();
        connection.close();
        return;
    }
    closer().close(std::move(connection), std::move(checkpointer));
}

void waitForStoreClose(const QString &path)
{
    closer().waitFor(path);
}
