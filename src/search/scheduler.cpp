#include "search/scheduler.h"

#include "history/searchhistory.h"
#include "history/uniquesearchname.h"
#include "html/linkrecord.h"
#include "html/pagescanhook.h"
#include "html/phrase.h"
#include "html/textdecoding.h"
#include "html/urlclass.h"
#include "html/urladdress.h"
#include "html/webaddress.h"
#include "net/fetchslots.h"
#include "net/responseheaders.h"
#include "pictures/picturefile.h"
#include "pictures/picturenames.h"
#include "platform/userprompts.h"
#include "search/crawlcounters.h"
#include "search/crawldisplay.h"
#include "search/crawlstate.h"
#include "search/foundrecordadmission.h"
#include "search/retrypolicy.h"
#include "search/parameterrecordkeeper.h"
#include "search/runpreparation.h"
#include "search/searchfinish.h"
#include "search/searchrun.h"
#include "search/sitewatch.h"
#include "settings/settingsrecords.h"
#include "store/crawlstore.h"
#include "store/searchstore.h"


#include <algorithm>
#include <tuple>

Scheduler::Scheduler(const Parts &parts)
    : m_(parts)
    , m_foundLists({parts.state, parts.admission, parts.fetch, parts.display},
                   [this](const QString &reason) { m_.finish.StopOnFault(reason); })
    , m_gate(parts.fetch)
{
    m_restTimer.setSingleShot(true);
    QObject::connect(&m_restTimer, &QTimer::timeout, &m_restTimer, [this] { wakeRested(); });
    QObject::connect(&m_gate, &HostGate::hostFreed, &m_gate, [this] { hostFreed(); });
}

void Scheduler::runStarted()
{
    m_.siteWatch.runStarted();
    m_resting.clear();
    m_restTimer.stop();
    m_gate.runStarted(m_.parameters);
    m_foundLists.clear();
    m_startRunning = false;
}

void Scheduler::startFirstRequest(const QByteArray &address, std::function<void()> start)
{
    m_startRunning = true;
    auto go = [this, address, start = std::move(start)] {
        if (!m_.state.Phase.going())
            return; // stopped while robots.txt was read: the address waits
        start();
        m_gate.started(address);
    };
    m_gate.admitFirst(address, go);
}

void Scheduler::SlotRequestDone(int slot, HttpClient *client)
{
    // A store that fails here would fail for every request after this one:
    // the search stops, and this request waits again with the others.
    try {
        completeRequest(slot, client);
    } catch (const std::exception &error) {
        m_.finish.StopOnFault(QString::fromUtf8(error.what()));
    }
    m_.siteWatch.forget(*client);
}

void Scheduler::completeRequest(int slot, HttpClient *client)
{
    CrawlState &state = m_.state;
    FetchSlots &fetch = m_.fetch;
    // Late events of abandoned requests: the finish already dealt with them.
    if (!state.Phase.going() || !fetch.activeClients().contains(client))
        return;

    if (client->outcome().proxyRefusedLogin()) {
        m_.finish.StopOnFault(QStringLiteral("The proxy refused the login"));
        return;
    }
    // Tried again and again, every address would end failed: the search
    // stops with them all waiting.
    if (m_.siteWatch.siteIsDown(*client)) {
        m_.finish.StopOnFault(QStringLiteral("Every request has failed for %1 s (%2): the site seems down")
                                  .arg(SiteWatch::kSiteDownMs / 1000)
                                  .arg(PassingFaultText(client->outcome())));
        return;
    }
    const QByteArray address = client->address();
    fetch.SetSlotGauge(slot, false, false, QString());
    const int level = fetch.slot(slot).Level;
    const bool page = ClassifyUrl(address) == UrlPage;
    if (startPageFailed(client))
        return;
    const bool triedAgain = m_.siteWatch.triedAgain(fetch.slot(slot), *client);
    restHostIfAsked(*client);

    if (page && !triedAgain) {
        // A redirected page is read where it ended: its relative links
        // belong to that address ("gallery" -> "gallery/").
        const QByteArray answeredFrom = CanonicalUrl(client->finalAddress());
        if (level == 1 && state.SearchMode != SearchKind::BigPictures
            && CanonicalUrl(address) == CanonicalUrl(m_.run.StartUrl))
            keepSiteOfStartPage(answeredFrom);
        // The request ends once the page's links are all admitted.
        analysePage(slot, answeredFrom, level, HeaderValue(client->headerLines(), "Content-Type"),
                    [this, slot, client, address] {
                        if (m_.state.ShowSlotProgress)
                            m_.fetch.SetSlotGauge(slot, false, false, QString());
                        endRequest(slot, client, false, address);
                    });
        return;
    }
    endRequest(slot, client, triedAgain, page ? address : QByteArray());
}

