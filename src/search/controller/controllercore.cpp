#include "search/controller/controllercore.h"

#include "platform/filesaver.h"
#include "search/searchlog.h"
#include "search/steps/transfertexts.h"

#include "history/historyresync.h"
#include "html/urlclass.h"
#include "search/controller/controller.h"
#include "search/steps/crawlwiring.h"
#include "search/steps/picturebodysink.h"
#include "search/views/storedsearch.h"

#include "platform/userprompts.h"

#include <QUrl>

ControllerCore::ControllerCore(Controller &face, Registry &registry, SecretStore &secrets, UserPrompts &prompts)
    : m_face(face)
    , m_registry(registry)
    , m_prompts(prompts)
    , m_passwordVault(secrets, prompts)
    , m_settingsStore(registry, m_passwordVault)
    , m_intake(pageAnalysisAddressRules())
    , m_historyHooks({.state = m_state,
                      .run = m_run,
                      .parameters = m_searchParameters,
                      .settingsStore = m_settingsStore,
                      .store = m_searchStore,
                      .record = m_record,
                      .fetch = m_fetchSlots,
                      .counters = m_counters,
                      .display = display(),
                      .browsedStore = m_browsedStore,
                      .browsedView = m_browsedView,
                      .pages = m_picturePages})
    , m_historyCommands(m_searchHistory, m_state, m_searchParameters, m_systemSettings, prompts, m_historyHooks)
    , m_finish({.state = m_state,
                .run = m_run,
                .system = m_systemSettings,
                .fetch = m_fetchSlots,
                .gauges = m_slotGauges,
                .store = m_searchStore,
                .history = m_searchHistory,
                .record = m_record,
                .display = display(),
                .prompts = prompts,
                .scripted = m_scriptedPages,
                .saveSystemSettings = [this] { m_settingsStore.saveSystemSettings(m_systemSettings); },
                .deleteHistoryFiles =
                    [this] {
                        // A save still queued would bring the files back.
                        if (m_fileSaver)
                            m_fileSaver->wait();
                        deleteHistoryFiles(m_workspace.sitesFolder);
                    }})
    , m_scheduler({.state = m_state,
                   .run = m_run,
                   .parameters = m_searchParameters,
                   .counters = m_counters,
                   .fetch = m_fetchSlots,
                   .gauges = m_slotGauges,
                   .store = m_searchStore,
                   .admission = m_admission,
                   .tagScanner = m_tagScanner,
                   .pageScanHook = m_pageScanHook,
                   .history = m_searchHistory,
                   .preparation = m_preparation,
                   .record = m_record,
                   .finish = m_finish,
                   .siteWatch = m_siteWatch,
                   .display = display(),
                   .prompts = prompts,
                   .scripted = m_scriptedPages})
    , m_searchCommands({.state = m_state,
                        .run = m_run,
                        .parameters = m_searchParameters,
                        .system = m_systemSettings,
                        .settingsStore = m_settingsStore,
                        .urlHistory = m_urlHistory,
                        .history = m_searchHistory,
                        .store = m_searchStore,
                        .fetch = m_fetchSlots,
                        .gauges = m_slotGauges,
                        .counters = m_counters,
                        .record = m_record,
                        .preparation = m_preparation,
                        .scheduler = m_scheduler,
                        .display = display(),
                        .prompts = prompts,
                        .bigThumbnails = m_bigThumbnails,
                        .optionsBeforeSearch = [this] { return optionsBeforeSearch(); }})
    , m_documentEnd({.state = m_state,
                     .fetch = m_fetchSlots,
                     .intake = m_intake,
                     .store = m_searchStore,
                     .counters = m_counters,
                     .display = display(),
                     .finish = m_finish,
                     .siteWatch = m_siteWatch,
                     .thumbnails = m_bigThumbnails},
                    [this](const std::function<void()> &step) { runCommand(step); })
{
    // The connections are made with the face as their context: they end
    // with it, and its signals are what the windows hear.
    QObject *context = &face;
    CrawlWiring{.fetch = m_fetchSlots,
                .gauges = m_slotGauges,
                .counters = m_counters,
                .admission = m_admission,
                .documentEnd = m_documentEnd,
                .scheduler = m_scheduler,
                .bigThumbnails = m_bigThumbnails,
                .runStep = [this](const std::function<void()> &step) { runCommand(step); },
                .pictureRetired = [this](qint64 id, bool deleted) { m_picturePages.pictureRetired(id, deleted); }}
        .connect();
    QObject::connect(&m_fetchSlots, &FetchSlots::requestStageChanged, context,
                     [this](int slot, int stage) { setStatus(stage, requestStageText(slot, stage)); });
    QObject::connect(&m_historyCommands, &SearchHistoryCommands::commandStatesChanged, &face,
                     &Controller::historyCommandStatesChanged);
    QObject::connect(&m_fetchSlots, &FetchSlots::speedMeasured, &face,
                     [&face](qint64 bytesPerSecond) { Q_EMIT face.speedChanged(speedText(bytesPerSecond)); });
    QObject::connect(&m_slotGauges, &SlotGauges::changed, &face, &Controller::slotGaugeChanged);
    // A search's store writes are committed in groups of a few
    // milliseconds: one commit per request was most of the crawl's system
    // time. A group that cannot be committed stops the search as a failing
    // store does. The last group is committed after the run has ended: its
    // failure is told too, or the run would read "Finished" over changes
    // that are not on the disk (unless the same failure already ended it).
    m_searchStore.setGroupCommitDelay(Controller::kGroupCommitMs);
    QObject::connect(&m_searchStore, &SearchStore::groupCommitFailed, context, [this](const QString &reason) {
        if (m_state.phase.going() || reason != m_statusText)
            runCommand([&] { m_finish.stopOnFault(reason); });
    });
    // A picture's bytes go from the transport straight into its file.
    m_fetchSlots.setPictureBodySinks(
        [this, folder = PictureBodyFolder()]() mutable { return PictureBodySink::open(folder, m_intake.settings()); });
    QObject::connect(&m_fetchSlots, &FetchSlots::secondPassed, context, [this] { refreshRunRecord(); });
    auto tellCounters = [this] {
        Q_EMIT m_face.countersChanged(m_counters.text());
        Q_EMIT m_face.timesChanged(m_counters.timesText(m_scriptedPages.wanted()));
    };
    m_countersTold.setSingleShot(true);
    m_countersTold.setInterval(0);
    QObject::connect(&m_countersTold, &QTimer::timeout, context, tellCounters);
    QObject::connect(&m_counters, &CrawlCounters::changed, context, [this, tellCounters] {
        // A command's change (a deletion and its undo) is told at once.
        if (!m_state.phase.going())
            tellCounters();
        else if (!m_countersTold.isActive())
            m_countersTold.start();
    });
    // The page of pictures follows the search before any window hears of it.
    QObject::connect(&m_intake, &PictureIntake::pictureSaved, &m_picturePages, &PicturePageModel::addNewestPicture);
    QObject::connect(&m_intake, &PictureIntake::pictureSaved, &face, &Controller::pictureSaved);
    // A tick set in a view is written by the command, which updates the page.
    QObject::connect(&m_picturePages, &PicturePageModel::checkRequested, context,
                     [this](int row, bool checked) { m_pictureCommands.setChecked(row, checked); });
    QObject::connect(&face, &Controller::galleryCleared, &m_picturePages, &PicturePageModel::clear);
    // The gallery is emptied before a new search's store exists, so its
    // count was the previous search's: a store made or opened empties it
    // again with its own, or the first pictures of the new search (as many
    // as the previous one had) never reached the list.
    QObject::connect(&m_searchStore, &SearchStore::storeOpened, &m_picturePages, &PicturePageModel::clear);
    QObject::connect(&face, &Controller::pictureListCleared, &m_picturePages, &PicturePageModel::clear);
    QObject::connect(&face, &Controller::pictureListCheckBoxesChanged, &m_picturePages,
                     &PicturePageModel::setCheckBoxesShown);
    QObject::connect(&face, &Controller::searchOpened, &m_picturePages, &PicturePageModel::showSearchPictures);
    m_searchHistory.setStoreImageReader(&StoredSearch::historyImageOf);
    m_searchHistory.setStoreRemover([this](const QString &storePath) {
        if (m_searchStore.isOpen() && m_searchStore.path() == storePath)
            m_searchStore.closeSearchStore();
        SearchStore::deleteSearchStoreFile(storePath);
    });
}

