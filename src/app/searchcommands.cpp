/*
 * Starts searches from the user's commands over the shared Controller. Each command sets
 * SearchMode (0 any pictures, 1 thumbnails, 2 big pictures) and calls StartSearch, which checks
 * the subdirectory and URL, creates the folders and hands over to BeginRun. BeginRun records the
 * start address and then, for mode 2, queues the ticked thumbnails' targets in PrepareBigPictures;
 * otherwise it resets the counters, creates a new history entry and store in NewSearchEntry and
 * fetches the start page in the first free slot. Continue goes to the scheduler directly, without
 * StartSearch's checks.
 */
#include "app/searchcommands.h"

#include "app/controller.h"
#include "crawl/scheduler.h"
#include "history/uniquesearchname.h"
#include "html/keywordfilter.h"
#include "html/linkrecord.h"
#include "html/urladdress.h"
#include "html/urlclass.h"
#include "pictures/picturesroot.h"
#include "platform/userprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {
// The characters refused in a subdirectory name; a dot is not among them, so "." and ".." are
// refused separately in StartSearch.
const QString kForbiddenInSubdirectory = QStringLiteral("\"*/:<>?\\|");

// Creates the path with any missing parents and leaves an existing directory alone; a failed
// creation throws with the path, and StartSearch does not catch it.
void ensureFolder(const QString &path)
{
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        throw std::runtime_error(("Cannot create " + path).toStdString());
}
} // namespace

SearchCommands::SearchCommands(Controller &controller)
    : m_controller(controller)
{
}

QString SearchCommands::missingSubdirectoryText()
{
    return QStringLiteral("Must input subdirectory name, such as \"a\", \"b\" or \"c\" etc into \"Save To\".");
}

QString SearchCommands::badSubdirectoryText()
{
    return QStringLiteral("\"Subdirectory\" can not include char \\ / : * \" < > | . You should input character "
                          "\"a\", \"b\" etc in \"Subdirectory\" on URL bar rather than input \"c:\\a\", \"c:\\b\". "
                          "Do not try to input the full name of a directory into \"Subdirectory\". ");
}

QString SearchCommands::missingUrlText()
{
    return QStringLiteral("Must input URL.");
}

QString SearchCommands::noTickedThumbnailText()
{
    return QStringLiteral("Must select the thumbnails for downloading big size pictures.");
}

void SearchCommands::GetAnyPictures()
{
    CrawlState &state = m_controller.state();
    // The typed address enters the URL history before the option check, so it is kept even when
    // the search is refused.
    m_controller.urlHistory().AddToUrlHistory(m_controller.urlHistory().editText());
    if (!m_controller.OptionsBeforeSearch())
        return;
    m_controller.run().extras.thumbnailsMode = false;
    state.SearchMode = 0;
    state.TitleWanted = true;
    StartSearch();
}

void SearchCommands::GetThumbnails()
{
    CrawlState &state = m_controller.state();
    if (!m_controller.OptionsBeforeSearch())
        return;
    m_controller.run().extras.thumbnailsMode = true;
    state.SearchMode = 1;
    // The current filters are set aside for the run; FinishSearch puts them back after a mode 1
    // run.
    m_controller.run().keepFiltersAside(m_controller.searchParameters());
    state.TitleWanted = true;
    // A refused start must not leave the thumbnail filters in the settings
    // for the next search of another kind.
    if (!StartSearch())
        m_controller.run().restoreKeptFilters(m_controller.searchParameters());
}

void SearchCommands::GetBigPictures()
{
    SearchStore &store = m_controller.searchStore();
    bool ticked = false;
    try {
        // A closed store and a failing query both count as nothing ticked, so the user gets the
        // same warning.
        ticked = store.isOpen() && store.HasCheckedPicture();
    } catch (const std::exception &) {
        ticked = false;
    }
    if (!ticked) {
        m_controller.prompts().warn(noTickedThumbnailText());
        return;
    }
    m_controller.run().extras.thumbnailsMode = false;
    m_controller.state().SearchMode = 2;
    StartSearch();
}

void SearchCommands::Continue()
{
    const SearchHistoryNode *selected = m_controller.searchHistory().selectedNode();
    // Nothing happens with no entry selected, the root selected, or a run already going.
    if (!selected || selected->isRoot() || m_controller.state().SearchRunning)
        return;
    SearchRun &run = m_controller.run();
    // After a restart the start address comes from the search's own record.
    run.StartUrl = NormaliseStartUrl(run.extras.startAddress.toUtf8());
    run.StartSiteRoot = SiteRootOf(run.StartUrl);
    // No subdirectory, URL or folder check runs on this path, and run.DiskDirectory keeps the
    // value it already held.
    m_controller.scheduler().ContinueRun();
}

