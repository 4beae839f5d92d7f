/*
 * Builds and wires the search's step objects, and runs every user command through one wrapper that
 * turns thrown errors into warnings and then writes the search history if it changed. Signals of
 * the fetch slots, the store, the counters and the picture intake are relayed to the steps or
 * re-emitted for the windows. The search lock is taken before a search command when no run is
 * going and released once no run is going after it, or when a run ends. startUp must run before
 * any command, since it creates the workspace the histories, lock and settings read.
 */
#include "search/controller.h"

#include "history/historyresync.h"
#include "html/urladdress.h"
#include "html/urlclass.h"
#include "html/webaddress.h"
#include "platform/registry.h"
#include "platform/userprompts.h"
#include "search/storedsearch.h"
#include "search/transfertexts.h"

// Members are built in their header declaration order, not this list's; every reference handed to
// a step here is to a member declared earlier, so moving a declaration below its user would hand
// that step an object not yet built.
Controller::Controller(Registry &registry, SecretStore &secrets, UserPrompts &prompts, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_prompts(prompts)
    , m_passwordVault(secrets, prompts)
    , m_settingsStore(registry, m_passwordVault)
    , m_intake(PageAnalysisAddressRules())
    , m_historyHooks({m_state, m_run, m_searchParameters, m_settingsStore, m_searchStore, m_record, m_fetchSlots,
                      m_counters, display()})
    , m_historyCommands(m_searchHistory, m_state, m_searchParameters, m_systemSettings, prompts, m_historyHooks)
    , m_finish({m_state, m_run, m_searchParameters, m_systemSettings, m_fetchSlots, m_searchStore, m_searchHistory,
                m_record, display(), prompts,
                [this] { m_settingsStore.SaveSystemSettings(m_systemSettings); },
                [this] { DeleteHistoryFiles(m_workspace.sitesFolder); }})
    , m_scheduler({m_state, m_run, m_searchParameters, m_counters, m_fetchSlots, m_searchStore, m_admission,
                   m_tagScanner, m_pageScanHook, m_searchHistory, m_preparation, m_record, m_finish, m_siteWatch,
                   display(), prompts})
    , m_searchCommands({m_state, m_run, m_searchParameters, m_systemSettings, m_settingsStore, m_urlHistory,
                        m_searchHistory, m_searchStore, m_fetchSlots, m_counters, m_record, m_preparation,
                        m_scheduler, display(), prompts, m_bigThumbnails, [this] { return OptionsBeforeSearch(); }})
    , m_documentEnd({m_state, m_fetchSlots, m_intake, m_searchStore, m_counters, display(), m_finish, m_siteWatch,
                     m_bigThumbnails},
                    [this](const std::function<void()> &step) { runCommand(step); })
{
    // A slot's stage change becomes the status, with text made from the slot number and the stage.
    connect(&m_fetchSlots, &FetchSlots::requestStageChanged, this,
            [this](int slot, int stage) { SetStatus(stage, RequestStageText(slot, stage)); });
    connect(&m_historyCommands, &SearchHistoryCommands::commandStatesChanged, this,
            &Controller::historyCommandStatesChanged);
    connect(&m_fetchSlots, &FetchSlots::speedMeasured, this,
            [this](qint64 bytesPerSecond) { Q_EMIT speedChanged(SpeedText(bytesPerSecond)); });
    connect(&m_fetchSlots, &FetchSlots::slotGaugeChanged, this, &Controller::slotGaugeChanged);
    // A search's store writes are committed in groups of a few
    // milliseconds: one commit per request was most of the crawl's system
    // time. A group that cannot be committed stops the search as a failing
    // store does (a failure already reported stopped it before).
    m_searchStore.setGroupCommitDelay(kGroupCommitMs);
    connect(&m_searchStore, &SearchStore::groupCommitFailed, this, [this](const QString &reason) {
        // Ignored unless the phase is going; StopOnFault goes through runCommand so what it throws
        // becomes a warning.
        if (m_state.Phase.going())
            runCommand([&] { m_finish.StopOnFault(reason); });
    });
    // Qt calls slots in connection order, so the counters take each tick before refreshRunRecord
    // reads ElapsedSeconds from them.
    connect(&m_fetchSlots, &FetchSlots::secondPassed, &m_counters, &CrawlCounters::secondPassed);
    connect(&m_fetchSlots, &FetchSlots::secondPassed, this, &Controller::refreshRunRecord);
    // A request the slots end themselves (refused by its size, silent,
    // two lengths) is listed and counted by the scheduler when it is done,
    // with its waiting record: its row cannot be lost to a run that ends
    // first.
    connect(&m_fetchSlots, &FetchSlots::documentEnded, this,
            [this](int slot, HttpClient *client) { runCommand([&] { m_documentEnd.HttpCli1DocEnd(slot, client); }); });
    // A finished request reaches the scheduler through runCommand, so its errors become warnings
    // and the history is written after it.
    connect(&m_fetchSlots, &FetchSlots::requestDone, this,
            [this](int slot, HttpClient *client) { runCommand([&] { m_scheduler.SlotRequestDone(slot, client); }); });
    // One counter change refreshes both the counters panel and the times panel.
    connect(&m_counters, &CrawlCounters::changed, this, [this] {
        Q_EMIT countersChanged(m_counters.text());
        Q_EMIT timesChanged(m_counters.timesText());
    });
    // The page of pictures follows the search before any window hears of it.
    connect(&m_intake, &PictureIntake::pictureSaved, &m_picturePages, &PicturePageModel::AddNewestPicture);
    connect(&m_intake, &PictureIntake::pictureSaved, this, &Controller::pictureSaved);
    // A tick set in a view is written by the command, which updates the page.
    connect(&m_picturePages, &PicturePageModel::checkRequested, this,
            [this](int row, bool checked) { m_pictureCommands.setChecked(row, checked); });
    connect(this, &Controller::galleryCleared, &m_picturePages, &PicturePageModel::clear);
    // A retired big-picture thumbnail is passed to the page model with its id and whether it was
    // deleted.
    m_bigThumbnails.onRetired = [this](qint64 id, bool deleted) { m_picturePages.pictureRetired(id, deleted); };
    connect(this, &Controller::pictureListCleared, &m_picturePages, &PicturePageModel::clear);
    connect(this, &Controller::pictureListCheckBoxesChanged, &m_picturePages, &PicturePageModel::setCheckBoxesShown);
    connect(this, &Controller::searchOpened, &m_picturePages, &PicturePageModel::ShowSearchPictures);
    m_fetchSlots.setUrlClassifier([](const QByteArray &address) { return ClassifyUrl(address); });
    // Admission's question whether an address is in flight is answered by the fetch slots.
    m_admission.setBeingFetched([this](const QByteArray &address) { return m_fetchSlots.BeingFetched(address); });
    m_searchHistory.setStoreImageReader(&StoredSearch::historyImageOf);
    // When the search being removed is the open one, its store is closed before its file is
    // deleted.
    m_searchHistory.setStoreRemover([this](const QString &storePath) {
        if (m_searchStore.isOpen() && m_searchStore.path() == storePath)
            m_searchStore.CloseSearchStore();
        SearchStore::DeleteSearchStoreFile(storePath);
    });
}

Controller::~Controller()
{
    // The last group's after-commit steps reach the steps of the crawl,
    // which are gone once the store closes by itself.
    m_searchStore.CloseSearchStore();
}

// The workspace comes first because every later step reads its folders; if CreateWorkspace throws,
// nothing else is loaded.
void Controller::startUp(const QString &baseFolder, const std::function<void(const QString &)> &onFolderCreated)
{
    m_workspace = CreateWorkspace(baseFolder, onFolderCreated);
    m_searchLock.setPath(m_workspace.mysearchFolder + SearchHistory::kSearchLockFileName);

    m_settingsStore.LoadSearchParameters(m_searchParameters, m_workspace.picturesFolder);
    m_settingsStore.LoadSystemSettings(m_systemSettings);
    // The page size is set only after the system settings are loaded, since it comes from them.
    m_picturePages.setPageSize(m_systemSettings.picturesPerPage);

    // A site history that fails to load is reported and start-up goes on.
    if (QString error; !m_siteHistory.LoadSiteHistory(m_workspace.sitesFolder, &error))
        m_prompts.warn(error);
    m_urlHistory.setSitesFolder(m_workspace.sitesFolder);
    // The capacity is set before loading so the loaded history is held to it.
    m_urlHistory.setCapacity(m_systemSettings.urlhisnum);
    m_urlHistory.LoadUrlHistory();

    m_state = CrawlState{};
    m_counters.reset();
    m_searchHistory.setMysearchFolder(m_workspace.mysearchFolder);
    m_searchHistory.setCapacity(m_systemSettings.searchhisnum);
    // A non-empty note from loading is warned about; start-up goes on either way.
    if (const QString note = m_searchHistory.LoadSearchHistory(); !note.isEmpty())
        m_prompts.warn(note);
    setCaption(idleCaption());
    SetStatus(StatusIdle, QStringLiteral("Finished"));
}

void Controller::refreshRunRecord()
{
    // A search killed mid-way continues from a record at most this old.
    constexpr int kRecordEverySeconds = 10;
    // Called once a second; saves only while going and when the elapsed seconds are a multiple of
    // ten, e.g. at 40 but not at 37, and also at 0.
    if (!m_state.Phase.going() || m_counters.values().ElapsedSeconds % kRecordEverySeconds != 0)
        return;
    // A save that throws stops the search as a fault; inside runCommand, what StopOnFault throws
    // becomes a warning.
    runCommand([this] {
        try {
            m_record.save();
        } catch (const std::exception &error) {
            m_finish.StopOnFault(QString::fromUtf8(error.what()));
        }
    });
}

void Controller::RecordWallpaper(const QString &filePath, const QByteArray &style)
{
    // Both values are written while one Registry::Batch is alive, which ends when the function
    // returns.
    Registry::Batch batch(m_registry);
    m_registry.setValue(kWallpaperKey, QStringLiteral("Wallpaper"), filePath.toUtf8());
    m_registry.setValue(kWallpaperKey, QStringLiteral("TileWallpaper"), style);
}

void Controller::runCommand(const std::function<void()> &command)
{
    // Only std::exception is caught and shown as a warning; other throws propagate.
    try {
        command();
    } catch (const std::exception &error) {
        m_prompts.warn(QString::fromUtf8(error.what()));
    }
    // Runs whether or not the command threw, so a change made before the throw is still written.
    QString saveError;
    reportHistorySave(m_searchHistory.SaveSearchHistoryIfChanged(&saveError), saveError);
}

// Example: fail, fail, succeed, fail warns on the first and the fourth only; a success clears the
// told flag.
void Controller::reportHistorySave(bool saved, const QString &error)
{
    // Every event of a running search ends here: a disk that stays full is
    // told once, and again only after a write has succeeded in between.
    if (saved) {
        m_historySaveFailureTold = false;
    } else if (!m_historySaveFailureTold) {
        m_historySaveFailureTold = true;
        m_prompts.warn(error + QStringLiteral(". The search history keeps its changes and is written again "
                                              "after the next command."));
    }
}

bool Controller::takeSearchLock()
{
    // A lock already held returns at once, without re-reading the history.
    if (m_searchLock.held())
        return true;
    if (!m_searchLock.acquire())
        return false;
    // Another program may have written his.dat since we read it.
    ResyncSearchHistory(m_searchHistory);
    return true;
}

void Controller::runSearchCommand(const std::function<void()> &command)
{
    // While a run is going the lock is already held, so it is not taken again.
    if (!m_state.Phase.running() && !takeSearchLock()) {
        m_prompts.warn(m_searchLock.failureText());
        return;
    }
    runCommand(command);
    // If the command started a run the lock stays held until searchEnded releases it; otherwise it
    // is released now.
    if (!m_state.Phase.running())
        m_searchLock.release();
}

void Controller::GetAnyPictures()
{
    runSearchCommand([this] { m_searchCommands.GetAnyPictures(); });
}

void Controller::GetThumbnails()
{
    runSearchCommand([this] { m_searchCommands.GetThumbnails(); });
}

void Controller::GetBigPictures()
{
    runSearchCommand([this] { m_searchCommands.GetBigPictures(); });
}

void Controller::ContinueSearch()
{
    runSearchCommand([this] { m_searchCommands.Continue(); });
}

void Controller::StopSearch()
{
    runCommand([this] { m_finish.StopSearch(); });
}

bool Controller::FormClose(const std::function<void()> &recordWindowPlaces)
{
    // Stays false if FormClose throws, so a failing close keeps the window open.
    bool mayClose = false;
    runCommand([&] { mayClose = m_finish.FormClose(recordWindowPlaces); });
    return mayClose;
}

bool Controller::OptionsBeforeSearch()
{
    // Either the option off or no dialog set lets the search start.
    if (!m_systemSettings.isshowoption || !m_optionsBeforeSearch)
        return true;
    return m_optionsBeforeSearch();
}

void Controller::setUrlText(const QString &text)
{
    m_urlHistory.setEditText(text);
}

void Controller::setSearchParameters(const SearchParameters &parameters)
{
    m_searchParameters = parameters;
}

void Controller::saveSearchParameters()
{
    m_settingsStore.SaveSearchParameters(m_searchParameters);
}

void Controller::saveSystemSettings()
{
    m_settingsStore.SaveSystemSettings(m_systemSettings);
}

void Controller::setDeletePicturesWithSearch(bool on)
{
    m_systemSettings.isdeletepic = on;
}

void Controller::setSubstrings(const QStringList &editorLines)
{
    setSubstrings(EditorSubstrings(editorLines));
}

void Controller::setSubstrings(const Substrings &substrings)
{
    // The text is stored as given; the flag only follows whether there are lines, so clearing with
    // empty Substrings turns it off.
    m_run.extras.substringLines = substrings.lines;
    m_run.substringText = substrings.text;
    m_run.substringsFlag = !substrings.lines.isEmpty();
    Q_EMIT substringsChanged(substrings.lines);
}

bool Controller::setDroppedSubstrings(const QString &droppedText)
{
    // An empty drop returns before setSubstrings, so no substringsChanged is sent.
    if (droppedText.isEmpty())
        return false;
    setSubstrings(SplitDroppedText(droppedText));
    return true;
}

void Controller::clearSubstrings()
{
    setSubstrings(Substrings{});
}

void Controller::openSearch(SearchHistoryNode *node)
{
    // Not wrapped in runCommand: what opening throws reaches the caller, unlike chooseSearch,
    // which warns.
    m_historyCommands.selectAndOpen(node);
}

void Controller::selectSearch(SearchHistoryNode *node)
{
    m_searchHistory.setSelectedNode(node);
}

SearchDeletion Controller::deleteSelectedSearch()
{
    // Uses DeleteCurrentSearch's default path and is not wrapped, so its errors reach the caller.
    return m_historyCommands.DeleteCurrentSearch();
}

void Controller::chooseSearch(SearchHistoryNode *node)
{
    runCommand([&] { m_historyCommands.selectAndOpen(node); });
}

void Controller::deleteCurrentSearch()
{
    runCommand([this] { m_historyCommands.DeleteCurrentSearch(SearchHistoryCommands::DeletePath::Menu); });
}

void Controller::dropSearch(SearchHistoryNode *dragged, SearchHistoryNode *target)
{
    runCommand([&] { m_historyCommands.dragEnded(dragged, target); });
}

void Controller::historyWindowActivated()
{
    m_historyCommands.windowActivated();
}

void Controller::historyWindowDeactivated()
{
    m_historyCommands.windowDeactivated();
}

bool Controller::historyWindowMayClose()
{
    // It writes his.dat and tells a failure itself.
    return m_historyCommands.windowCloseRequested();
}

bool Controller::saveSearchHistory(QString *error)
{
    // Bypasses reportHistorySave: the caller gets the error and the told-once flag is left alone.
    return m_searchHistory.SaveSearchHistoryIfChanged(error);
}

void Controller::closeSearchStore()
{
    m_searchStore.CloseSearchStore();
}

void Controller::SetStatus(int icon, const QString &text)
{
    m_statusIcon = icon;
    m_statusText = text;
    Q_EMIT statusChanged(icon, text);
}

QString Controller::idleCaption() const
{
    return QStringLiteral("Lumora-") + m_state.SiteFileName;
}

QString Controller::searchCaption() const
{
    return SearchHistoryCommands::captionFor(m_state.PageTitle, m_state.SiteFileName);
}

void Controller::setCaption(const QString &caption)
{
    m_caption = caption;
    Q_EMIT captionChanged(caption);
}

void Controller::setCommandStates(const CommandStates &states)
{
    m_commandStates = states;
    Q_EMIT commandStatesChanged(m_commandStates);
}

SearchSummary Controller::summary() const
{
    return SearchSummary::Of(m_counters.values(), m_counters, m_searchParameters, thumbnailsRun(), m_run.DiskDirectory);
}

void Controller::searchEnded(bool stopped)
{
    // The lock goes first, so the workspace is free before the windows hear the run ended.
    m_searchLock.release();
    // The summary text differs for a stopped run and a finished one.
    SetStatus(StatusIdle, summary().windowText(stopped));
    // The list showed what the run brought; the thumbnails it left stay
    // part of the search.
    if (m_state.SearchMode == SearchKind::BigPictures)
        m_picturePages.ShowSearchPictures();
    Q_EMIT searchFinished(stopped);
}
