#pragma once

#include <functional>

class QString;

class CrawlCounters;
class CrawlDisplay;
class CrawlStore;
class FetchSlots;
class SlotGauges;
class ParameterRecordKeeper;
class SearchHistory;
class SettingsStore;
class UserPrompts;
struct CrawlState;
struct SearchRun;
class ScriptedPages;
struct SystemSettings;

// The end of a run (stop, last request done, or No to the substring
// question) and the rules of closing the main window.
class SearchFinish
{
public:
    struct Parts
    {
        CrawlState &state;
        SearchRun &run;
        const SystemSettings &system;
        FetchSlots &fetch;
        SlotGauges &gauges;
        CrawlStore &store;
        SearchHistory &history;
        ParameterRecordKeeper &record;
        CrawlDisplay &display;
        UserPrompts &prompts;
        ScriptedPages &scripted;
        // Writes the system settings at exit.
        std::function<void()> saveSystemSettings;
        // Deletes the URL and site history files (clearallafterexit).
        std::function<void()> deleteHistoryFiles;
    };

    explicit SearchFinish(const Parts &parts);

    void stopSearch();
    // A fault no later request can get past (a full disk, a refused write,
    // a failing store, a proxy that refuses the login, a site that is
    // down): the search stops as Stop stops it, so what runs waits again
    // and nothing is counted failed, and the person is told why. The run
    // ended in error (CrawlDisplay::setRunFault); Continue finishes it once
    // the cause is gone. A write fault also names the disks the run writes
    // to with their free space.
    enum class Fault
    {
        Writing,
        Network
    };
    void stopOnFault(const QString &reason, Fault fault = Fault::Writing);
    // A stop asked for by a single key, which is easily pressed by mistake:
    // stops only once the person confirms.
    void stopSearchWhenConfirmed();
    // What a finished run leaves: its search to continue, or nothing (a
    // new search whose start address failed is removed after its finish).
    enum class Leaves
    {
        ItsSearch,
        Nothing
    };
    void finishSearch(Leaves leaves = Leaves::ItsSearch);

    // The closing rules: while a search runs, stopAndExitQuestion, and a
    // yes stops it; otherwise no question. Then the exit steps run;
    // recordWindowPlaces writes the tool windows' places into the system
    // settings first. True when the window may close.
    bool formClose(const std::function<void()> &recordWindowPlaces = {});
    static QString stopAndExitQuestion();

private:
    void putBackRunningRequests();
    // The reason with the free space of the disks the run writes to.
    QString withFreeSpace(const QString &reason) const;
    // Commits what the run wrote last; a failure ends the run in error.
    bool commitRun();
    void saveChangedSearch();
    void exitSteps(const std::function<void()> &recordWindowPlaces);

    Parts m_;
    // A fault has been told for the run ending now.
    bool m_faultTold = false;
};