bool SearchCommands::StartSearch()
{
    CrawlState &state = m_controller.state();
    SearchParameters &p = m_controller.searchParameters();
    SearchRun &run = m_controller.run();
    UrlHistory &urls = m_controller.urlHistory();
    UserPrompts &prompts = m_controller.prompts();

    m_controller.rebuildKeywordLists();
    // A substring search needs a second level: max_level 1 becomes 2 and is saved at once, while 3
    // stays 3.
    if (run.substringsSet() && p.max_level == 1) {
        p.max_level = 2;
        m_controller.settingsStore().SaveSearchParameters(p);
    }
    // While the check boxes show, the previous title and caption are kept.
    if (!run.pictureListCheckBoxes) {
        state.PageTitle.clear();
        m_controller.setCaption(m_controller.idleCaption());
    }
    urls.setEditText(urls.editText().trimmed());

    // Every refusal below warns and returns false before any folder is created, which lets
    // GetThumbnails restore its filters.
    if (p.subdirectory.isEmpty()) {
        prompts.warn(missingSubdirectoryText());
        return false;
    }
    // Example: "a:b" is refused for the colon, "a.b" passes.
    for (const QChar c : p.subdirectory) {
        if (kForbiddenInSubdirectory.contains(c)) {
            prompts.warn(badSubdirectoryText());
            return false;
        }
    }
    if (p.subdirectory == QLatin1String(".") || p.subdirectory == QLatin1String("..")) {
        prompts.warn(QStringLiteral("\"Subdirectory\" can not be \".\" or \"..\": pictures are saved inside the "
                                    "pictures folder %1.").arg(p.root_directory));
        return false;
    }
    if (urls.editText().isEmpty()) {
        prompts.warn(missingUrlText());
        return false;
    }
    // The edit box now holds the normalised address, which BeginRun reads back as the start
    // address and which enters the URL history below.
    urls.setEditText(QString::fromUtf8(NormaliseStartUrl(urls.editText().toUtf8())));

    // Example: root "/data/pics" and subdirectory "a" create "/data/pics/" then "/data/pics/a",
    // and DiskDirectory becomes "/data/pics/a/".
    QString root = p.root_directory;
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    ensureFolder(root);
    ensureFolder(root + p.subdirectory);
    run.DiskDirectory = root + p.subdirectory + QLatin1Char('/');

    urls.AddToUrlHistory(urls.editText());
    state.SubstringPhaseDone = false;
    run.pictureListCheckBoxes = state.SearchMode == 1;
    Q_EMIT m_controller.pictureListCheckBoxesChanged(run.pictureListCheckBoxes);
    BeginRun();
    return true;
}

void SearchCommands::BeginRun()
{
    CrawlState &state = m_controller.state();
    SearchRun &run = m_controller.run();
    SearchHistory &history = m_controller.searchHistory();
    FetchSlots &fetch = m_controller.fetchSlots();
    const SearchParameters &p = m_controller.searchParameters();

    state.ContinuedRun = false;
    SearchHistoryNode *selected = history.selectedNode();
    // The root entry is not a search, so it leaves CurrentSearchNode null.
    state.CurrentSearchNode = selected && !selected->isRoot() ? selected : nullptr;
    // Before a mode 0 or 1 run creates its own entry and store, pending changes of the selected
    // search are saved; mode 2 keeps working in the open store and saves nothing here.
    if (state.SearchMode != 2 && state.CurrentSearchNode && state.SearchDataChanged) {
        m_controller.saveParameterRecord();
        state.SearchDataChanged = false;
    }
    // The substring phase counts as done for big pictures and when no substrings are set.
    state.SubstringPhaseDone = state.SearchMode == 2 || !run.substringsSet();
    run.extras.startAddress = m_controller.urlHistory().editText();
    run.StartUrl = run.extras.startAddress.toUtf8();
    run.StartSiteRoot = SiteRootOf(run.StartUrl);
    m_controller.prepareRunSettings();

    // Mode 2 skips the new entry and the first fetch; PrepareBigPictures resets the counters
    // itself and hands the queue to the scheduler.
    if (state.SearchMode == 2) {
        Q_EMIT m_controller.pictureViewerCleared();
        state.ElapsedSeconds = 0;
        if (state.CurrentSearchNode)
            history.setNodeImage(state.CurrentSearchNode, SearchHistoryIcon(2, SearchRunningState));
        state.HistoryChanged = true;
        PrepareBigPictures();
        return;
    }

    Q_EMIT m_controller.pictureViewerCleared();
    state.PagesWaiting = 0;
    state.PicturesWaiting = 0;
    state.PicturesSaved = 0;
    state.PicturesFailed = 0;
    state.ElapsedSeconds = 0;
    Q_EMIT m_controller.galleryCleared();
    NewSearchEntry(SearchHistoryIcon(state.SearchMode, SearchRunningState));

    fetch.ShowCounters();
    state.StopRequested = false;
    state.SearchRunning = true;
    m_controller.SetStatus(StatusConnecting, QStringLiteral("Thread1 connecting... "));
    m_controller.setRunningCommandStates(false);

    // The slots are reset to thread_num; the start page takes the first free one, and exactly one
    // page counts as in flight.
    fetch.resetSlots(p.thread_num);
    const int first = fetch.takeFreeSlot();
    fetch.PagesInFlight = 1;
    fetch.PicturesInFlight = 0;
    state.TitleWanted = true;

    fetch.setStartAddress(run.StartUrl);
    SlotState &slot = fetch.slot(first);
    // Level 1 marks the start page; a page put back on a stop keeps its slot's level.
    slot.Level = 1;
    slot.TimeoutLeft = p.timeout;
    urlinfo start;
    start.Url = run.StartUrl;
    start.Kind = UrlPage;
    // The start address goes out as an encoded link record of kind UrlPage.
    fetch.StartFetch(EncodeLinkRecord(start), first, 1, false);
    if (state.ShowSlotProgress)
        fetch.SetSlotGauge(first, true, true, QString::fromUtf8(run.StartUrl));
    // Timer2 starts only after the first fetch is issued; StopSearch and FinishSearch stop it.
    fetch.Timer2().start();
}

