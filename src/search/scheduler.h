#pragma once

#include "search/foundlistqueue.h"
#include "search/hostgate.h"
#include "search/retrypolicy.h"
#include "store/storerecords.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

class CrawlCounters;
class CrawlDisplay;
class CrawlStore;
class FetchSlots;
class FoundRecordAdmission;
class HttpClient;
struct HttpOutcome;
class PageScanHook;
class ParameterRecordKeeper;
class RunPreparation;
class SearchFinish;
class SearchHistory;
class SiteWatch;
class TagScanner;
class UserPrompts;
struct CrawlState;
struct SearchParameters;
struct SearchRun;

// Request completion and the choice of what is fetched next. Every request
// of a search ends in SlotRequestDone: a page is scanned and its addresses
// are admitted into the waiting tables, the slot is freed, and the free
// slots are filled again, waiting pictures before waiting pages. When no
// request is left the search has finished.
class Scheduler
{
public:
    // What the scheduler works with; each is owned elsewhere.
    struct Parts
    {
        CrawlState &state;
        SearchRun &run;
        SearchParameters &parameters; // a thumbnails run sets its filters aside
        CrawlCounters &counters;
        FetchSlots &fetch;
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
    };

    explicit Scheduler(const Parts &parts);

    // Longest stretch of admitting a found list before other events run;
    // tests make it 0 to see events between any two records.
    void setAdmissionSlice(qint64 milliseconds) { m_foundLists.setSlice(milliseconds); }

    void SlotRequestDone(int slot, HttpClient *client);
    // Admits the list found on the page read on slot, a slice at a time;
    // then runs once all of it is in, unless the run ended meanwhile.
    void EnqueueFoundRecords(int slot, const QList<QByteArray> &found, int level, std::function<void()> then = {});
    // Names the search after the page title read on slot and re-creates its
    // store under that name.
    void NameSearch(int slot);
    // Store errors reach the caller.
    void FillSlots();
    // Restarts a search from its waiting tables (Continue, big pictures).
    void ContinueRun();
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
    bool waitingForAHost() const { return m_gate.holdsBack(); }
    // Rests after the first and second passing fault; tests shorten them.
    void setRestPlan(const std::array<qint64, kTriesBeforeFailing - 1> &plan) { m_restPlan = plan; }
    // Records resting after a passing fault until they are tried again.
    qsizetype restingCount() const { return m_resting.size(); }

private:
    void completeRequest(int slot, HttpClient *client);
    // The row a finished request's address is listed with, if it ended
    // failed or refused; none for a page read or a picture kept (its
    // document end noted either on the slot).
    struct AddressRow
    {
        QString reason;
        AddressEnd kind = AddressEnd::Failed;
        bool belowMinimum = false; // a size refusal by the minimum, not the maximum
    };
    std::optional<AddressRow> endRowOf(int slot, const HttpClient &client) const;
    // Writes the row and counts it: the one place an address is listed.
    void listEnd(const QByteArray &address, bool picture, const AddressRow &row);
    QList<QByteArray> scanPage(const QByteArray &text, const QByteArray &address, int level,
                               const QByteArray &contentType);
    // Scans the whole page, names the search when a title is wanted and
    // queues what the page links to one level deeper.
    void takeWholePage(const QByteArray &document, const QByteArray &address, int slot, int level,
                       const QByteArray &contentType, std::function<void()> then);
    // contentType: the response's Content-Type value (its charset reads the
    // title). then ends the request once the page's links are admitted; a
    // search that ends with the page never runs it.
    void analysePage(int slot, const QByteArray &address, int level, const QByteArray &contentType,
                     std::function<void()> then);
    // The waiting record of the request goes (or rests), its slot is freed
    // and the free slots are filled again.
    void endRequest(int slot, HttpClient *client, bool triedAgain, const QByteArray &page);
    // A new search whose start address brought no answer ends at once with
    // the reason, said once, and leaves nothing behind; true when it did.
    bool startPageFailed(HttpClient *client);
    // "Within The Web" means the site the start page ended up on after its
    // redirections (http to https, a host to its www host), not the one typed.
    void keepSiteOfStartPage(const QByteArray &answeredFrom);
    void markRedirectEnd(int slot, const QByteArray &answeredFrom);
    void markFetched(const QByteArray &address);
    // A request has ended: its waiting record goes with its end in the
    // ledger (a page's address, when given, is recorded as fetched first).
    void finishWaitingRecord(int slot, const HttpClient &client, const QByteArray &page);
    // A waiting page found read already under the address a redirection
    // led to leaves its table as read.
    void endAsReadElsewhere(qint64 id);
    // The request met a passing fault: its record rests, one try more, for
    // the server's Retry-After or the plan's time, then waits again.
    void retryWaitingRecord(int slot, const HttpClient &client);
    // Returns the records whose rest is over to their tables and fills the
    // slots with them.
    void wakeRested();
    // Times the next wake-up for the earliest rest to end.
    void armRestTimer();
    // With no request left the search finishes, unless records still rest:
    // then it waits for them.
    void finishOrWait();
    // Starts the first waiting picture or page on the free slot on top.
    bool startWaiting(bool picture);
    // From record on, the first waiting record whose host may be asked now;
    // on the way, pages fetched already and addresses robots.txt forbids
    // leave their table.
    template <typename Record, typename From>
    std::optional<Record> firstThatMayGo(std::optional<Record> record, From from, bool picture);
    void dropWaitingRecord(qint64 id, bool picture);
    // A server that answered 429 or 503 with Retry-After is left alone
    // that long, whichever of its addresses is next.
    void restHostIfAsked(const HttpClient &client);
    // A held host may go: the slots are filled again.
    void hostFreed();
    // Fills free slots from one waiting table.
    void fill(bool pictures);


    struct RestingRecord
    {
        QDeadlineTimer due;
        qint64 id = 0;
        bool picture = false;
    };

    Parts m_;
    std::array<qint64, kTriesBeforeFailing - 1> m_restPlan = kRestMs;
    QList<RestingRecord> m_resting;
    FoundListQueue m_foundLists;
    QTimer m_restTimer;
    HostGate m_gate;
    // The first request of a new search runs: its failure is the search's.
    bool m_startRunning = false;
};
