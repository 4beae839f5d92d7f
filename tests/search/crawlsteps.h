#pragma once

#include "history/searchhistory.h"
#include "html/pagescanhook.h"
#include "html/tagscanner.h"
#include "net/fetchcontext.h"
#include "net/fetchslots.h"
#include "pictures/pictureintake.h"
#include "search/steps/crawlcounters.h"
#include "search/steps/crawlstate.h"
#include "search/steps/bigpicturethumbnails.h"
#include "search/steps/documentend.h"
#include "search/steps/foundrecordadmission.h"
#include "search/steps/parameterrecordkeeper.h"
#include "search/steps/runpreparation.h"
#include "search/steps/scheduler.h"
#include "search/steps/scriptedpages.h"
#include "search/steps/searchfinish.h"
#include "search/steps/searchrun.h"
#include "search/steps/sitewatch.h"
#include "search/steps/slotgauges.h"
#include "settings/settingsrecords.h"

#include "loopbackservers.h"
#include "support/fakecrawlstore.h"
#include "support/gate.h"
#include "support/recordingdisplay.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <mutex>
#include <string>

// A loopback site where every address waits at a gate before it is answered,
// except the ones a test has answered at once. Requests the steps start stay
// in flight, so the slots show what the steps chose, not what happened to
// finish first.
class HeldSite
{
public:
    HeldSite();
    ~HeldSite();

    void answerAtOnce(const std::string &path, const std::string &body, const std::string &type);
    QByteArray url(const std::string &path) const { return m_server.url(path); }
    // Requests waiting at the gate now.
    int held() const { return m_gate.held(); }
    void open() { m_gate.open(); }

private:
    Gate m_gate;
    std::mutex m_mutex;
    std::map<std::string, std::pair<std::string, std::string>> m_atOnce;
    LoopbackHttpServer m_server;
};

// The steps of a search wired by the controller's own wiring (request ends
// reach the document end and the scheduler), with the store,
// the windows and the questions faked; the fetch slots are real and fetch
// from a HeldSite.
struct CrawlSteps
{
    CrawlSteps();

    // A search named "None" in the history and its store, running with every
    // slot free; pictures go below the sandbox.
    void beginRunning(SearchKind mode = SearchKind::AnyPicture);

    // Appends a waiting picture found on pageUrl; returns its address.
    QByteArray waitPicture(const QByteArray &url, const QByteArray &pageUrl);

    // Link records as a page at the site's root would give them.
    QByteArray linkRecord(const std::string &path) const;
    void waitingPictures(const QList<std::string> &paths);
    void waitingPages(const QList<std::string> &paths, int level);
    // Starts a request on the next free slot as the scheduler does.
    HttpClient *startRequest(const std::string &path, int level);

    // The address each slot fetches, slots 1 to 8 ("" for a free slot).
    QList<QByteArray> slotAddresses() const;
    QList<QByteArray> urls(const QList<std::string> &paths) const;
    QList<QByteArray> waitingPictureUrls();
    QList<QByteArray> waitingPageUrls();
    // Records whose request runs: they stay in their table until it ends.
    QList<QByteArray> takenUrls();
    SearchHistoryNode *searchNode() const { return history.lastSearch(); }

    // Reads the open store's parameter record back.
    struct ReadRecord
    {
        SearchExtras extras;
        RunRecord run;
        SearchParameters parameters;
    };
    ReadRecord readRecord();

    struct StateContext : FetchContext
    {
        explicit StateContext(const CrawlState &s)
            : state(s)
        { }
        bool stopRequested() const override { return state.phase.stopRequested(); }
        bool thumbnailsRun() const override { return state.searchMode == SearchKind::Thumbnails; }
        const CrawlState &state;
    };

    Sandbox sandbox;
    HeldSite site;
    CrawlState state;
    SearchRun run;
    SearchParameters parameters;
    SystemSettings system;
    CrawlCounters counters;
    FakeCrawlStore store;
    RecordingDisplay display;
    ScriptedPrompts prompts;
    StateContext context{state};
    FetchSlots fetch{context, parameters, system};
    SlotGauges gauges{state};
    SearchHistory history;
    TagScanner tagScanner;
    PageScanHook pageScanHook{tagScanner, run.scanSettings,
                              PageTitleRef{state.startPageTitle, state.phase.titleWanted()}};
    FoundRecordAdmission admission{store, counters, parameters, run.extras};
    PictureIntake intake;
    ParameterRecordKeeper record{store, run, state, counters, parameters};
    RunPreparation preparation{run, parameters, intake, admission};
    SearchFinish finish;
    SiteWatch siteWatch{run};
    BigPictureThumbnails bigThumbnails{{state, store, parameters, system}};
    ScriptedPages scripted{parameters, system, run};
    Scheduler scheduler;
    DocumentEnd documentEnd;
};