void SearchCommands::NewSearchEntry(int icon)
{
    CrawlState &state = m_controller.state();
    SearchHistory &history = m_controller.searchHistory();
    SearchRun &run = m_controller.run();

    // The name is made from "None" and made unique against the history; it titles the caption, the
    // history entry and the store's path.
    state.PageTitle = UniqueSearchName(QStringLiteral("None"), history);
    m_controller.setCaption(m_controller.searchCaption());
    history.AddSearchNode(state.PageTitle, icon);
    run.TemporaryStorePath = SearchStore::StorePath(history.mysearchFolder(), state.PageTitle);
    m_controller.searchStore().CreateSearchStore(run.TemporaryStorePath);
    Q_EMIT m_controller.pictureViewerCleared();
}

void SearchCommands::PrepareBigPictures()
{
    CrawlState &state = m_controller.state();
    SearchStore &store = m_controller.searchStore();
    const SearchParameters &p = m_controller.searchParameters();
    const SystemSettings &system = m_controller.systemSettings();

    state.PagesWaiting = 0;
    state.PicturesWaiting = 0;
    state.PicturesSaved = 0;
    state.PicturesFailed = 0;
    store.EmptyTable(StoreTable::T_Listbox1);
    store.EmptyTable(StoreTable::T_Listbox7);
    store.EmptyTable(StoreTable::T_Listbox9);
    Q_EMIT m_controller.galleryCleared();

    const QList<PictureWithPair> pictures = store.PicturesWithPairs();
    for (const PictureWithPair &row : pictures) {
        // Only ticked rows (Checked == 1) are queued: a picture target as a waiting picture, any
        // other target as a level-1 waiting page, and that only when extendedlevel is not zero.
        if (row.picture.Checked == 1) {
            const urlinfo pair = DecodeLinkRecord(row.UrlRef);
            QByteArray address = pair.Url;
            if (address.startsWith("ttp"))
                address.prepend('h');
            if (IsPictureClass(pair.Kind)) {
                store.AppendWaitingPicture(address, row.UrlRef);
                ++state.PicturesWaiting;
            } else if (p.extendedlevel != 0) {
                store.AppendWaitingPage(address, row.UrlRef, 1);
            }
        }
        // The thumbnails make way for the big pictures.
        if (system.isdeletepic) {
            const QString file = row.picture.DiskDirectory + row.picture.PictureName;
            // The file goes whether or not its row was ticked, but only when it lies below the
            // pictures root.
            if (IsBelowPicturesRoot(p.root_directory, file))
                QFile::remove(file);
        }
    }
    Q_EMIT m_controller.pictureListCleared();
    store.EmptyTable(StoreTable::T_Listview1);
    Q_EMIT m_controller.galleryCleared();
    // Unlike BeginRun, this path issues no fetch itself; the scheduler runs the rebuilt queue.
    m_controller.scheduler().ContinueRun();
}
