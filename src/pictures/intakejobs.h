#pragma once

#include "pictures/pictureintake.h"

#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <functional>

template <typename T> class QFutureWatcher;

// Takes picture documents in on worker threads: the decode check, naming
// and writing the file cost far more than receiving the bytes, and meanwhile
// the event loop keeps serving the other slots. Each answer comes back on
// this object's thread, in the order the workers finish.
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
    int pending() const { return int(m_watchers.size()); }

private:
    QThreadPool m_pool;
    QSet<QFutureWatcher<IntakeResult> *> m_watchers;
};