void Scheduler::endRequest(int slot, HttpClient *client, bool triedAgain, const QByteArray &page)
{
    // Free the slot in one step.
    FetchSlots &fetch = m_.fetch;
    if (triedAgain)
        retryWaitingRecord(slot, *client);
    else
        finishWaitingRecord(slot, *client, page);
    fetch.releaseClient(client);
    fetch.releaseSlot(slot);
    fetch.SetSlotGauge(slot, false, false, QString());
    FillSlots();
    finishOrWait();
}

void Scheduler::finishOrWait()
{
    FetchSlots &fetch = m_.fetch;
    if (!fetch.activeClients().isEmpty())
        return;
    // The first request waits for its host's robots.txt and delay: the
    // search has not begun.
    if (m_startRunning)
        return;
    if (!m_resting.isEmpty()) {
        m_.display.SetStatus(StatusIdle, QStringLiteral("Waiting to try %1 address(es) again").arg(m_resting.size()));
        return;
    }
    if (m_gate.holdsBack() && m_.store.WaitingPictureCount() + m_.store.WaitingPageCount() > 0) {
        m_.display.SetStatus(StatusIdle, QStringLiteral("Waiting until a server may be asked again"));
        return;
    }
    fetch.stopTicking();
    m_.display.clearSpeed();
    // Nothing runs, rests or is held back, yet addresses wait: none of them
    // could be started. That is a fault of the run, not an end of the
    // search: they stay waiting for a continue, and the run is not reported
    // finished.
    const qint64 left = m_.store.WaitingPictureCount() + m_.store.WaitingPageCount();
    if (left > 0) {
        m_.store.ReturnAllTaken();
        const QString reason = QStringLiteral("%1 addresses still waiting: none of them could be started").arg(left);
        m_.finish.FinishSearch();
        m_.display.SetStatus(StatusIdle, reason);
        m_.prompts.warn(reason);
        return;
    }
    m_.display.SetStatus(StatusIdle, QStringLiteral("Finished"));
    m_.finish.FinishSearch();
}

bool Scheduler::startPageFailed(HttpClient *client)
{
    // Only the first request of a new search: until it is answered the
    // search has nothing of its own.
    if (!std::exchange(m_startRunning, false))
        return false;
    const HttpOutcome &outcome = client->outcome();
    const QString why = outcome.failureText();
    if (why.isEmpty())
        return false;
    // A picture start refused by the size limits (or given up by the
    // search's own clock) was answered: its reason is listed as any
    // picture's, and the search stays to show it.
    if (m_.fetch.urlClassOf(client->address()) != UrlPage && outcome.aborted)
        return false;
    // Whatever the failure, nothing of the search is kept: a server that
    // may answer later is asked again by starting again, under a name its
    // start page then gives.
    const QString reason = outcome.transientFailure()
        ? QStringLiteral("Cannot fetch %1: %2. Nothing was kept; start the search again later.")
              .arg(QString::fromUtf8(client->address()), why)
        : QStringLiteral("Cannot fetch %1: %2").arg(QString::fromUtf8(client->address()), why);
    SearchHistory &history = m_.history;
    SearchHistoryNode *node = history.currentSearchNode();
    m_.display.setRunFailure(reason);
    m_.prompts.warn(reason);
    m_.fetch.stopTicking();
    // The finish finds the start address waiting again; with its search
    // removed there is nothing to continue.
    m_.finish.FinishSearch(SearchFinish::Leaves::Nothing);
    if (node) {
        const QString storePath = m_.store.isOpen() ? m_.store.path() : QString();
        m_.store.CloseSearchStore();
        if (!storePath.isEmpty())
            SearchStore::DeleteSearchStoreFile(storePath);
        history.removeSearchNode(node);
    }
    m_.display.SetStatus(StatusIdle, reason);
    return true;
}

