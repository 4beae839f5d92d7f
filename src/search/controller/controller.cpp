/*
 * Forwards every front-end call to ControllerCore, which owns all the state objects; the
 * controller holds only that core through m_core. Calls that start a search are wrapped in lambdas
 * and passed to runSearchCommand, and most other state-changing calls are passed to runCommand.
 * Results come back through locals that the lambdas capture by reference, while the read-only
 * views return references into the core's members. startUp, or startUpForStoredSearches, sets up
 * the workspace and loads the settings and histories that later calls use. saveFilesWith sets the
 * saver that saveSearchHistory later flushes.
 */
#include "search/controller/controller.h"

#include "platform/filesaver.h"
#include "platform/registry.h"
#include "platform/userprompts.h"
#include "search/controller/controllercore.h"
#include "search/steps/scriptedpages.h"
#include "search/controller/pagescandryrun.h"

// The slot count is declared both here and in FetchSlots, so the build stops if one of them
// changes without the other.
static_assert(Controller::kMaxSlots == FetchSlots::kMaxSlots);

// The core gets a reference back to this controller along with the platform services, so it can
// refer back to the object that owns it.
Controller::Controller(Registry &registry, SecretStore &secrets, UserPrompts &prompts, QObject *parent)
    : QObject(parent)
    , m_core(std::make_unique<ControllerCore>(*this, registry, secrets, prompts))
{ }

// The destructor is defaulted here rather than in the header, because the unique_ptr needs
// ControllerCore to be a complete type, and the header only forward-declares it.
Controller::~Controller() = default;

// The workspace must come first, because the lock path, the settings, the site history and both
// other histories are all read from its folders.
void Controller::startUp(const QString &baseFolder, const std::function<void(const QString &)> &onFolderCreated)
{
    ControllerCore &c = *m_core;
    c.m_workspace = createWorkspace(baseFolder, onFolderCreated);
    // The lock file's name is appended straight to the folder string; no separator is added here.
    c.m_searchLock.setPath(c.m_workspace.mysearchFolder + SearchHistory::kSearchLockFileName);

    c.m_settingsStore.loadSearchParameters(c.m_searchParameters, c.m_workspace.picturesFolder);
    c.m_settingsStore.loadSystemSettings(c.m_systemSettings);
    // The page size follows the system settings just loaded; setSystemSettings repeats this step
    // whenever the settings change later.
    c.m_picturePages.setPageSize(c.m_systemSettings.picturesPerPage);

    // A site history that fails to load only produces a warning, and start-up goes on with the
    // rest.
    if (QString error; !c.m_siteHistory.loadSiteHistory(c.m_workspace.sitesFolder, &error, c.m_fileSaver))
        c.m_prompts.warn(error);
    c.m_urlHistory.setSitesFolder(c.m_workspace.sitesFolder);
    // The capacity is set before loading, so the load already runs with the configured history
    // length.
    c.m_urlHistory.setCapacity(c.m_systemSettings.urlHistoryLength);
    c.m_urlHistory.loadUrlHistory();

    // The crawl state and the counters start fresh on each start-up, whatever an earlier run left
    // in them.
    c.m_state = CrawlState{};
    c.m_counters.reset();
    c.m_searchHistory.setMysearchFolder(c.m_workspace.mysearchFolder);
    c.m_searchHistory.setCapacity(c.m_systemSettings.searchHistoryLength);
    // A non-empty note from loading the search history becomes a warning; an empty note means
    // nothing to report.
    if (const QString note = c.m_searchHistory.loadSearchHistory(); !note.isEmpty())
        c.m_prompts.warn(note);
    // The caption and the "Ready" status are set last, once everything has been loaded.
    c.setCaption(c.idleCaption());
    c.setStatus(StatusNone, QStringLiteral("Ready"));
}

// A lighter start-up: it leaves the search parameters, the site and URL histories, the crawl
// state, the caption and the status untouched.
void Controller::startUpForStoredSearches(const QString &baseFolder)
{
    ControllerCore &c = *m_core;
    c.m_workspace = createWorkspace(baseFolder, {});
    c.m_searchLock.setPath(c.m_workspace.mysearchFolder + SearchHistory::kSearchLockFileName);
    c.m_settingsStore.loadSystemSettings(c.m_systemSettings);
    c.m_searchHistory.setMysearchFolder(c.m_workspace.mysearchFolder);
    c.m_searchHistory.setCapacity(c.m_systemSettings.searchHistoryLength);
    if (const QString note = c.m_searchHistory.loadSearchHistory(); !note.isEmpty())
        c.m_prompts.warn(note);
}

