#include "pictures/intakejobs.h"

#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

IntakeJobs::IntakeJobs(QObject *parent)
    : QObject(parent)
{
}

IntakeJobs::~IntakeJobs()
{
    m_pool.waitForDone();
    for (QFutureWatcher<IntakeResult> *watcher : std::as_const(m_watchers)) {
        const QFuture<IntakeResult> future = watcher->future();
        if (future.isValid() && future.resultCount() > 0 && future.result().outcome == IntakeOutcome::PictureSaved)
            QFile::remove(future.result().temporaryPath);
    }
}

void IntakeJobs::start(IntakeConfig config, FetchedDocument document, Done done)
{
    auto *watcher = new QFutureWatcher<IntakeResult>(this);
    m_watchers.insert(watcher);
    connect(watcher, &QFutureWatcher<IntakeResult>::finished, this, [this, watcher, done = std::move(done)] {
        m_watchers.remove(watcher);
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, [config = std::move(config), document = std::move(document)] {
        return PrepareDocument(config, document);
    }));
}