void Scheduler::keepSiteOfStartPage(const QByteArray &answeredFrom)
{
    // Set before the page's links are admitted and kept in the search's
    // record when it is named, so a continued search stays on this site.
    m_.run.extras.siteRoot = SiteRootOf(answeredFrom);
    m_.run.StartSiteRoot = m_.run.extras.siteRoot;
    m_.admission.setStartSiteRoot(m_.run.StartSiteRoot);
}

std::optional<Scheduler::AddressRow> Scheduler::endRowOf(int slot, const HttpClient &client) const
{
    const SlotState &s = m_.fetch.slot(slot);
    if (s.EndKept)
        return std::nullopt;
    // The slots or the picture checks said why.
    if (!s.EndReason.isEmpty())
        return AddressRow{s.EndReason, s.EndRefused ? AddressEnd::RefusedBySize : AddressEnd::Failed,
                          s.EndRefused && s.EndBelowMinimum};
    const HttpOutcome &outcome = client.outcome();
    if (outcome.aborted)
        return s.picture ? std::optional(AddressRow{QStringLiteral("the transfer was aborted"), AddressEnd::Failed})
                         : std::nullopt;
    if (outcome.result != CURLE_OK || outcome.multiResult != CURLM_OK || outcome.httpStatus >= 400)
        return AddressRow{outcome.failureText(), AddressEnd::Failed};
    // A picture answered by a page never reaches the picture checks.
    if (s.picture && s.ResponseClass == UrlPage)
        return AddressRow{QStringLiteral("the answer was a page, not a picture"), AddressEnd::Failed};
    // Its document end neither kept it nor said why not: it has to end
    // somewhere all the same.
    if (s.picture)
        return AddressRow{QStringLiteral("no picture was taken in"), AddressEnd::Failed};
    return std::nullopt;
}

void Scheduler::listEnd(const QByteArray &address, bool picture, const AddressRow &row)
{
    m_.store.AppendFailure(address, row.reason, row.kind);
    m_.counters.addressEnded(picture, row.kind == AddressEnd::RefusedBySize     ? CrawlCounters::End::Refused
                                      : row.kind == AddressEnd::SkippedByRobots ? CrawlCounters::End::Skipped
                                                                                : CrawlCounters::End::Failed);
    if (row.kind == AddressEnd::RefusedBySize)
        m_.counters.picturesRefused(row.belowMinimum ? CrawlCounters::SizeFilter::BelowMinimumBytes
                                                     : CrawlCounters::SizeFilter::AboveMaximumBytes);
}