void Controller::recordWallpaper(const QString &filePath, const QByteArray &style)
{
    Registry &registry = m_core->m_registry;
    // Both writes happen during the lifetime of this one Registry::Batch, which ends at the
    // closing brace.
    Registry::Batch batch(registry);
    // The path is stored as UTF-8 bytes, and the style bytes are stored as given.
    registry.setValue(kWallpaperKey, QStringLiteral("Wallpaper"), filePath.toUtf8());
    registry.setValue(kWallpaperKey, QStringLiteral("TileWallpaper"), style);
}

bool Controller::takeSearchLock()
{
    return m_core->takeSearchLock();
}

QString Controller::searchLockFailure() const
{
    return m_core->m_searchLock.failureText();
}

void Controller::getAnyPictures()
{
    m_core->runSearchCommand([this] { m_core->m_searchCommands.getAnyPictures(); });
}

void Controller::getThumbnails()
{
    m_core->runSearchCommand([this] { m_core->m_searchCommands.getThumbnails(); });
}

void Controller::getBigPictures()
{
    m_core->runSearchCommand([this] { m_core->m_searchCommands.getBigPictures(); });
}

void Controller::continueSearch()
{
    m_core->runSearchCommand([this] { m_core->m_searchCommands.continueSearch(); });
}

void Controller::stopSearch()
{
    // Stopping goes through runCommand, not runSearchCommand, because it ends a search instead of
    // starting one.
    m_core->runCommand([this] { m_core->m_finish.stopSearch(); });
}

void Controller::stopSearchWhenConfirmed()
{
    m_core->runCommand([this] { m_core->m_finish.stopSearchWhenConfirmed(); });
}

bool Controller::formClose(const std::function<void()> &recordWindowPlaces)
{
    // This stays false unless the lambda runs and formClose agrees, so by default the window does
    // not close.
    bool mayClose = false;
    m_core->runCommand([&] { mayClose = m_core->m_finish.formClose(recordWindowPlaces); });
    return mayClose;
}

void Controller::setOptionsBeforeSearch(std::function<bool()> dialog)
{
    // The dialog is only stored here; it is not called, and an empty function can be stored.
    m_core->m_optionsBeforeSearch = std::move(dialog);
}

void Controller::setUrlText(const QString &text)
{
    m_core->m_urlHistory.setEditText(text);
}

void Controller::setSearchParameters(const SearchParameters &parameters)
{
    // This only replaces the in-memory parameters; saveSearchParameters writes them to the
    // settings.
    m_core->m_searchParameters = parameters;
}

void Controller::saveSearchParameters()
{
    m_core->m_settingsStore.saveSearchParameters(m_core->m_searchParameters);
}

void Controller::setSystemSettings(const SystemSettings &settings)
{
    // The new page size and history maxima take effect at once; writing the settings waits for
    // saveSystemSettings.
    m_core->m_systemSettings = settings;
    m_core->m_picturePages.setPageSize(settings.picturesPerPage);
    m_core->applyHistoryMaxima();
}

void Controller::saveSystemSettings()
{
    m_core->m_settingsStore.saveSystemSettings(m_core->m_systemSettings);
}

void Controller::setDeletePicturesWithSearch(bool on)
{
    // Only this one field changes, and it is not written until saveSystemSettings is called.
    m_core->m_systemSettings.deleteIncludedPictures = on;
}

void Controller::setShowSlotProgress(bool on)
{
    m_core->m_state.showSlotProgress = on;
}

void Controller::setTrackLatest(bool on)
{
    // The crawl-state flag and the picture model's follow mode are kept in step.
    m_core->m_state.trackLatest = on;
    m_core->m_picturePages.setFollowNewest(on);
}

void Controller::setRetryWait(int seconds)
{
    // The first rest is the given time and the second is three times as long; 5 seconds gives
    // {5000, 15000} ms. Casting to qint64 before multiplying keeps large inputs from overflowing
    // an int.
    m_core->m_scheduler.setRestPlan({qint64(seconds) * 1000, qint64(seconds) * 3000});
}

