#pragma once

#include <QString>

#include <functional>

class BigPictureThumbnails;
class CrawlCounters;
class CrawlDisplay;
class CrawlStore;
class FetchSlots;
class SlotGauges;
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
        SlotGauges &gauges;
        CrawlCounters &counters;
        ParameterRecordKeeper &record;
        RunPreparation &preparation;
        Scheduler &scheduler;
        CrawlDisplay &display;
        UserPrompts &prompts;
        BigPictureThumbnails &bigThumbnails;
        // The Options dialog before a download; false cancels it.
        std::function<bool()> optionsBeforeSearch;
    };

    explicit SearchCommands(const Parts &parts);

    void getAnyPictures();
    void getThumbnails();
    void getBigPictures();
    // "&Continue": when the selected history entry is a search.
    void continueSearch();

    // The warning texts of the start checks.
    static QString badSubdirectoryText();
    static QString missingUrlText();
    static QString noTickedThumbnailText();
    // Ticked thumbnails whose links all lead to pages, with no extended
    // depth to follow them.
    static QString nothingToFetchText();
    static QString unsupportedSchemeText(const QString &address, const QString &scheme);
    // Told when the typed text cannot be a web address (words, a space in
    // the host).
    static QString notAnAddressText(const QString &typed);
    // Asked before a new search pushes the oldest one, whose store holds
    // pictures (pictures < 0: a store that could not be read), out of a
    // full history; No keeps it and refuses the new search.
    static QString removeOldestSearchQuestion(const QString &name, qint64 pictures, int capacity);
    static bool isRemoveOldestSearchQuestion(const QString &text);
    static QString oldestSearchKeptText(const QString &name);

private:
    void keepOpenSearchRecord();
    bool startSearch();
    void beginRun();
    // A history entry and its store under a unique form of name: "None"
    // until a start page gives its title.
    // finalName: the search is named for good (a picture start address).
    void newSearchEntry(int icon, const QString &name, bool finalName);
    void prepareBigPictures();
    // Records the URL box in the URL history, warning when the file could
    // not be written.
    void recordStartAddress();
    // Takes a user name and password out of the URL box into the login of
    // the requests, before the address is recorded, shown or stored.
    void takeLoginFromAddress();
    // True unless a full history would lose a search with pictures and the
    // user said No (told why).
    bool mayRemoveOldestSearch();

    Parts m_;
    bool m_urlHistoryFailureTold = false;
};