ControllerCore::~ControllerCore()
{
    // The last group's after-commit steps reach the steps of the crawl,
    // which are gone once the store closes by itself.
    m_searchStore.closeSearchStore();
}

void ControllerCore::refreshRunRecord()
{
    // A search killed mid-way continues from a record at most this old.
    constexpr int kRecordEverySeconds = 10;
    if (!m_state.phase.going() || m_counters.values().elapsedSeconds % kRecordEverySeconds != 0)
        return;
    runCommand([this] {
        try {
            m_record.save();
        } catch (const std::exception &error) {
            m_finish.stopOnFault(QString::fromUtf8(error.what()));
        }
    });
}

void ControllerCore::runCommand(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &error) {
        m_prompts.warn(QString::fromUtf8(error.what()));
    }
    QString saveError;
    reportHistorySave(m_searchHistory.saveSearchHistoryIfChanged(&saveError), saveError);
}

void ControllerCore::reportHistorySave(bool saved, const QString &error)
{
    // Every event of a running search ends here: a disk that stays full is
    // told once, and again only after a write has succeeded in between.
    if (saved) {
        m_historySaveFailureTold = false;
    } else if (!m_historySaveFailureTold) {
        m_historySaveFailureTold = true;
        m_prompts.warn(error
                       + QStringLiteral(". The search history keeps its changes and is written again "
                                        "after the next command."));
    }
}

