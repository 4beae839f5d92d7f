#pragma once

// Where the search that runs or ran last is in its life, and the only code
// that moves it on. Every step reads it; the commands, the scheduler and
// the finish call its transitions.
//
//   Idle --begin--> Running --ended--> Idle
//                      |
//                    stop
//                      v
//                   Stopping --ended--> Stopped --begin--> Running
//
// A stopped search is not running, yet its stop still counts: a late event
// of one of its requests changes nothing, and its end is reported as a
// stop.
class RunPhase
{
public:
    enum class Phase { Idle, Running, Stopping, Stopped };

    Phase phase() const { return m_phase; }
    // Requests may run and complete: from the start until the finish.
    bool running() const { return m_phase == Phase::Running || m_phase == Phase::Stopping; }
    // The user (or a fault) stopped the run, whether or not it has finished.
    bool stopRequested() const { return m_phase == Phase::Stopping || m_phase == Phase::Stopped; }
    // Running, and no stop asked for: what every asynchronous step checks.
    bool going() const { return m_phase == Phase::Running; }
    // The run went on from a search's waiting tables (Continue, big
    // pictures) rather than starting a new search.
    bool continued() const { return m_continued; }

    // A new search starts, or a stored one goes on.
    void begin(bool continued);
    // Only a running search can be stopped; its finish follows.
    void stop();
    // The run has finished, stopped or not.
    void ended();

private:
    Phase m_phase = Phase::Idle;
    bool m_continued = false;
};
