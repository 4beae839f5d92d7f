/*
 * Moves a run between its phases: stop acts only on a running run, ended turns Running into Idle
 * and Stopping into Stopped, and begin always restarts.
 */
#include "search/runphase.h"

void RunPhase::begin(bool continued)
{
    m_phase = Phase::Running;
    m_continued = continued;
}

void RunPhase::stop()
{
    if (m_phase == Phase::Running)
        m_phase = Phase::Stopping;
}

void RunPhase::ended()
{
    if (m_phase == Phase::Running)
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