bool ControllerCore::takeSearchLock()
{
    if (m_searchLock.held())
        return true;
    if (!m_searchLock.acquire())
        return false;
    // Another program may have written his.dat since we read it.
    resyncSearchHistory(m_searchHistory);
    m_searchHistory.trimToCapacity();
    return true;
}

void ControllerCore::applyHistoryMaxima()
{
    if (QString error; !m_urlHistory.changeCapacity(m_systemSettings.urlHistoryLength, &error))
        m_prompts.warn(error);
    m_searchHistory.setCapacity(m_systemSettings.searchHistoryLength);
    if (m_searchHistory.searchCount() <= m_searchHistory.capacity())
        return;
    // his.dat is shared with the other programs of the workspace: it is cut
    // under the search lock, after taking in what they wrote. While another
    // one holds the lock the cut waits for our next start, which takes it.
    const bool ownRun = m_state.phase.running();
    if (!ownRun && !takeSearchLock())
        return;
    runCommand([this] { m_searchHistory.trimToCapacity(); });
    if (!ownRun)
        m_searchLock.release();
}

void ControllerCore::runSearchCommand(const std::function<void()> &command)
{
    if (!m_state.phase.running() && !takeSearchLock()) {
        m_prompts.warn(m_searchLock.failureText());
        return;
    }
    // A run may fetch the deleted picture again: its undo would make two.
    m_pictureCommands.forgetUndo();
    runCommand(command);
    if (!m_state.phase.running())
        m_searchLock.release();
}

bool ControllerCore::optionsBeforeSearch()
{
    if (!m_systemSettings.showOptionsBeforeDownload || !m_optionsBeforeSearch)
        return true;
    return m_optionsBeforeSearch();
}

void ControllerCore::setSubstrings(const Substrings &substrings)
{
    m_run.extras.substringLines = substrings.lines;
    m_run.substringText = substrings.text;
    m_run.substringsFlag = !substrings.lines.isEmpty();
    Q_EMIT m_face.substringsChanged(substrings.lines);
}

