/*
 * Carries out the phase moves. Begin sets Running whatever the phase was. Every other move checks
 * the current phase first, so a call made out of place changes nothing.
 */
#include "search/steps/runphase.h"

void RunPhase::begin(bool continued)
{
    m_phase = Phase::Running;
    m_continued = continued;
}

void RunPhase::stop()
{
    if (going())
        m_phase = Phase::Stopping;
}

void RunPhase::rest()
{
    if (m_phase == Phase::Running)
        m_phase = Phase::Resting;
}

void RunPhase::wake()
{
    if (m_phase == Phase::Resting)
        m_phase = Phase::Running;
}

void RunPhase::ended()
{
    // A run that ends without a stop goes back to Idle, while a stopping one becomes Stopped.
    if (going())
        m_phase = Phase::Idle;
    else if (m_phase == Phase::Stopping)
        m_phase = Phase::Stopped;
}

void RunPhase::wantTitle()
{
    m_titleWanted = true;
}

void RunPhase::named()
{
    m_titleWanted = false;
}