void Controller::setSubstrings(const QStringList &editorLines)
{
    // The editor's lines are first turned into Substrings by editorSubstrings.
    m_core->setSubstrings(editorSubstrings(editorLines));
}

void Controller::setSubstrings(const Substrings &substrings)
{
    m_core->setSubstrings(substrings);
}

bool Controller::setDroppedSubstrings(const QString &droppedText)
{
    // An empty drop returns false and leaves the current substrings as they are.
    if (droppedText.isEmpty())
        return false;
    m_core->setSubstrings(splitDroppedText(droppedText));
    return true;
}

void Controller::clearSubstrings()
{
    // Setting an empty Substrings value clears them through the same path as every other change.
    m_core->setSubstrings(Substrings{});
}

void Controller::openSearch(SearchHistoryNode *node)
{
    m_core->runCommand([&] { m_core->m_historyCommands.selectAndOpen(node); });
}

SearchDeletion Controller::deleteCurrentSearch()
{
    // If the lambda does not run, the caller gets a default-constructed SearchDeletion.
    SearchDeletion done;
    m_core->runCommand(
        [&] { done = m_core->m_historyCommands.deleteCurrentSearch(SearchHistoryCommands::DeletePath::Menu); });
    return done;
}

void Controller::dropSearch(SearchHistoryNode *dragged, SearchHistoryNode *target)
{
    m_core->runCommand([&] { m_core->m_historyCommands.dragEnded(dragged, target); });
}

void Controller::historyWindowActivated()
{
    m_core->m_historyCommands.windowActivated();
}

void Controller::historyWindowDeactivated()
{
    m_core->m_historyCommands.windowDeactivated();
}

bool Controller::historyWindowMayClose()
{
    // It writes his.dat and tells a failure itself.
    return m_core->m_historyCommands.windowCloseRequested();
}

const HistoryCommandStates &Controller::historyCommandStates() const
{
    return m_core->m_historyCommands.commandStates();
}

void Controller::saveFilesWith(FileSaver &saver)
{
    ControllerCore &c = *m_core;
    // The same saver is kept in the core for saveSearchHistory and given to both histories.
    c.m_fileSaver = &saver;
    c.m_urlHistory.setSaver(&saver);
    c.m_searchHistory.setSaver(&saver);
    // Passing this as the context object means Qt drops the connection when the controller is
    // destroyed. Each failed save becomes a warning.
    connect(&saver, &FileSaver::saveFailed, this, [this](const QString &failure) { m_core->m_prompts.warn(failure); });
}

bool Controller::saveSearchHistory(QString *error)
{
    ControllerCore &c = *m_core;
    // When his.dat cannot be written, error keeps whatever saveSearchHistoryIfChanged put there,
    // and the saver is not flushed.
    if (!c.m_searchHistory.saveSearchHistoryIfChanged(error))
        return false;
    if (!c.m_fileSaver)
        return true;
    // The call blocks until the queue is empty. Failures are joined, so two failures "a" and "b"
    // become "a; b". A null error pointer simply gets nothing.
    const QStringList failures = c.m_fileSaver->flush();
    if (failures.isEmpty())
        return true;
    if (error)
        *error = failures.join(QStringLiteral("; "));
    return false;
}

void Controller::closeSearchStore()
{
    m_core->m_searchStore.closeSearchStore();
}

QByteArray Controller::startAddress() const
{
    // startUrl is the run's start address as bytes, while openedSearchAddress returns the URL box
    // text kept in the extras.
    return m_core->m_run.startUrl;
}

QString Controller::openedSearchAddress() const
{
    return m_core->m_run.extras.startAddress;
}

bool Controller::isRemoveOldestSearchQuestion(const QString &text)
{
    return SearchCommands::isRemoveOldestSearchQuestion(text);
}

bool Controller::isDeleteSearchQuestion(const QString &text)
{
    return SearchHistoryCommands::isDeleteQuestion(text);
}

void Controller::nameSearchAsFavourite(const QString &name)
{
    m_core->m_state.pageTitle = name;
}