void ControllerCore::setStatus(int icon, const QString &text)
{
    m_statusIcon = icon;
    m_statusText = text;
    Q_EMIT m_face.statusChanged(icon, text);
}

void ControllerCore::reportAddressEnd(const AddressEndReport &report)
{
    Q_EMIT m_face.addressEnded(report);
}

QString ControllerCore::idleCaption() const
{
    return SearchHistoryCommands::captionFor(QString(), m_state.siteFileName);
}

QString ControllerCore::searchCaption() const
{
    return SearchHistoryCommands::captionFor(m_state.pageTitle, m_state.siteFileName);
}

void ControllerCore::setCaption(const QString &caption)
{
    m_caption = caption;
    Q_EMIT m_face.captionChanged(caption);
}

void ControllerCore::setCommandStates(const CommandStates &states)
{
    m_commandStates = states;
    m_shownCommandStates = shownCommandStates();
    Q_EMIT m_face.commandStatesChanged(m_shownCommandStates);
}

CommandStates ControllerCore::shownCommandStates() const
{
    CommandStates shown = m_commandStates;
    if (m_picturePages.showsOtherSearch()) {
        // The commands would act on the running search, not on the one
        // shown; and the one shown may not be written while the run goes on.
        shown.continueEnabled = false;
        shown.getBigPicturesEnabled = false;
        shown.shownSearchWaits = QStringLiteral("A search is running: the search shown can be continued, or its "
                                                "big pictures fetched, once it ends");
    }
    return shown;
}

void ControllerCore::announceShownSearch()
{
    setCommandStates(m_commandStates);
    Q_EMIT m_face.shownSearchChanged();
}

void ControllerCore::clearPictureViewer()
{
    Q_EMIT m_face.pictureViewerCleared();
}

void ControllerCore::clearGallery()
{
    Q_EMIT m_face.galleryCleared();
}

void ControllerCore::clearPictureList()
{
    Q_EMIT m_face.pictureListCleared();
}

void ControllerCore::showPictureListCheckBoxes(bool shown)
{
    Q_EMIT m_face.pictureListCheckBoxesChanged(shown);
}

void ControllerCore::showSubstrings(const QStringList &lines)
{
    Q_EMIT m_face.substringsChanged(lines);
}

void ControllerCore::clearSpeed()
{
    Q_EMIT m_face.speedChanged(QString());
}

void ControllerCore::announceOpenedSearch()
{
    m_pictureCommands.forgetUndo();
    Q_EMIT m_face.searchOpened();
}

SearchSummary ControllerCore::summary() const
{
    SearchSummary summary =
        SearchSummary::of(m_counters.values(), m_counters, m_searchParameters, thumbnailsRun(), m_run.diskDirectory);
    summary.leftWaiting = m_leftWaiting;
    return summary;
}

void ControllerCore::searchEnded(bool stopped)
{
    m_searchLock.release();
    // The passwords of a search that began are kept for its continue and
    // big runs; a refused start leaves no search to keep them for.
    if (m_runFailure.isEmpty())
        m_settingsStore.keepSearchPasswords(m_searchParameters, QUrl(m_run.extras.startAddress).host());
    // What the store still holds waiting is what the command line calls
    // unfinished: the window says the same.
    m_leftWaiting = 0;
    try {
        if (m_searchStore.isOpen())
            m_leftWaiting = m_searchStore.waitingPictureCount() + m_searchStore.waitingPageCount();
    } catch (const std::exception &error) {
        qCWarning(lcSearch) << "the addresses still waiting could not be counted:" << error.what();
    }
    setStatus(StatusIdle, summary().windowText(stopped));
    // The list showed what the run brought; the thumbnails it left stay
    // part of the search.
    if (m_state.searchMode == SearchKind::BigPictures && !m_picturePages.showsOtherSearch())
        m_picturePages.showSearchPictures();
    Q_EMIT m_face.searchFinished(stopped);
    runCommand([this] { m_historyCommands.runEnded(); });
}
