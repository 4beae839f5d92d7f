#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

// Runs the event loop until the predicate holds or the deadline passes.
// Every wait in the tests has a deadline.
template <typename Predicate>
bool waitFor(Predicate predicate, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
