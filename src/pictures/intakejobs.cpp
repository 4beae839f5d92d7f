#include "pictures/intakejobs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QThread>

#include <pthread.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace {
const QEvent::Type kAnswersWaiting = QEvent::Type(QEvent::registerEventType());
} // namespace

int IntakeJobs::defaultWorkerCount()
{
    return std::max(1, QThread::idealThreadCount() - 1);
}

IntakeJobs::IntakeJobs(QObject *parent, int maxWorkers)
    : QObject(parent)
    // Asked once: asking the system at every start cost more than the job.
    , m_maxWorkers(std::max(1, maxWorkers))
{ }

IntakeJobs::~IntakeJobs()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_jobReady.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
    // No answer is handed over any more: a wake-up still queued finds the
    // object gone and is dropped with it.
    for (const Answer &answer : m_finished) {
        if (answer.result.outcome == IntakeOutcome::PictureSaved)
            QFile::remove(answer.result.temporaryPath);
    }
}

void IntakeJobs::start(IntakeConfig config, FetchedDocument document, Done done)
{
    ++m_pending;
    bool another = false;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(Job{std::move(config), std::move(document), std::make_shared<Done>(std::move(done))});
        // Kept once started: starting a thread per burst costs more than it
        // saves.
        another = m_idleWorkers == 0 && int(m_workers.size()) < m_maxWorkers;
        if (another)
            ++m_idleWorkers; // counted at once, so a burst starts no more than needed
    }
    if (!another) {
        m_jobReady.notify_one();
        return;
    }
    try {
        m_workers.emplace_back([this] { work(); });
    } catch (const std::system_error &error) {
        // No thread to be had now: the job waits for a worker there is, or
        // for the one the next start tries again, as a pool's would.
        qWarning("Could not start a picture intake thread (%s); the picture waits for the next one", error.what());
        std::lock_guard lock(m_mutex);
        --m_idleWorkers;
    }
}

void IntakeJobs::work()
{
    pthread_setname_np(pthread_self(), "lumora-intake");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_jobReady.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
        if (m_jobs.empty())
            return; // stopping, and every job started is done
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        --m_idleWorkers;
        lock.unlock();
        IntakeResult result = prepareDocument(job.config, job.document);
        lock.lock();
        ++m_idleWorkers;
        const bool wake = m_finished.empty();
        m_finished.push_back(Answer{std::move(result), std::move(job.done)});
        // One wake-up per batch: an answer queued behind others is handed
        // over with them. The event is made under the lock, which the
        // event loop's thread takes before it looks at it.
        if (wake)
            QCoreApplication::postEvent(this, new QEvent(kAnswersWaiting));
    }
}

void IntakeJobs::customEvent(QEvent *event)
{
    std::deque<Answer> batch;
    {
        // Taken before the event is looked at: it was made on a worker under
        // this lock.
        std::lock_guard lock(m_mutex);
        if (event->type() != kAnswersWaiting)
            return;
        batch.swap(m_finished);
    }
    handOver(std::move(batch));
}

void IntakeJobs::handOver(std::deque<Answer> batch)
{
    while (!batch.empty()) {
        Answer answer = std::move(batch.front());
        batch.pop_front();
        --m_pending;
        // An answer may start more jobs or run the event loop; the rest of
        // the batch is still handed over in order.
        (*answer.done)(answer.result);
    }
}
