/*
 * Decides what the crawl does when a request ends and what it fetches next. SlotRequestDone scans
 * a finished page, admits the links found into the store's waiting tables, frees the client and
 * slot, refills free slots, and ends the search once no request is left. On the first page of a
 * substring search, only the part around the phrase is scanned. Filling reads the first waiting
 * record before taking a slot, starts it through FetchSlots, and only then deletes it from its
 * table. A std::exception thrown by the store ends just the fill step it occurs in.
 */
#include "crawl/scheduler.h"

#include "app/controller.h"
#include "history/uniquesearchname.h"
#include "html/linkrecord.h"
#include "html/phrase.h"
#include "html/urlclass.h"
#include "pictures/picturenames.h"
#include "platform/userprompts.h"

#include <QCoreApplication>

#include <algorithm>
#include <tuple>

Scheduler::Scheduler(Controller &controller)
    : m_controller(controller)
{
}

void Scheduler::SlotRequestDone(int slot, HttpClient *client)
{
    CrawlState &state = m_controller.state();
    FetchSlots &fetch = m_controller.fetchSlots();
    // Late events of abandoned requests: the finish already dealt with them.
    if (state.StopRequested || !state.SearchRunning || !fetch.activeClients().contains(client))
        return;

    const QByteArray address = client->address();
    fetch.SetSlotGauge(slot, false, false, QString());
    const int level = fetch.slot(slot).Level;
    // Page or picture is judged here by ClassifyUrl itself, and the result decides which in-flight
    // counter goes down.
    const bool page = ClassifyUrl(address) == UrlPage;

    if (page) {
        bool finished = false;
        analysePage(slot, address, level, finished);
        // When the analysis ended the search or a stop arrived, the slot is left as it is.
        if (finished || state.StopRequested)
            return;
        if (state.ShowSlotProgress)
            fetch.SetSlotGauge(slot, false, false, QString());
    }

    // Free the slot in one step.
    if (!fetch.activeClients().contains(client))
        return;
    fetch.releaseClient(client);
    fetch.releaseSlot(slot);
    if (page)
        --fetch.PagesInFlight;
    else
        --fetch.PicturesInFlight;
    fetch.SetSlotGauge(slot, false, false, QString());
    if (state.StopRequested)
        return;

    FillSlots();

    // This happens only when filling started nothing. Leftover waiting pictures count as failed,
    // so 3 waiting give 3 more failures, and waiting pages are dropped from the count.
    if (fetch.activeClients().isEmpty() && state.SearchRunning) {
        fetch.Timer2().stop();
        m_controller.SetStatus(StatusIdle, QStringLiteral("Finished"));
        Q_EMIT m_controller.speedChanged(QString());
        state.PagesWaiting = 0;
        state.PicturesFailed += state.PicturesWaiting;
        state.PicturesWaiting = 0;
        m_controller.finish().FinishSearch();
    }
}

void Scheduler::analysePage(int slot, const QByteArray &address, int level, bool &finished)
{
    CrawlState &state = m_controller.state();
    FetchSlots &fetch = m_controller.fetchSlots();
    SearchRun &run = m_controller.run();
    // A copy of the slot's text, read once before any scanning.
    const QByteArray document = fetch.slot(slot).DocumentText;

    // Only the first page of a run goes the substring way; SubstringPhaseDone is set at the end of
    // every branch except the one that finishes the search.
    if (state.SubstringPhaseDone) {
        takeWholePage(document, address, slot, level);
        return;
    }

    // The first page of a search with substrings: only the link that holds
    // the phrase is followed.
    QList<QByteArray> words;
    const int count = SplitPhrase(run.substringText().toUtf8(), words);
    const PhraseSpan span = LocatePhrase(m_controller.tagScanner(), document, words, count, m_controller.titleRef());
    // Only the bytes from span.start up to span.end are scanned; when the phrase is not found, an
    // empty text is scanned.
    const QByteArray pinned = span.found() ? document.mid(span.start, span.end - span.start) : QByteArray();
    scanPage(pinned, address, slot, level);
    if (state.TitleWanted) {
        state.PageTitle = SanitizeFileName(state.PageTitle).trimmed();
        m_controller.setCaption(m_controller.searchCaption());
        m_controller.enableFavoritesAdd();
    }
    if (!fetch.slot(slot).FoundList.isEmpty()) {
        state.TitleWanted = true;
        NameSearch();
        EnqueueFoundRecords(slot, level + 1);
    } else if (!m_controller.prompts().confirm(
                   QStringLiteral("The substring may be not belong to current URL, do you want to clear it ?"))) {
        m_controller.finish().FinishSearch();
        finished = true;
        return;
    } else {
        state.TitleWanted = true;
        m_controller.clearSubstrings();
        takeWholePage(document, address, slot, level);
    }
    state.SubstringPhaseDone = true;
}

