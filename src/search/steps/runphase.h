#pragma once

// Where the search that runs or ran last is in its life, and the only code
// that moves it on. Every step reads it; the commands, the scheduler and
// the finish call its transitions.
//
//   Idle --begin--> Running --ended--> Idle
//                    |   ^
//                 rest   wake
//                    v   |
//                   Resting --ended--> Idle
//
//   Running or Resting --stop--> Stopping --ended--> Stopped --begin--> Running
//
// A resting run has no request running and waits for addresses resting
// after a passing fault or for a host's delay or robots.txt; it is running
// all the same, and a stop or its end come as they come to a busy one.
// A stopped search is not running, yet its stop still counts: a late event
// of one of its requests changes nothing, and its end is reported as a
// stop.
//
// Beside that life, a search started from an address waits for its title:
// from the start command until the first page read names it. The wait is
// not one more phase but stands of its own: it is asked for before the
// run begins, outlasts a stop (the run that goes on names the search from
// the next page read) and a refused start.
class RunPhase
{
public:
    enum class Phase
    {
        Idle,
        Running,
        Resting,
        Stopping,
        Stopped
    };

    Phase phase() const { return m_phase; }
    // Requests may run and complete: from the start until the finish.
    bool running() const { return going() || m_phase == Phase::Stopping; }
    // The user (or a fault) stopped the run, whether or not it has finished.
    bool stopRequested() const { return m_phase == Phase::Stopping || m_phase == Phase::Stopped; }
    // Running, and no stop asked for: what every asynchronous step checks.
    bool going() const { return m_phase == Phase::Running || m_phase == Phase::Resting; }
    // Going, with nothing running: the run waits for a rest or a host.
    bool resting() const { return m_phase == Phase::Resting; }
    // The run went on from a search's waiting tables (Continue, big
    // pictures) rather than starting a new search.
    bool continued() const { return m_continued; }
    // The search is to be named from the title of the next page read.
    bool waitingForTitle() const { return m_titleWanted; }
    // The same, for the page scan, which reads it while it scans.
    const bool &titleWanted() const { return m_titleWanted; }

    // A new search starts, or a stored one goes on.
    void begin(bool continued);
    // Only a going search can be stopped; its finish follows.
    void stop();
    // The last request is over and the run waits for resting addresses or
    // a held host.
    void rest();
    // A request runs again.
    void wake();
    // The run has finished, stopped or not.
    void ended();
    // A search is started from an address: its first page names it.
    void wantTitle();
    // The search has its name (from a page's title, its picture address,
    // or the history it was opened from).
    void named();

private:
    Phase m_phase = Phase::Idle;
    bool m_continued = false;
    bool m_titleWanted = false;
};
