#include "pictures/intakejobs.h"

#include <QFile>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <utility>

IntakeJobs::IntakeJobs(QObject *parent)
    : QObject(parent)
{
    // Asked once: the pool would otherwise ask the system at every start.
    m_pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    m_pool.setExpiryTimeout(-1); // kept: starting a thread per burst costs more than it saves
}

IntakeJobs::~IntakeJobs()
{
    m_pool.waitForDone();
    std::lock_guard lock(m_mutex);
    for (const Answer &answer : m_finished) {
        if (answer.result.outcome == IntakeOutcome::PictureSaved)
            QFile::remove(answer.result.temporaryPath);
    }
}

void IntakeJobs::start(IntakeConfig config, FetchedDocument document, Done done)
{
    ++m_pending;
    auto shared = std::make_shared<Done>(std::move(done));
    m_pool.start([this, config = std::move(config), document = std::move(document), shared]() mutable {
        IntakeResult result = prepareDocument(config, document);
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            wake = m_finished.empty();
            m_finished.push_back(Answer{std::move(result), std::move(shared)});
        }
        // One wake-up per batch: an answer queued behind others is handed
        // over with them.
        if (wake)
            QMetaObject::invokeMethod(this, &IntakeJobs::handOver, Qt::QueuedConnection);
    });
}

void IntakeJobs::handOver()
{
    std::deque<Answer> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_finished);
    }
    while (!batch.empty()) {
        Answer answer = std::move(batch.front());
        batch.pop_front();
        --m_pending;
        // An answer may start more jobs or run the event loop; the rest of
        // the batch is still handed over in order.
        (*answer.done)(answer.result);
    }
}