void Scheduler::takeWholePage(const QByteArray &document, const QByteArray &address, int slot, int level)
{
    CrawlState &state = m_controller.state();
    scanPage(document, address, slot, level);
    if (state.TitleWanted)
        NameSearch();
    if (state.ShowSlotProgress)
        m_controller.fetchSlots().SetSlotGauge(slot, true, true, QString::fromUtf8(address));
    EnqueueFoundRecords(slot, level + 1);
}

void Scheduler::scanPage(const QByteArray &text, const QByteArray &address, int slot, int level)
{
    m_controller.pageScanHook().scan(text, address, level, m_controller.fetchSlots().slot(slot).FoundList);
}

void Scheduler::NameSearch()
{
    CrawlState &state = m_controller.state();
    SearchHistory &history = m_controller.searchHistory();
    SearchStore &store = m_controller.searchStore();
    SearchRun &run = m_controller.run();

    // Cleared first, so the naming happens once until TitleWanted is set again.
    state.TitleWanted = false;
    state.PageTitle = UniqueSearchName(state.PageTitle, history);
    m_controller.setCaption(m_controller.searchCaption());
    m_controller.enableFavoritesAdd();

    if (SearchHistoryNode *node = history.lastSearch()) {
        history.setNodeText(node, state.PageTitle);
        history.setSelectedNode(node);
        state.CurrentSearchNode = node;
    }
    // The current store is closed before its temporary file is deleted; then a new store is made
    // under the search folder with the new name.
    store.CloseSearchStore();
    if (!run.TemporaryStorePath.isEmpty())
        SearchStore::DeleteSearchStoreFile(run.TemporaryStorePath);
    run.TemporaryStorePath.clear();
    store.CreateSearchStore(SearchStore::StorePath(history.mysearchFolder(), state.PageTitle));
}

void Scheduler::EnqueueFoundRecords(int slot, int level)
{
    CrawlState &state = m_controller.state();
    FetchSlots &fetch = m_controller.fetchSlots();
    FoundRecordAdmission &admission = m_controller.admission();

    m_controller.SetStatus(StatusAnalysing, QStringLiteral("Thread%1 Analysing..").arg(slot));
    // A copy: events run between records, and the list must not change under us.
    const QList<QByteArray> found = fetch.slot(slot).FoundList;
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (state.StopRequested)
            return;
        // Progress is shown every fifth record: with 20 records it shows 0, 25, 50 and 75 percent.
        if (state.ShowSlotProgress && i % 5 == 0)
            fetch.ShowAnalysisProgress(slot, int(i * 100 / found.size()));
        // Admission counts levels from the scanned page.
        const auto outcome = admission.AdmitFoundRecord(found[i], level - 1);
        // Events run after each record that is not dropped for its type, which is how a stop
        // request reaches the check at the loop head.
        if (outcome != FoundRecordAdmission::Outcome::DroppedForType)
            QCoreApplication::processEvents();
    }
    if (!found.isEmpty())
        fetch.ShowCounters();
    m_controller.SetStatus(StatusIdle, QStringLiteral("Thread%1 Start to connect..").arg(slot));
}