void Scheduler::analysePage(int slot, const QByteArray &address, int level, const QByteArray &contentType,
                            std::function<void()> then)
{
    CrawlState &state = m_.state;
    SearchRun &run = m_.run;
    const QByteArray document = m_.fetch.slot(slot).DocumentText;

    if (state.SubstringPhaseDone) {
        takeWholePage(document, address, slot, level, contentType, std::move(then));
        return;
    }

    // The first page of a search with substrings: only the link that holds
    // the phrase is followed. The phrase counts as settled once the page's
    // links are in.
    auto settled = [this, then = std::move(then)] {
        m_.state.SubstringPhaseDone = true;
        then();
    };
    QList<QByteArray> words;
    const int count = SplitPhrase(run.substringText.toUtf8(), words);
    const PhraseSpan span = LocatePhrase(m_.tagScanner, document, words, count,
                                         PageTitleRef{state.PageTitle, state.TitleWanted, CharsetOfContentType(contentType)});
    const QByteArray pinned = span.found() ? document.mid(span.start, span.end - span.start) : QByteArray();
    const QList<QByteArray> found = scanPage(pinned, address, level, contentType);
    if (state.TitleWanted) {
        state.PageTitle = SanitizeFileName(state.PageTitle).trimmed();
        m_.display.showSearchCaption();
        m_.display.enableFavoritesAdd();
    }
    if (!found.isEmpty()) {
        state.TitleWanted = true;
        NameSearch(slot);
        markRedirectEnd(slot, address);
        EnqueueFoundRecords(slot, found, level + 1, std::move(settled));
    } else if (!m_.prompts.confirm(
                   QStringLiteral("The substring may be not belong to current URL, do you want to clear it ?"))) {
        // The page was read; the search ends with it, nothing left waiting.
        if (const HttpClient *client = m_.fetch.clientOfSlot(slot))
            finishWaitingRecord(slot, *client, address);
        m_.finish.FinishSearch();
    } else {
        state.TitleWanted = true;
        run.extras.substringLines.clear();
        run.substringText.clear();
        m_.display.showSubstrings({});
        takeWholePage(document, address, slot, level, contentType, std::move(settled));
    }
}

void Scheduler::takeWholePage(const QByteArray &document, const QByteArray &address, int slot, int level,
                              const QByteArray &contentType, std::function<void()> then)
{
    const QList<QByteArray> found = scanPage(document, address, level, contentType);
    if (m_.state.TitleWanted)
        NameSearch(slot);
    if (m_.state.ShowSlotProgress)
        m_.fetch.SetSlotGauge(slot, true, true, QString::fromUtf8(address));
    markRedirectEnd(slot, address);
    EnqueueFoundRecords(slot, found, level + 1, std::move(then));
}

void Scheduler::finishWaitingRecord(int slot, const HttpClient &client, const QByteArray &page)
{
    // A page's links are all admitted by now: from here on it counts as
    // fetched (the start page has no document end to record it).
    if (!page.isEmpty())
        markFetched(page);
    const SlotState &s = m_.fetch.slot(slot);
    if (s.QueueKey <= 0)
        return;
    // The record goes with its end in the ledger: a row that says why, or
    // a page read. A picture without a row was saved or recorded as a
    // duplicate by its document end, its record gone with it already.
    const std::optional<AddressRow> row = endRowOf(slot, client);
    if (row)
        listEnd(CanonicalUrl(client.address()), s.picture, *row);
    if (s.picture) {
        m_.store.DeleteWaitingPicture(s.QueueKey);
    } else {
        // A page address that answered with a picture ended kept.
        if (!row && !s.EndKept) {
            m_.store.RecordPageRead();
            m_.counters.addressEnded(false, CrawlCounters::End::PageRead);
        }
        m_.store.DeleteWaitingPage(s.QueueKey);
    }
}

void Scheduler::retryWaitingRecord(int slot, const HttpClient &client)
{
    const SlotState &s = m_.fetch.slot(slot);
    if (s.picture)
        m_.store.RetryWaitingPicture(s.QueueKey);
    else
        m_.store.RetryWaitingPage(s.QueueKey);
    const qint64 rest = RestMs(s.Tries, RetryAfterMs(client.headerLines(), QDateTime::currentDateTimeUtc()), m_restPlan);
    m_resting.append(RestingRecord{QDeadlineTimer(rest), s.QueueKey, s.picture});
    armRestTimer();
}

