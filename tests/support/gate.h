#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds the threads that reach it until the test opens it. A fixture
// server's handler (or a worker's hook) waits here, so a response stays
// unanswered for exactly as long as the test needs, on an idle machine and
// on a loaded one alike.
class Gate
{
public:
    // The first `letThrough` threads pass without waiting.
    explicit Gate(int letThrough = 0)
        : m_letThrough(letThrough)
    { }

    // Called by the thread to hold; returns once the gate is open. The bound
    // only keeps a test that failed before opening it from leaving a
    // server's threads waiting for ever.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_arrived;
        if (m_letThrough > 0) {
            --m_letThrough;
            return;
        }
        ++m_held;
        const int round = m_round;
        m_changed.wait_for(lock, std::chrono::minutes(2), [this, round] { return m_open || m_round != round; });
        --m_held;
    }

    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    // Shut again for the next test of a fixture that outlives one: the
    // threads held now are let go (a previous test's requests must not be
    // counted as this one's), those arriving from now on wait.
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
        ++m_round;
        m_arrived = 0;
        m_changed.notify_all();
    }

    // Threads waiting at the gate now.
    int held() const
    {
        std::lock_guard lock(m_mutex);
        return m_held;
    }

    // Threads that reached the gate so far, let through or held.
    int arrived() const
    {
        std::lock_guard lock(m_mutex);
        return m_arrived;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_letThrough = 0;
    int m_arrived = 0;
    int m_held = 0;
    bool m_open = false;
    int m_round = 0; // a close lets the threads held before it go
};