bool Scheduler::startWaiting(bool picture)
{
    FetchSlots &fetch = m_controller.fetchSlots();
    SearchStore &store = m_controller.searchStore();
    // Read before a slot is taken, so an empty or failing table leaves the
    // bookkeeping as it was.
    QByteArray str;
    qint64 id = 0;
    int level = 0;
    if (picture) {
        const std::optional<WaitingPicture> record = store.FirstWaitingPicture();
        if (!record)
            return false;
        std::tie(str, id) = std::tuple(record->Str, record->id);
    } else {
        const std::optional<WaitingPage> record = store.FirstWaitingPage();
        if (!record)
            return false;
        std::tie(str, id, level) = std::tuple(record->Str, record->id, record->Level);
    }
    // Checked only after the read, so when all slots are taken the record stays waiting.
    if (fetch.FreeCount == 0)
        return false;
    const int slot = fetch.takeFreeSlot();
    // The silence countdown is set here because StartFetch does not set it.
    fetch.slot(slot).TimeoutLeft = m_controller.searchParameters().timeout;
    if (m_controller.state().ShowSlotProgress)
        fetch.SetSlotGauge(slot, true, true, QString::fromUtf8(DecodeLinkRecord(str).Url));
    fetch.StartFetch(str, slot, level);
    // The waiting record is deleted only after its fetch has started; pictures carry level 0.
    if (picture) {
        store.DeleteWaitingPicture(id);
        ++fetch.PicturesInFlight;
    } else {
        store.DeleteWaitingPage(id);
        ++fetch.PagesInFlight;
    }
    return true;
}

void Scheduler::fill(bool pictures)
{
    FetchSlots &fetch = m_controller.fetchSlots();
    SearchStore &store = m_controller.searchStore();
    try {
        const qint64 waiting = pictures ? store.WaitingPictureCount() : store.WaitingPageCount();
        // At most as many starts as there are records waiting and slots free: 7 waiting and 3 free
        // give 3.
        const qint64 k = std::min<qint64>(waiting, fetch.FreeCount);
        // Nothing starts once the busy slots reach thread_num.
        if (fetch.BusyCount >= m_controller.searchParameters().thread_num || k <= 0)
            return;
        for (qint64 i = 0; i < k; ++i) {
            if (m_controller.state().StopRequested || !startWaiting(pictures))
                return;
        }
    } catch (const std::exception &) {
        // A failing store ends this step only.
    }
}

void Scheduler::FillSlots()
{
    FetchSlots &fetch = m_controller.fetchSlots();
    try {
        // Unless pictures come first, one page is started when none is in flight, so page fetching
        // continues while pictures fill the other slots.
        if (!m_controller.searchParameters().ispicfirst && fetch.PagesInFlight == 0 && fetch.FreeCount > 0
            && m_controller.searchStore().WaitingPageCount() > 0)
            startWaiting(false);
    } catch (const std::exception &) {
    }
    fill(true);
    fill(false);
}

void Scheduler::ContinueRun()
{
    CrawlState &state = m_controller.state();
    FetchSlots &fetch = m_controller.fetchSlots();
    SearchParameters &p = m_controller.searchParameters();
    SearchRun &run = m_controller.run();
    SearchHistory &history = m_controller.searchHistory();

    QString root = p.root_directory;
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // root_directory gets one trailing slash if it lacks one: "/data" and "pics" give
    // "/data/pics/".
    run.DiskDirectory = root + p.subdirectory + QLatin1Char('/');
    if (state.SearchMode == 1)
        run.keepFiltersAside(p);
    m_controller.prepareRunSettings();
    state.ContinuedRun = true;

    fetch.resetSlots(p.thread_num);
    // The start address decides which host and port receive the login.
    fetch.setStartAddress(run.StartUrl);
    fetch.ShowCounters();
    state.StopRequested = false;
    state.SearchRunning = true;
    m_controller.setRunningCommandStates(true);

    SearchHistoryNode *selected = history.selectedNode();
    if (selected && !selected->isRoot()) {
        history.setNodeImage(selected, SearchHistoryIcon(state.SearchMode, SearchRunningState));
        state.CurrentSearchNode = selected;
    }

    // One waiting page is started first whatever ispicfirst says; then pictures and pages fill the
    // free slots, and the timer starts last.
    try {
        if (m_controller.searchStore().WaitingPageCount() > 0)
            startWaiting(false);
    } catch (const std::exception &) {
    }
    fill(true);
    fill(false);
    fetch.Timer2().start();
}