void Scheduler::restHostIfAsked(const HttpClient &client)
{
    const HttpOutcome &outcome = client.outcome();
    if (outcome.result != CURLE_OK || (outcome.httpStatus != 429 && outcome.httpStatus != 503))
        return;
    const std::optional<qint64> asked = RetryAfterMs(client.headerLines(), QDateTime::currentDateTimeUtc());
    if (asked)
        m_gate.rest(client.address(), std::clamp<qint64>(*asked, 0, kLongestRestMs));
}

void Scheduler::hostFreed()
{
    if (!m_.state.Phase.going()) {
        m_gate.runEnded();
        return;
    }
    try {
        FillSlots();
        finishOrWait();
    } catch (const std::exception &error) {
        m_.finish.StopOnFault(QString::fromUtf8(error.what()));
    }
}

void Scheduler::armRestTimer()
{
    if (m_resting.isEmpty()) {
        m_restTimer.stop();
        return;
    }
    qint64 earliest = m_resting.first().due.remainingTime();
    for (const RestingRecord &record : std::as_const(m_resting))
        earliest = std::min(earliest, record.due.remainingTime());
    m_restTimer.start(int(std::clamp<qint64>(earliest, 0, kLongestRestMs)));
}

void Scheduler::wakeRested()
{
    // A stop leaves them taken; Continue returns every taken record.
    if (!m_.state.Phase.going()) {
        m_resting.clear();
        return;
    }
    try {
        for (auto it = m_resting.begin(); it != m_resting.end();) {
            if (!it->due.hasExpired()) {
                ++it;
                continue;
            }
            if (it->picture)
                m_.store.ReturnWaitingPicture(it->id);
            else
                m_.store.ReturnWaitingPage(it->id);
            it = m_resting.erase(it);
        }
        armRestTimer();
        FillSlots();
        finishOrWait();
    } catch (const std::exception &error) {
        m_.finish.StopOnFault(QString::fromUtf8(error.what()));
    }
}

void Scheduler::markRedirectEnd(int slot, const QByteArray &answeredFrom)
{
    // The address a redirection ended at is fetched as well as the one
    // asked for, so a link to either is not fetched again. It is recorded
    // before the page's links are admitted; the address asked for only
    // after, so a crash in between leaves that page to be read again.
    const HttpClient *client = m_.fetch.clientOfSlot(slot);
    if (client && CanonicalUrl(client->address()) != answeredFrom)
        markFetched(answeredFrom);
}

void Scheduler::markFetched(const QByteArray &answeredFrom)
{
    if (!m_.store.PageFetched(answeredFrom))
        m_.store.AppendFetchedPage(answeredFrom);
}

QList<QByteArray> Scheduler::scanPage(const QByteArray &text, const QByteArray &address, int level,
                                      const QByteArray &contentType)
{
    QList<QByteArray> found;
    m_.pageScanHook.scan(text, address, level, found, contentType);
    m_.counters.picturesRefused(CrawlCounters::SizeFilter::BelowGivenSize, m_.pageScanHook.picturesBelowMinimumSize());
    m_.counters.linkRefused(CrawlCounters::LinkFilter::Keyword, m_.pageScanHook.linksFailingKeywords());
    return found;
}

