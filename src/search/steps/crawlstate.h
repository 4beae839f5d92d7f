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
    SearchKind SearchMode = SearchKind::AnyPicture;
    RunPhase Phase;
    // The search's name.
    QString PageTitle;
    // The title of the page that names the search, as read; empty until
    // then or when the page has none.
    QString StartPageTitle;
    bool SubstringPhaseDone = false;
    bool SearchDataChanged = false;
    bool CompanionSwitch = false;
    bool PngWanted = true;
    bool ShowSlotProgress = true;
    bool SlotHints = true;
    bool TrackLatest = true;
    QString SiteFileName = QStringLiteral("default.sit");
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
