#pragma once

#include "pictures/pictureintake.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Takes picture documents in on worker threads: the decode check, naming
// and writing the file cost far more than receiving the bytes, and meanwhile
// the event loop keeps serving the other slots. Each answer comes back on
// this object's thread, in the order the workers finish.
//
// Finished answers wait in one queue and are handed over in batches: the
// event loop is woken once for whatever finished meanwhile, not once per
// picture (per-job futures and their watchers woke it about ten times per
// picture and asked the system for the processor count at every start).
//
// The workers are plain threads and every hand-over between them and this
// thread passes through m_mutex, never through a queue of Qt's: Qt's own
// locks are invisible to ThreadSanitizer (the library is not built with it),
// so a job or call handed over through them reads as a race, and a real one
// could hide among those.
class IntakeJobs : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const IntakeResult &result)>;

    // One worker fewer than processors, at least one: the event loop's
    // thread, which every request waits for, keeps a processor of its own.
    static int defaultWorkerCount();

    explicit IntakeJobs(QObject *parent = nullptr, int maxWorkers = defaultWorkerCount());
    // Waits for the workers, which finish every job started. A picture they
    // saved whose answer nobody took is removed again: without its record it
    // would be an orphan, and its request was put back to be fetched once
    // more.
    ~IntakeJobs() override;

    void start(IntakeConfig config, FetchedDocument document, Done done);
    int pending() const { return m_pending; }

protected:
    void customEvent(QEvent *event) override;

private:
    struct Job
    {
        IntakeConfig config;
        FetchedDocument document;
        std::shared_ptr<Done> done;
    };
    struct Answer
    {
        IntakeResult result;
        std::shared_ptr<Done> done;
    };

    void work();
    // Runs on this object's thread.
    void handOver(std::deque<Answer> batch);

    const int m_maxWorkers;
    int m_pending = 0; // started and not answered
    std::mutex m_mutex;
    std::condition_variable m_jobReady;
    std::deque<Job> m_jobs; // guarded by m_mutex
    int m_idleWorkers = 0; // guarded by m_mutex
    bool m_stopping = false; // guarded by m_mutex
    std::deque<Answer> m_finished; // guarded by m_mutex
    std::vector<std::thread> m_workers; // this thread's
};
