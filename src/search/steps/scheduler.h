#pragma once

#include "search/steps/addressends.h"
#include "search/steps/pageanalysis.h"
#include "search/steps/retryrests.h"
#include "search/steps/slotfilling.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

class CrawlCounters;
class CrawlDisplay;
class CrawlStore;
class FetchSlots;
class SlotGauges;
class FoundRecordAdmission;
class HttpClient;
class PageScanHook;
class ParameterRecordKeeper;
class RunPreparation;
class ScriptedPages;
class SearchFinish;
class SearchHistory;
class SiteWatch;
class TagScanner;
class UserPrompts;
struct CrawlState;
struct SearchParameters;
struct SearchRun;

// Request completion, which only routes: every request of a search ends in
// slotRequestDone, and goes to the page analysis (a page read), to the
// retry rests (a passing fault) or straight to its end in the ledger; its
// slot is freed and the slot filling starts what waits. When no request is
// left the search has finished. It also starts a run, new or continued.
class Scheduler
{
public:
    // What the scheduler works with; each is owned elsewhere.
    struct Parts
    {
        CrawlState &state;
        SearchRun &run;
        const SearchParameters &parameters;
        CrawlCounters &counters;
        FetchSlots &fetch;
        SlotGauges &gauges;
        CrawlStore &store;
        FoundRecordAdmission &admission;
        TagScanner &tagScanner;
        PageScanHook &pageScanHook;
        SearchHistory &history;
        RunPreparation &preparation;
        ParameterRecordKeeper &record;
        SearchFinish &finish;
        SiteWatch &siteWatch;
        CrawlDisplay &display;
        UserPrompts &prompts;
        ScriptedPages &scripted;
    };

    explicit Scheduler(const Parts &parts);

    // Longest stretch of admitting a found list before other events run;
    // tests make it 0 to see events between any two records.
    void setAdmissionSlice(qint64 milliseconds) { m_analysis.setAdmissionSlice(milliseconds); }

    void slotRequestDone(int slot, HttpClient *client);
    // Admits the list found on the page read on slot, a slice at a time;
    // then runs once all of it is in, unless the run ended meanwhile.
    void enqueueFoundRecords(int slot, const QList<QByteArray> &found, int level, std::function<void()> then = {});
    // Names the search after the page title read on slot and re-creates its
    // store under that name.
    void nameSearch(int slot);
    // Store errors reach the caller.
    void fillSlots();
    // The start every run shares, new or continued: what an earlier run
    // left is forgotten, the slots are made afresh for the start address
    // and the run's phase begins.
    void beginRun(bool continued);
    // Restarts a search from its waiting tables (Continue, big pictures).
    void continueRun();
    // A run begins: faults and resting records of an earlier one do not
    // count (Continue returns every taken record).
    void runStarted();
    // Starts the first request of a new search, to address: at once, or
    // once its host's robots.txt has been read when that is obeyed and the
    // host's delay since has passed. The start address itself is the
    // user's choice and is fetched whatever the file says.
    void startFirstRequest(const QByteArray &address, std::function<void()> start);
    // A host's delay, its robots.txt or its rest will let waiting records
    // go later: the run is not over while nothing runs.
    bool waitingForAHost() const { return m_filling.holdsBack(); }
    // Rests after the first and second passing fault; tests shorten them.
    void setRestPlan(const RetryRests::Plan &plan) { m_rests.setPlan(plan); }
    // Records resting after a passing fault until they are tried again.
    qsizetype restingCount() const { return m_rests.count(); }

private:
    void completeRequest(int slot, HttpClient *client);
    // The waiting record of the request goes (or rests), its slot is freed
    // and the free slots are filled again.
    void endRequest(int slot, HttpClient *client, bool triedAgain, const QByteArray &page);
    // Slots were freed or records may go again: the slots are filled, and
    // the run finishes when nothing is left.
    void slotsFreed();
    // Starts what the free slots may take; a request running wakes a resting run.
    void fill();
    // A held host may go: the slots are filled again.
    void hostFreed();
    // The row a finished request's address is listed with, if it ended
    // failed or refused; none for a page read or a picture kept (its
    // document end noted either on the slot).
    std::optional<AddressRow> endRowOf(int slot, const HttpClient &client) const;
    // The request's answer is a page that came whole enough to be read.
    bool answeredWithPage(int slot, const HttpClient &client) const;
    // A new search whose start address brought no answer ends at once with
    // the reason, said once, and leaves nothing behind; true when it did.
    // Why a start page's 401 or 407 came, in words: which login the site or
    // the proxy refused; empty for another answer.
    static QString loginRefusalText(const HttpClient *client);
    bool startPageFailed(HttpClient *client);
    // A request has ended: its waiting record goes with its end in the
    // ledger (a page's address, when given, is recorded as fetched first).
    void finishWaitingRecord(int slot, const HttpClient &client, const QByteArray &page);
    // With no request left the search finishes, unless records still rest:
    // then it waits for them.
    void finishOrWait();

    Parts m_;
    AddressEnds m_ends;
    PageAnalysis m_analysis;
    RetryRests m_rests;
    SlotFilling m_filling;
    // The first request of a new search runs: its failure is the search's.
    bool m_startRunning = false;
};
