/*
 * Each helper copies the current command states, changes a few flags and hands the whole set back
 * through setCommandStates, so any flag it does not touch keeps its value.
 */
#include "search/controller/crawldisplay.h"

void CrawlDisplay::setRunningCommandStates(bool continuing)
{
    CommandStates s = commandStates();
    // A continued run keeps Add as it was and still allows searching in the world.
    if (!continuing)
        s.favoritesAddEnabled = false;
    s.runEnabled = false;
    s.basketAcceptsDrops = false;
    s.searchInTheWorldEnabled = continuing;
    s.stopEnabled = true;
    s.optionsEnabled = false;
    s.continueEnabled = false;
    s.displayInformationEnabled = false;
    setCommandStates(s);
}

void CrawlDisplay::setIdleCommandStates()
{
    CommandStates s = commandStates();
    s.runEnabled = true;
    s.basketAcceptsDrops = true;
    s.searchInTheWorldEnabled = true;
    s.stopEnabled = false;
    s.optionsEnabled = true;
    s.displayInformationEnabled = true;
    setCommandStates(s);
}

void CrawlDisplay::enableFavoritesAdd()
{
    CommandStates s = commandStates();
    s.favoritesAddEnabled = true;
    setCommandStates(s);
}