bool Controller::closeForCompanionProgram(const std::function<bool()> &closeWindow)
{
    // The flag is set before closeWindow so the close path can see it, and cleared again on
    // refusal so the next close asks as usual.
    m_core->m_state.companionSwitch = true;
    const bool closed = closeWindow();
    if (!closed)
        m_core->m_state.companionSwitch = false;
    return closed;
}

QString Controller::readCompanionPath()
{
    return m_core->m_settingsStore.readCompanionPath();
}

QString Controller::readMakerHost()
{
    return m_core->m_settingsStore.readMakerHost();
}

const CrawlState &Controller::state() const
{
    return m_core->m_state;
}

bool Controller::searchRunning() const
{
    return m_core->m_state.phase.running();
}

bool Controller::trackLatest() const
{
    return m_core->m_state.trackLatest;
}

bool Controller::showsSlotProgress() const
{
    return m_core->m_state.showSlotProgress;
}

QString Controller::pageTitle() const
{
    return m_core->m_state.pageTitle;
}

QStringList Controller::substringLines() const
{
    return m_core->m_run.extras.substringLines;
}

const SearchCounts &Controller::counts() const
{
    return m_core->m_counters.values();
}

const SearchParameters &Controller::searchParameters() const
{
    return m_core->m_searchParameters;
}

const SystemSettings &Controller::systemSettings() const
{
    return m_core->m_systemSettings;
}

const Workspace &Controller::workspace() const
{
    return m_core->m_workspace;
}

QString Controller::workspaceFolder() const
{
    return m_core->m_workspace.workspaceFolder;
}

const SearchHistory &Controller::searchHistory() const
{
    return m_core->m_searchHistory;
}

QAbstractItemModel *Controller::historyItemModel()
{
    return &m_core->m_searchHistory;
}

const UrlHistory &Controller::urlHistory() const
{
    return m_core->m_urlHistory;
}

const SearchExtras &Controller::searchExtras() const
{
    return m_core->m_run.extras;
}

QString Controller::substringText() const
{
    return m_core->m_run.substringText;
}

bool Controller::substringsFlag() const
{
    return m_core->m_run.substringsFlag;
}

const OpenSearchView &Controller::openSearchView() const
{
    return m_core->m_openSearchView;
}

const OpenSearchView &Controller::shownSearchView() const
{
    // When the page model shows another search, the browsed view is returned; otherwise the open
    // search's view is returned.
    return m_core->m_picturePages.showsOtherSearch() ? m_core->m_browsedView : m_core->m_openSearchView;
}

const PicturePageModel &Controller::picturePages() const
{
    return m_core->m_picturePages;
}

QAbstractItemModel *Controller::pictureItemModel()
{
    return &m_core->m_picturePages;
}

int Controller::pictureSortArrowColumn() const
{
    return m_core->m_pictureCommands.sortArrowColumn();
}

bool Controller::pictureSortDescending() const
{
    return m_core->m_pictureCommands.sortDescending();
}

void Controller::showPicturePage(PageCommand step)
{
    m_core->runCommand([&] { m_core->m_picturePages.showPage(step); });
}

bool Controller::showPicturePageNumber(qint64 page)
{
    bool shown = false;
    m_core->runCommand([&] { shown = m_core->m_picturePages.showPageNumber(page); });
    return shown;
}

void Controller::filterPictures(const QString &text)
{
    m_core->runCommand([&] { m_core->m_picturePages.setFilter(text); });
}

void Controller::setPictureTypeDecorations(const QList<QVariant> &decorations)
{
    // Entries the list does not fill keep their default-constructed value.
    PicturePageModel::TypeDecorations icons;
    // At most icons.size() items are copied; a longer list is cut, so six entries for four types
    // copy only the first four. The qsizetype cast gives qMin two arguments of the same type.
    std::copy_n(decorations.begin(), qMin(decorations.size(), qsizetype(icons.size())), icons.begin());
    m_core->m_picturePages.setTypeDecorations(icons);
}

int Controller::sortPicturesByColumn(int column)
{
    // -1 comes back if the lambda does not run.
    int arrowColumn = -1;
    m_core->runCommand([&] { arrowColumn = m_core->m_pictureCommands.sortByColumn(column); });
    return arrowColumn;
}

