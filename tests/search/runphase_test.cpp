/*
 * Drives a RunPhase through sequences of calls and checks what it answers afterwards. The first
 * test pairs each call sequence with the phase and the four flags it should leave: running,
 * stopRequested, going and continued. The second test checks that a wanted title stays wanted
 * through rest, stop, end and a continued begin, and that only named() clears it.
 */
#include "search/steps/runphase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Each value names one RunPhase call, so a case can hold its call sequence as plain data.
enum class Step
{
    Begin,
    BeginContinued,
    Stop,
    Ended,
    Rest,
    Wake
};

// Begin and BeginContinued differ only in the flag passed to begin, which is what continued()
// later reports.
void apply(RunPhase &phase, Step step)
{
    switch (step) {
    case Step::Begin:
        phase.begin(false);
        break;
    case Step::BeginContinued:
        phase.begin(true);
        break;
    case Step::Stop:
        phase.stop();
        break;
    case Step::Ended:
        phase.ended();
        break;
    case Step::Rest:
        phase.rest();
        break;
    case Step::Wake:
        phase.wake();
        break;
    }
}
} // namespace

TEST(RunPhase, TransitionsGiveTheRunningAndStoppedAnswersTheStepsRead)
{
    using P = RunPhase::Phase;
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
        P phase;
        bool running, stopRequested, going, continued;
    };
    // Example from the table: Begin then Stop then Rest stays Stopping, because rest after a stop
    // does not reach Resting. Going is false in every row where a stop was asked or the phase is
    // idle.
    const Case cases[] = {
        {"never run", {}, P::Idle, false, false, false, false},
        {"a new search runs", {Step::Begin}, P::Running, true, false, true, false},
        {"a continued search runs", {Step::BeginContinued}, P::Running, true, false, true, true},
        {"finished by itself", {Step::Begin, Step::Ended}, P::Idle, false, false, false, false},
        {"stop asked, finish under way", {Step::Begin, Step::Stop}, P::Stopping, true, true, false, false},
        {"stopped: its stop still counts",
         {Step::BeginContinued, Step::Stop, Step::Ended},
         P::Stopped,
         false,
         true,
         false,
         true},
        // Stop on an idle program, or a second finish, changes nothing.
        {"stop while idle", {Step::Stop}, P::Idle, false, false, false, false},
        {"a second finish after a stop",
         {Step::Begin, Step::Stop, Step::Ended, Step::Ended},
         P::Stopped,
         false,
         true,
         false,
         false},
        {"continued after a stop",
         {Step::Begin, Step::Stop, Step::Ended, Step::BeginContinued},
         P::Running,
         true,
         false,
         true,
         true},
        // Resting is running and going: only what the run waits for differs.
        {"resting", {Step::Begin, Step::Rest}, P::Resting, true, false, true, false},
        {"a request runs again", {Step::Begin, Step::Rest, Step::Wake}, P::Running, true, false, true, false},
        {"stopped while resting", {Step::Begin, Step::Rest, Step::Stop}, P::Stopping, true, true, false, false},
        {"finished while resting", {Step::Begin, Step::Rest, Step::Ended}, P::Idle, false, false, false, false},
        {"no rest once a stop was asked", {Step::Begin, Step::Stop, Step::Rest}, P::Stopping, true, true, false, false},
        {"rest or wake while idle", {Step::Rest, Step::Wake}, P::Idle, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh RunPhase per case keeps one case's steps from leaking into the next.
        RunPhase phase;
        for (Step step : c.steps)
            apply(phase, step);
        EXPECT_EQ(phase.phase(), c.phase);
        EXPECT_EQ(phase.running(), c.running);
        EXPECT_EQ(phase.stopRequested(), c.stopRequested);
        EXPECT_EQ(phase.going(), c.going);
        EXPECT_EQ(phase.continued(), c.continued);
    }
}

TEST(RunPhase, TitleIsWantedUntilTheSearchIsNamedWhateverTheRunDoes)
{
    RunPhase phase;
    EXPECT_FALSE(phase.waitingForTitle());
    // Held as a reference, so each later check reads the flag's current value without calling
    // titleWanted again.
    const bool &wanted = phase.titleWanted();
    phase.wantTitle();
    EXPECT_TRUE(wanted);
    // A stop before the first page is read leaves the name to the run that
    // goes on.
    phase.begin(false);
    phase.rest();
    phase.stop();
    phase.ended();
    phase.begin(true);
    // A full rest, stop and end cycle, then a continued begin, still leaves the title wanted. Only
    // named() clears it, and the run keeps going afterwards.
    EXPECT_TRUE(phase.waitingForTitle());
    phase.named();
    EXPECT_FALSE(wanted);
    EXPECT_TRUE(phase.going());
}