void Scheduler::NameSearch(int slot)
{
    CrawlState &state = m_.state;
    SearchHistory &history = m_.history;
    SearchRun &run = m_.run;

    state.TitleWanted = false;
    state.PageTitle = UniqueSearchName(state.PageTitle, history);
    // Before any picture of the start page is fetched; a later rename of
    // the search leaves its folder as it is.
    m_.preparation.settlePictureFolder(state.PageTitle, true);
    run.folderFollowsName = false;
    m_.display.showSearchCaption();
    m_.display.enableFavoritesAdd();

    if (SearchHistoryNode *node = history.lastSearch()) {
        history.setNodeText(node, state.PageTitle);
        history.setSelectedNode(node);
        history.setCurrentSearchNode(node);
    }
    m_.store.CloseSearchStore();
    if (!run.TemporaryStorePath.isEmpty())
        SearchStore::DeleteSearchStoreFile(run.TemporaryStorePath);
    run.TemporaryStorePath.clear();
    m_.store.CreateSearchStore(SearchStore::StorePath(history.mysearchFolder(), state.PageTitle));
    // The page being read waits, taken, in the new store until its links
    // are all admitted: killed before that, the search reads it again.
    const QByteArray start = CanonicalUrl(run.StartUrl);
    urlinfo record;
    record.Url = start;
    record.Kind = UrlPage;
    const qint64 key = m_.store.AppendWaitingPage(start, EncodeLinkRecord(record), 1);
    m_.counters.pageQueued();
    m_.store.TakeWaitingPage(key);
    m_.fetch.setQueueKey(slot, key);
    // Named, the search can be continued after a crash: its record exists
    // from now on, committed at once rather than with the next group.
    m_.record.save();
    m_.store.commitGroup();
}

void Scheduler::EnqueueFoundRecords(int slot, const QList<QByteArray> &found, int level, std::function<void()> then)
{
    m_foundLists.admit(slot, found, level, std::move(then));
}

bool Scheduler::startWaiting(bool picture)
{
    FetchSlots &fetch = m_.fetch;
    CrawlStore &store = m_.store;
    // Read before a slot is taken, so an empty or failing table leaves the
    // bookkeeping as it was.
    QByteArray str;
    qint64 id = 0;
    int level = 0;
    int tries = 0;
    QByteArray url;
    if (picture) {
        std::optional<WaitingPicture> record = store.FirstWaitingPicture();
        if (!m_gate.open())
            record = firstThatMayGo(record, [&](int t, const QByteArray &u) { return store.FirstWaitingPictureFrom(t, u); },
                                    true);
        if (!record)
            return false;
        std::tie(url, str, id, tries) = std::tuple(record->Url, record->Str, record->id, record->Tries);
    } else {
        std::optional<WaitingPage> record = store.FirstWaitingPage();
        if (!m_gate.open()) {
            record = firstThatMayGo(record, [&](int t, const QByteArray &u) { return store.FirstWaitingPageFrom(t, u); },
                                    false);
        }
        // A page a redirection already led to while it waited is not asked
        // for again.
        while (record && store.PageFetched(record->Url)) {
            endAsReadElsewhere(record->id);
            record = store.FirstWaitingPage();
        }
        if (!record)
            return false;
        std::tie(url, str, id, level, tries) = std::tuple(record->Url, record->Str, record->id, record->Level, record->Tries);
    }
    if (fetch.freeCount() == 0)
        return false;
    // The record stays, taken, until its request has ended: a program
    // killed meanwhile finds it waiting again. Taken before the slot, so a
    // store that fails leaves the bookkeeping as it was and nothing runs
    // twice.
    if (picture)
        store.TakeWaitingPicture(id);
    else
        store.TakeWaitingPage(id);
    const int slot = fetch.takeFreeSlot(picture);
    if (m_.state.ShowSlotProgress)
        fetch.SetSlotGauge(slot, true, true, QString::fromUtf8(DecodeLinkRecord(str).Url));
    fetch.StartFetch(str, slot, level, true, id);
    fetch.setTries(slot, tries);
    m_gate.started(url);
    return true;
}

template <typename Record, typename From>
std::optional<Record> Scheduler::firstThatMayGo(std::optional<Record> record, From from, bool picture)
{
    // Each step leaves a record behind for good or skips past a whole host:
    // a crawl of one held host costs a look or two, not a walk of its table.
    while (record) {
        if (!picture && m_.store.PageFetched(record->Url)) {
            endAsReadElsewhere(record->id);
            record = from(record->Tries, record->Url);
            continue;
        }
        switch (m_gate.verdict(record->Url)) {
        case HostGate::Verdict::Go:
            return record;
        case HostGate::Verdict::Forbidden:
            listEnd(record->Url, picture,
                    AddressRow{QStringLiteral("skipped: robots.txt disallows it"), AddressEnd::SkippedByRobots});
            dropWaitingRecord(record->id, picture);
            record = from(record->Tries, record->Url);
            break;
        case HostGate::Verdict::Held:
            record = from(record->Tries, HostGate::PastHost(HostGate::HostOf(record->Url)));
            break;
        }
    }
    return record;
}