void Controller::setPictureChecked(int row, bool checked)
{
    m_core->runCommand([&] { m_core->m_pictureCommands.setChecked(row, checked); });
}

void Controller::togglePictureChecked(int row)
{
    m_core->runCommand([&] { m_core->m_pictureCommands.toggleChecked(row); });
}

void Controller::setAllPicturesChecked(bool checked)
{
    m_core->runCommand([&] { m_core->m_pictureCommands.setAllChecked(checked); });
}

void Controller::setPicturesCheckedInFolder(int row, bool checked)
{
    m_core->runCommand([&] { m_core->m_pictureCommands.setCheckedInDirectory(row, checked); });
}

bool Controller::deletePicture(int row)
{
    bool deleted = false;
    m_core->runCommand([&] { deleted = m_core->m_pictureCommands.deletePicture(row); });
    return deleted;
}

QString Controller::undoableDeletion() const
{
    return m_core->m_pictureCommands.undoableDeletion();
}

bool Controller::undoDelete()
{
    bool undone = false;
    m_core->runCommand([&] { undone = m_core->m_pictureCommands.undoDelete(); });
    return undone;
}

int Controller::retryFailures()
{
    // 0 comes back if the lambda does not run.
    int retried = 0;
    m_core->runCommand([&] { retried = m_core->m_pictureCommands.retryFailures(); });
    return retried;
}

int Controller::runningRequests() const
{
    // The number of active clients, narrowed to int.
    return int(m_core->m_fetchSlots.activeClients().size());
}

int Controller::restingAddresses() const
{
    return int(m_core->m_scheduler.restingCount());
}

bool Controller::waitingForAHost() const
{
    return m_core->m_scheduler.waitingForAHost();
}

bool Controller::slotBusy(int slotNumber) const
{
    // A slot counts as busy exactly when a client is assigned to it.
    return m_core->m_fetchSlots.clientOfSlot(slotNumber) != nullptr;
}

const SlotGaugeState &Controller::slotGauge(int slotNumber) const
{
    return m_core->m_slotGauges.gauge(slotNumber);
}

int Controller::picturesInIntake() const
{
    return m_core->m_documentEnd.picturesInIntake();
}

const QString &Controller::runFailure() const
{
    return m_core->m_runFailure;
}

const QString &Controller::runFault() const
{
    return m_core->m_runFault;
}

int Controller::statusIcon() const
{
    return m_core->m_statusIcon;
}

QString Controller::statusText() const
{
    return m_core->m_statusText;
}

QString Controller::idleCaption() const
{
    return m_core->idleCaption();
}

QString Controller::searchCaption() const
{
    return m_core->searchCaption();
}

QString Controller::caption() const
{
    return m_core->m_caption;
}

QString Controller::countersText() const
{
    return m_core->m_counters.text();
}

SearchSummary Controller::summary() const
{
    return m_core->summary();
}

const CommandStates &Controller::commandStates() const
{
    // These are the states of the search shown, which may differ from those of the open search.
    return m_core->m_shownCommandStates;
}

bool Controller::storedPictures(const QString &searchName, QList<StoredPictureRow> &rows, QString &error) const
{
    // The stored-search calls do not go through runCommand; failures come back only through the
    // error out-parameter.
    return m_core->m_storedSearches.pictures(searchName, rows, error);
}

bool Controller::storedFailures(const QString &searchName, QList<StoredFailureRow> &rows, QString &error) const
{
    return m_core->m_storedSearches.failures(searchName, rows, error);
}

bool Controller::tickStoredPictures(const QString &searchName, const TickRequest &request, TickOutcome &outcome,
                                    QString &error)
{
    return m_core->m_storedSearches.tick(searchName, request, outcome, error);
}

QList<StoredSearchListing> Controller::storedSearchListings() const
{
    return m_core->m_storedSearches.listings();
}

QString Controller::scriptsUnavailableReason()
{
    // The static calls from here on use no core state, so they work without start-up.
    return ScriptedPages::unavailableReason();
}

bool Controller::isScannablePageAddress(const QByteArray &pageUrl)
{
    return PageScanDryRun::isPageAddress(pageUrl);
}

PageScanResult Controller::scanPage(const PageScanRequest &request)
{
    return PageScanDryRun::scan(request);
}
