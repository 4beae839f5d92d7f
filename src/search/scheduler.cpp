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

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <tuple>

Scheduler::Scheduler(const Parts &parts)
    : m_(parts)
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
}

void Scheduler::startFirstRequest(const QByteArray &address, std::function<void()> start)
{
    auto go = [this, address, start = std::move(start)] {
        if (!m_.state.SearchRunning || m_.state.StopRequested)
            return; // stopped while robots.txt was read: the address waits
        start();
        m_gate.started(address);
    };
    if (!m_gate.readRobotsFirst(address, go))
        go();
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
    if (state.StopRequested || !state.SearchRunning || !fetch.activeClients().contains(client))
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

    // A picture answered by an error page never reaches the picture
    // checks (the answer is a page), so its failure is kept here too.
    if (!page && !triedAgain && fetch.slot(slot).ResponseClass == UrlPage)
        recordFailure(*client);
    if (page && !triedAgain) {
        recordFailure(*client);
        bool finished = false;
        // A redirected page is read where it ended: its relative links
        // belong to that address ("gallery" -> "gallery/").
        const QByteArray answeredFrom = CanonicalUrl(client->finalAddress());
        analysePage(slot, answeredFrom, level, HeaderValue(client->headerLines(), "Content-Type"), finished);
        if (finished || state.StopRequested)
            return;
        if (state.ShowSlotProgress)
            fetch.SetSlotGauge(slot, false, false, QString());
    }

    // Free the slot in one step.
    if (!fetch.activeClients().contains(client))
        return;
    if (triedAgain)
        retryWaitingRecord(slot, *client);
    else
        finishWaitingRecord(slot, page ? address : QByteArray());
    fetch.releaseClient(client);
    fetch.releaseSlot(slot);
    fetch.SetSlotGauge(slot, false, false, QString());
    if (state.StopRequested)
        return;

    FillSlots();
    finishOrWait();
}

void Scheduler::finishOrWait()
{
    FetchSlots &fetch = m_.fetch;
    if (!fetch.activeClients().isEmpty() || !m_.state.SearchRunning || m_.state.StopRequested)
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
    m_.display.SetStatus(StatusIdle, QStringLiteral("Finished"));
    m_.display.clearSpeed();
    m_.counters.runEnded();
    m_.finish.FinishSearch();
}

bool Scheduler::startPageFailed(HttpClient *client)
{
    CrawlState &state = m_.state;
    // Only a new search's first page: it has no name yet and waits for it.
    if (state.ContinuedRun || !state.TitleWanted || state.SearchMode == SearchKind::BigPictures)
        return false;
    const QString why = client->outcome().failureText();
    if (why.isEmpty())
        return false;
    const QString reason = QStringLiteral("Cannot fetch %1: %2").arg(QString::fromUtf8(client->address()), why);
    SearchHistory &history = m_.history;
    SearchHistoryNode *node = history.currentSearchNode();
    const bool worthContinuing = client->outcome().transientFailure();
    m_.display.setRunFailure(reason);
    m_.prompts.warn(reason);
    // A server that may answer later leaves a stopped search to continue;
    // anything else (no such page, a certificate not trusted) leaves nothing.
    state.StopRequested = worthContinuing;
    m_.fetch.stopTicking();
    m_.finish.FinishSearch();
    if (!worthContinuing && node) {
        const QString storePath = m_.store.isOpen() ? m_.store.path() : QString();
        m_.store.CloseSearchStore();
        if (!storePath.isEmpty())
            SearchStore::DeleteSearchStoreFile(storePath);
        history.removeSearchNode(node);
    }
    m_.display.SetStatus(StatusIdle, reason);
    return true;
}

void Scheduler::recordFailure(const HttpClient &client)
{
    // A page is still read after this: an error page may link on.
    const HttpOutcome &outcome = client.outcome();
    if (outcome.aborted)
        return; // the fetch slots told why
    if (outcome.result != CURLE_OK || outcome.multiResult != CURLM_OK || outcome.httpStatus >= 400)
        m_.store.AppendFailure(CanonicalUrl(client.address()), outcome.failureText());
}

void Scheduler::analysePage(int slot, const QByteArray &address, int level, const QByteArray &contentType,
                            bool &finished)
{
    CrawlState &state = m_.state;
    SearchRun &run = m_.run;
    const QByteArray document = m_.fetch.slot(slot).DocumentText;

    if (state.SubstringPhaseDone) {
        takeWholePage(document, address, slot, level, contentType);
        return;
    }

    // The first page of a search with substrings: only the link that holds
    // the phrase is followed.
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
        EnqueueFoundRecords(slot, found, level + 1);
    } else if (!m_.prompts.confirm(
                   QStringLiteral("The substring may be not belong to current URL, do you want to clear it ?"))) {
        m_.finish.FinishSearch();
        finished = true;
        return;
    } else {
        state.TitleWanted = true;
        run.extras.substringLines.clear();
        run.substringText.clear();
        m_.display.showSubstrings({});
        takeWholePage(document, address, slot, level, contentType);
    }
    state.SubstringPhaseDone = true;
}

