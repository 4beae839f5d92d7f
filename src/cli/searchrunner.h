#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdio>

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
    // Faulted: stopped on a fault no request could get past (a full disk),
    // its search left to continue once the cause is mended.
    enum class Outcome
    {
        NotStarted,
        Failed,
        Finished,
        SomeFailed,
        Unfinished,
        Stopped,
        NothingToFetch,
        TimedOut,
        Faulted
    };

    // Exit statuses besides 0, 1 (error), 2 (usage) and 130 (stopped).
    static constexpr int kExitSomeFailed = 4;
    static constexpr int kExitUnfinished = 5;

    // The closing line and the summary are written to out.
    SearchRunner(CliSession &session, ProgressView &view, std::FILE *out, QObject *parent = nullptr);
    ~SearchRunner() override;

    // Calls the command, then runs the loop until the search has ended.
    Outcome run(const std::function<void()> &startCommand, int maxTimeSeconds);

    // Exit status and the closing line for an outcome.
    int exitStatus(Outcome outcome) const;
    void report(Outcome outcome) const;
    // The outcome as the JSON summary names it.
    static QString outcomeName(Outcome outcome);
    // How long the run took, whole seconds.
    // To the millisecond: a loopback crawl often ends within a second.
    double seconds() const { return m_runTime.isValid() ? m_runTime.elapsed() / 1000.0 : 0; }

private:
    void onSignal();
    void watch();
    // A run that ended by itself, told apart by what its store holds.
    Outcome byLedger(Outcome ended) const;
    // The lines below the closing line: what the filters skipped and how to
    // change it, and the folder of the pictures.
    void printSummary(const SearchSummary &summary) const;

    CliSession &m_session;
    ProgressView &m_view;
    std::FILE *m_out;
    QElapsedTimer m_runTime;
    int m_idleChecks = 0;
    bool m_stoppedIdle = false;
    bool m_timedOut = false;
    bool m_ended = false;
    bool m_stopped = false;
};
