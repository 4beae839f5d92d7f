#pragma once

#include <QObject>

#include <functional>

class CliSession;
class ProgressView;

// Runs one search command of the controller to its end in the event loop.
// Ctrl-C (or SIGTERM) is Stop: the running requests go back to the waiting
// tables and the parameter record is written, so the search can be
// continued; a second Ctrl-C ends the program at once. A run left with no
// request at all (a big-pictures run whose ticked thumbnails lead nowhere)
// is stopped and reported instead of waited for, and --max-time bounds the
// whole run.
class SearchRunner : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { NotStarted, Failed, Finished, Stopped, NothingToFetch, TimedOut };

    SearchRunner(CliSession &session, ProgressView &view, QObject *parent = nullptr);
    ~SearchRunner() override;

    // Calls the command, then runs the loop until the search has ended.
    Outcome run(const std::function<void()> &startCommand, int maxTimeSeconds);

    // Exit status and the closing line for an outcome.
    int exitStatus(Outcome outcome) const;
    void report(Outcome outcome) const;

private:
    void onSignal();
    void watch();

    CliSession &m_session;
    ProgressView &m_view;
    int m_idleChecks = 0;
    bool m_stoppedIdle = false;
    bool m_timedOut = false;
    bool m_ended = false;
    bool m_stopped = false;
};
