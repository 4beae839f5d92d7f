#pragma once

#include "pictures/pictureintake.h"

#include <QObject>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Takes picture documents in on worker threads: the decode check, naming
// and writing the file cost far more than receiving the bytes, and meanwhile
// the event loop keeps serving the other slots. Each answer comes back on
// this object's thread, in the order the workers finish.
//
// Finished answers wait in one queue and are handed over in batches: the
// event loop is woken once for whatever finished meanwhile, not once per
// picture (per-job futures and their watchers woke it about ten times per
// picture and asked the system for the processor count at every start).
class IntakeJobs : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const IntakeResult &result)>;

    explicit IntakeJobs(QObject *parent = nullptr);
    // Waits for the workers. A picture they saved whose answer nobody took
    // is removed again: without its record it would be an orphan, and its
    // request was put back to be fetched once more.
    ~IntakeJobs() override;

    void start(IntakeConfig config, FetchedDocument document, Done done);
    int pending() const { return m_pending; }

private:
    struct Answer
    {
        IntakeResult result;
        std::shared_ptr<Done> done;
    };

    // Runs on this object's thread.
    void handOver();

    QThreadPool m_pool;
    int m_pending = 0; // started and not answered
    std::mutex m_mutex;
    std::deque<Answer> m_finished; // guarded by m_mutex
};
