#pragma once

#include "net/slotstate.h"
#include "search/steps/runphase.h"
#include "store/runrecord.h"

#include <QString>

// The phase and flags of the search that runs or ran last. One instance, owned by the
// controller and handed to the steps of a search; the counters live in
// CrawlCounters and the current history node in SearchHistory.
struct CrawlState
{
    SearchKind searchMode = SearchKind::AnyPicture;
    RunPhase phase;
    // The search's name.
    QString pageTitle;
    // The title of the page that names the search, as read; empty until
    // then or when the page has none.
    QString startPageTitle;
    bool substringPhaseDone = false;
    bool searchDataChanged = false;
    bool companionSwitch = false;
    bool pngWanted = true;
    bool showSlotProgress = true;
    bool slotHints = true;
    bool trackLatest = true;
    QString siteFileName = QStringLiteral("default.sit");
};

// Icon of a search history entry: 12 + 3 x mode + state.
enum SearchState
{
    SearchStopped = 0,
    SearchRunningState = 1,
    SearchFinished = 2
};
inline int searchHistoryIcon(SearchKind searchMode, int state)
{
    return 12 + 3 * searchKindNumber(searchMode) + state;
}
