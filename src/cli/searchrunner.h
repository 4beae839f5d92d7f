#pragma once

#include <QObject>

#include <functional>

class CliSession;
class ProgressView;
struct SearchSummary;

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
    // Finished: every address found has ended, none failed. SomeFailed:
    // every one has ended, some failed. Unfinished: the run ended with
    // addresses still waiting that it could not start.
    enum class Outcome { NotStarted, Failed, Finished, SomeFailed, Unfinished, Stopped, NothingToFetch, TimedOut };

    // Exit statuses besides 0, 1 (error), 2 (usage) and 130 (stopped).
    static constexpr int kExitSomeFailed = 4;
    static constexpr int kExitUnfinished = 5;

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
    // A run that ended by itself, told apart by what its store holds.
    Outcome byLedger(Outcome ended) const;
    // The lines below the closing line: what the filters skipped and how to
    // change it, and the folder of the pictures.
    static void printSummary(const SearchSummary &summary);

    CliSession &m_session;
    ProgressView &m_view;
    int m_idleChecks = 0;
    bool m_stoppedIdle = false;
    bool m_timedOut = false;
    bool m_ended = false;
    bool m_stopped = false;
};