void Scheduler::dropWaitingRecord(qint64 id, bool picture)
{
    if (picture)
        m_.store.DeleteWaitingPicture(id);
    else
        m_.store.DeleteWaitingPage(id);
}

void Scheduler::endAsReadElsewhere(qint64 id)
{
    m_.store.RecordPageRead();
    m_.store.DeleteWaitingPage(id);
    m_.counters.addressEnded(false, CrawlCounters::End::PageRead);
}

void Scheduler::fill(bool pictures)
{
    FetchSlots &fetch = m_.fetch;
    CrawlStore &store = m_.store;
    const qint64 waiting = pictures ? store.WaitingPictureCount() : store.WaitingPageCount();
    const qint64 k = std::min<qint64>(waiting, fetch.freeCount());
    if (fetch.busyCount() >= m_.parameters.thread_num || k <= 0)
        return;
    for (qint64 i = 0; i < k; ++i) {
        if (!startWaiting(pictures))
            return;
    }
}

void Scheduler::FillSlots()
{
    FetchSlots &fetch = m_.fetch;
    if (!m_.parameters.ispicfirst && fetch.pagesInFlight() == 0 && fetch.freeCount() > 0
        && m_.store.WaitingPageCount() > 0)
        startWaiting(false);
    fill(true);
    fill(false);
}

void Scheduler::ContinueRun()
{
    m_.display.setRunFailure({});
    CrawlState &state = m_.state;
    FetchSlots &fetch = m_.fetch;
    SearchParameters &p = m_.parameters;
    SearchRun &run = m_.run;
    SearchHistory &history = m_.history;

    // The folder the search's record keeps; a record without one (never
    // written so) takes the search's name.
    run.folderFollowsName = run.extras.pictureFolder.isEmpty();
    m_.preparation.settlePictureFolder(state.PageTitle, true);
    run.folderFollowsName = false;
    // A killed run may have left a picture between its two names.
    RecoverPictureFiles(run.DiskDirectory, [this, &run](const QString &name) {
        return m_.store.PictureNamed(run.DiskDirectory, name);
    });
    // The phrase was settled on the first page, also when a crash came
    // before the record said so.
    state.SubstringPhaseDone = true;
    if (state.SearchMode == SearchKind::Thumbnails)
        run.keepFiltersAside(p);
    m_.preparation.prepareRunSettings();
    runStarted();

    fetch.resetSlots(p.thread_num);
    fetch.setStartAddress(run.StartUrl);
    state.Phase.begin(true);
    m_.display.setRunningCommandStates(true);

    SearchHistoryNode *selected = history.selectedNode();
    if (selected && !selected->isRoot()) {
        history.setNodeImage(selected, SearchHistoryIcon(state.SearchMode, SearchRunningState));
        history.setCurrentSearchNode(selected);
    }

    fetch.startTicking();
    try {
        // Records a killed run had taken wait again.
        m_.store.ReturnAllTaken();
        // The counts are what the store holds, over every run of the
        // search: a group of writes lost to a full disk or a kill leaves
        // the counts of a run ahead of them.
        m_.counters.restore(CrawlCounters::FromLedger(m_.store.Ledger(), m_.store.PictureCount(),
                                                      m_.counters.values().ElapsedSeconds));
        if (m_.store.WaitingPageCount() > 0)
            startWaiting(false);
        fill(true);
        fill(false);
    } catch (const std::exception &error) {
        m_.finish.StopOnFault(QString::fromUtf8(error.what()));
    }
}
