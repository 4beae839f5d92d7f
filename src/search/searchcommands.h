#pragma once

#include <QString>

#include <functional>

class CrawlCounters;
class CrawlDisplay;
class CrawlStore;
class FetchSlots;
class ParameterRecordKeeper;
class RunPreparation;
class Scheduler;
class SearchHistory;
class SettingsStore;
class UrlHistory;
class UserPrompts;
struct CrawlState;
struct SearchParameters;
struct SearchRun;
struct SystemSettings;

// The commands that start a search: get any picture, get thumbnails, get
// the big pictures of ticked thumbnails, and continue. They check the
// input, prepare folders, name the search, create its history entry and
// store and start the first request.
class SearchCommands
{
public:
    struct Parts
    {
        CrawlState &state;
        SearchRun &run;
        SearchParameters &parameters;
        const SystemSettings &system;
        SettingsStore &settingsStore;
        UrlHistory &urlHistory;
        SearchHistory &history;
        CrawlStore &store;
        FetchSlots &fetch;
        CrawlCounters &counters;
        ParameterRecordKeeper &record;
        RunPreparation &preparation;
        Scheduler &scheduler;
        CrawlDisplay &display;
        UserPrompts &prompts;
        // The Options dialog before a download; false cancels it.
        std::function<bool()> optionsBeforeSearch;
    };

    explicit SearchCommands(const Parts &parts);

    void GetAnyPictures();
    void GetThumbnails();
    void GetBigPictures();
    // "&Continue": when the selected history entry is a search.
    void Continue();

    // The warning texts of the start checks.
    static QString missingSubdirectoryText();
    static QString badSubdirectoryText();
    static QString missingUrlText();
    static QString noTickedThumbnailText();

private:
    bool StartSearch();
    void BeginRun();
    void NewSearchEntry(int icon);
    void PrepareBigPictures();

    Parts m_;
};
