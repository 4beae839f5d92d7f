#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

// Runs the event loop until the predicate holds or the deadline passes.
// Every wait in the tests has a deadline.
//
// Between two looks at the predicate the thread sleeps in the event loop
// until an event comes, at the latest after a short tick: a predicate that
// events make true is seen as soon as they are handled, one that another
// thread makes true within a tick, and a long wait costs no processor time.
template <typename Predicate>
bool waitFor(Predicate predicate, int timeoutMs = 5000)
{
    constexpr int kTickMs = 10;
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QTimer tick;
        tick.setSingleShot(true);
        tick.start(int(std::clamp<qint64>(deadline.remainingTime(), 0, kTickMs)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
