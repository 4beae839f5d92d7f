#pragma once

#include <QString>

class SearchHistoryNode;

// The values that describe the search that runs or ran last. One instance,
// owned by the controller; the names are the ones every subsystem uses.
struct CrawlState
{
    int SearchMode = 0; // 0 any picture, 1 thumbnails, 2 big size pictures
    bool StopRequested = false;
    bool SearchRunning = false;
    int PagesWaiting = 0;
    int PicturesWaiting = 0;
    int PicturesSaved = 0;
    int PicturesFailed = 0;
    int ElapsedSeconds = 0;
    qint64 BytesThisSecond = 0;
    bool TitleWanted = false;
    QString PageTitle;
    bool SubstringPhaseDone = false;
    bool ContinuedRun = false;
    SearchHistoryNode *CurrentSearchNode = nullptr;
    bool SearchDataChanged = false;
    bool HistoryChanged = false;
    bool CompanionSwitch = false;
    bool PngWanted = true;
    bool ShowSlotProgress = true;
    bool SlotHints = true;
    bool TrackLatest = true;
    QString SiteFileName = QStringLiteral("default.sit");
};

// Icons of the status line.
enum StatusIcon { StatusIdle = 0, StatusConnecting = 1, StatusDownloading = 2, StatusAnalysing = 3 };

// Icon of a search history entry: 12 + 3 x mode + state.
enum SearchState { SearchStopped = 0, SearchRunningState = 1, SearchFinished = 2 };
inline int SearchHistoryIcon(int searchMode, int state) { return 12 + 3 * searchMode + state; }
