#pragma once

#include "search/steps/foundlistqueue.h"
#include "search/steps/stylesheets.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <QString>

#include <functional>
#include <optional>

class AddressEnds;
class CrawlCounters;
class CrawlDisplay;
class CrawlStore;
class FetchSlots;
class SlotGauges;
class FoundRecordAdmission;
class PageScanHook;
class ParameterRecordKeeper;
class RunPreparation;
class ScriptedPages;
class SearchHistory;
class TagScanner;
class UserPrompts;
struct CrawlState;
struct SearchParameters;
struct SearchRun;

// A page read: its scan (through the substring phrase on a search's first
// page), the search's name from its title, and the admission of what it
// links to one level deeper, with the pictures its style sheets name: the
// page's admission waits for its sheets, so its slot stays taken until
// they are read.
class PageAnalysis
{
public:
    struct Parts
    {
        CrawlState &state;
        SearchRun &run;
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
        CrawlDisplay &display;
        UserPrompts &prompts;
        AddressEnds &ends;
        ScriptedPages &scripted;
        const SearchParameters &parameters;
    };
    PageAnalysis(const Parts &parts, FoundListQueue::Fault onFault);

    // The page read on slot, answered from address; contentType: the
    // response's Content-Type value (its charset reads the title). Then runs
    // once the page's links are all admitted; searchEnds instead when the
    // user answers No to the substring question (the search ends with this
    // page). With the scripts option the page is rendered first, so either
    // may run later, and neither does if the run ended meanwhile.
    void analyse(int slot, const QByteArray &address, int level, const QByteArray &contentType,
                 std::function<void()> then, std::function<void()> searchEnds);
    // "Within The Web" means the site the start page ended up on after its
    // redirections (http to https, a host to its www host), not the one typed.
    void keepSiteOfStartPage(const QByteArray &answeredFrom);
    // Names the search after the page title read on slot and re-creates its
    // store under that name.
    void nameSearch(int slot);
    // Admits a found list, a slice at a time; then runs once all of it is in.
    void admit(int slot, const QList<QByteArray> &found, int level, std::function<void()> then);
    void setAdmissionSlice(qint64 milliseconds) { m_foundLists.setSlice(milliseconds); }
    // A run begins: found lists of an earlier one are dropped.
    void runStarted();
    // Style sheets this says no to are not read.
    void setStyleSheetsForbidden(std::function<bool(const QByteArray &address)> forbidden)
    {
        m_styleSheets.setForbidden(std::move(forbidden));
    }

private:
    enum class Outcome
    {
        Admitting,
        SearchEnds
    };
    Outcome analyseDocument(int slot, const QByteArray &document, const QByteArray &address, int level,
                            const QByteArray &contentType, std::function<void()> then);
    QList<QByteArray> scanPage(const QByteArray &text, const QByteArray &address, int level,
                               const QByteArray &contentType);
    // A page of a big-pictures run, behind a ticked thumbnail: the one
    // picture it stands for, and its page links only within the extended
    // depth, so the gallery's index and its thumbnails are not read again.
    QList<QByteArray> scanPageBehindThumbnail(const QByteArray &text, const QByteArray &address, int level,
                                              const QByteArray &contentType);
    // Scans the whole page, names the search when a title is wanted and
    // queues what the page links to one level deeper.
    void takeWholePage(const QByteArray &document, const QByteArray &address, int slot, int level,
                       const QByteArray &contentType, std::function<void()> then);
    void markRedirectEnd(int slot, const QByteArray &answeredFrom);

    // A page read without its scripts, or rendered with some of its
    // requests refused, and why.
    struct UnrenderedPage
    {
        QByteArray address;
        QByteArray referrer;
        QString reason;
        bool rendered = false;
    };
    void noteUnrendered(const UnrenderedPage &page);
    void writeNote(const UnrenderedPage &page);

    Parts m_;
    FoundListQueue m_foundLists;
    StyleSheets m_styleSheets;
    // The start page's note, until the search has its own store.
    std::optional<UnrenderedPage> m_unrenderedStartPage;
    // The big pictures of the search's thumbnails, read once a big run.
    std::optional<QSet<QByteArray>> m_thumbnailPairs;
};