void Scheduler::takeWholePage(const QByteArray &document, const QByteArray &address, int slot, int level,
                              const QByteArray &contentType)
{
    const QList<QByteArray> found = scanPage(document, address, level, contentType);
    if (m_.state.TitleWanted)
        NameSearch(slot);
    if (m_.state.ShowSlotProgress)
        m_.fetch.SetSlotGauge(slot, true, true, QString::fromUtf8(address));
    markRedirectEnd(slot, address);
    EnqueueFoundRecords(slot, found, level + 1);
}

void Scheduler::finishWaitingRecord(int slot, const QByteArray &page)
{
    // A page's links are all admitted by now: from here on it counts as
    // fetched (the start page has no document end to record it).
    if (!page.isEmpty())
        markFetched(page);
    const SlotState &s = m_.fetch.slot(slot);
    if (s.QueueKey > 0) {
        if (s.picture)
            m_.store.DeleteWaitingPicture(s.QueueKey);
        else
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
    if (!m_.state.SearchRunning || m_.state.StopRequested) {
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
    if (!m_.state.SearchRunning || m_.state.StopRequested) {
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
    return found;
}

void Scheduler::NameSearch(int slot)
{
    CrawlState &state = m_.state;
    SearchHistory &history = m_.history;
    SearchRun &run = m_.run;

    state.TitleWanted = false;
    state.PageTitle = UniqueSearchName(state.PageTitle, history);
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
    m_.store.TakeWaitingPage(key);
    m_.fetch.setQueueKey(slot, key);
    // Named, the search can be continued after a crash: its record exists
    // from now on, committed at once rather than with the next group.
    m_.record.save();
    m_.store.commitGroup();
}

void Scheduler::EnqueueFoundRecords(int slot, const QList<QByteArray> &found, int level)
{
    m_.display.SetStatus(StatusAnalysing, QStringLiteral("Thread%1 Analysing..").arg(slot));
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (m_.state.StopRequested)
            return;
        if (m_.state.ShowSlotProgress && i % 5 == 0)
            m_.fetch.ShowAnalysisProgress(slot, int(i * 100 / found.size()));
        // Admission counts levels from the scanned page.
        m_.admission.AdmitFoundRecord(found[i], level - 1);
        // The one place a search lets other events run: a long found list
        // must not freeze the window or starve the other slots. Every few
        // milliseconds, not after every record: each look at the event
        // loop is a system call, and most lists take less than one slice.
        if (sinceEvents.elapsed() >= m_admissionSliceMs) {
            QCoreApplication::processEvents();
            sinceEvents.start();
        }
    }
    m_.display.SetStatus(StatusIdle, QStringLiteral("Thread%1 Start to connect..").arg(slot));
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
            store.DeleteWaitingPage(record->id);
            m_.counters.pageSkipped();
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
            m_.store.DeleteWaitingPage(record->id);
            m_.counters.pageSkipped();
            record = from(record->Tries, record->Url);
            continue;
        }
        switch (m_gate.verdict(record->Url)) {
        case HostGate::Verdict::Go:
            return record;
        case HostGate::Verdict::Forbidden:
            m_.store.AppendFailure(record->Url, QStringLiteral("skipped: robots.txt disallows it"));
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
    if (picture) {
        m_.store.DeleteWaitingPicture(id);
        m_.counters.pictureRefused();
    } else {
        m_.store.DeleteWaitingPage(id);
        m_.counters.pageSkipped();
    }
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
        if (m_.state.StopRequested || !startWaiting(pictures))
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

    run.DiskDirectory = SearchRun::DiskDirectoryOf(p);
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
    state.ContinuedRun = true;
    runStarted();

    fetch.resetSlots(p.thread_num);
    fetch.setStartAddress(run.StartUrl);
    state.StopRequested = false;
    state.SearchRunning = true;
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
        // What waits is what the tables hold: a group of writes lost to a
        // full disk leaves the run's own counts ahead of them.
        SearchCounts counts = m_.counters.values();
        counts.PagesWaiting = int(m_.store.WaitingPageCount());
        counts.PicturesWaiting = int(m_.store.WaitingPictureCount());
        counts.PicturesDuplicated = int(m_.store.DuplicateCount());
        m_.counters.restore(counts);
        if (m_.store.WaitingPageCount() > 0)
            startWaiting(false);
        fill(true);
        fill(false);
    } catch (const std::exception &error) {
        m_.finish.StopOnFault(QString::fromUtf8(error.what()));
    }
}
