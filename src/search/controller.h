#pragma once

#include "history/searchhistory.h"
#include "history/sitehistory.h"
#include "history/urlhistory.h"
#include "html/pagescanhook.h"
#include "html/substrings.h"
#include "html/tagscanner.h"
#include "net/fetchcontext.h"
#include "net/fetchslots.h"
#include "pictures/pictureintake.h"
#include "search/commandstates.h"
#include "search/crawlcounters.h"
#include "search/crawldisplay.h"
#include "search/crawlstate.h"
#include "search/bigpicturethumbnails.h"
#include "search/documentend.h"
#include "search/foundrecordadmission.h"
#include "search/openedsearchhooks.h"
#include "search/opensearchview.h"
#include "search/parameterrecordkeeper.h"
#include "search/picturecommands.h"
#include "search/picturepagemodel.h"
#include "search/runpreparation.h"
#include "search/scheduler.h"
#include "search/sitewatch.h"
#include "search/searchcommands.h"
#include "search/searchfinish.h"
#include "search/searchhistorycommands.h"
#include "search/searchlock.h"
#include "search/searchrun.h"
#include "search/searchsummary.h"
#include "search/workspace.h"
#include "settings/passwordvault.h"
#include "settings/settingsrecords.h"
#include "settings/settingsstore.h"
#include "store/searchstore.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Registry;
class SecretStore;
class UserPrompts;

// The front object of a search for the windows and the command line: its
// commands, the signals the windows draw, and read-only views of the state.
// The work is done by one small class per step that it holds and wires;
// each step gets only the objects it uses.
class Controller : public QObject, private CrawlDisplay, private FetchContext
{
    Q_OBJECT

public:
    Controller(Registry &registry, SecretStore &secrets, UserPrompts &prompts, QObject *parent = nullptr);
    ~Controller() override;

    // The start-up steps that need no window: workspace folders (throws
    // WorkspaceError), settings, histories, crawl state, idle status.
    void startUp(const QString &baseFolder, const std::function<void(const QString &)> &onFolderCreated = {});

    // The commands. Errors they do not handle themselves reach the user as
    // a warning, and the search history is written whenever it changed.
    void GetAnyPictures();
    void GetThumbnails();
    void GetBigPictures();
    void ContinueSearch();
    void StopSearch();
    // The main window asks to close; true when it may.
    bool FormClose(const std::function<void()> &recordWindowPlaces = {});
    // The Options dialog shown before a download when "isshowoption" is on;
    // false cancels the download. Without a dialog the answer is yes.
    void setOptionsBeforeSearch(std::function<bool()> dialog) { m_optionsBeforeSearch = std::move(dialog); }

    // The text of the URL box, which the start commands read.
    void setUrlText(const QString &text);
    // The search parameters a front end changed (options of one run), and
    // writing them to the settings.
    void setSearchParameters(const SearchParameters &parameters);
    void saveSearchParameters();
    void setDeletePicturesWithSearch(bool on);
    // The system settings a window changed (its tool windows' places); they
    // are written at exit.
    void setSystemSettings(const SystemSettings &settings)
    {
        m_systemSettings = settings;
        m_picturePages.setPageSize(settings.picturesPerPage);
    }
    void saveSystemSettings();
    // The view flags the window's View menu turns: whether the slot gauges
    // are driven, and whether each new picture becomes the selected one.
    void setShowSlotProgress(bool on) { m_state.ShowSlotProgress = on; }
    void setTrackLatest(bool on) { m_state.TrackLatest = on; }
    // How long an address that met a passing fault rests before its second
    // try; the rest before the third is three times as long.
    void setRetryWait(int seconds)
    {
        m_scheduler.setRestPlan({qint64(seconds) * 1000, qint64(seconds) * 3000});
    }
    // The substrings (kept with each search): the editor's lines, where a
    // last empty line does not count; a text dropped on the URL bar or the
    // basket (false for an empty one, which changes nothing); none. Each
    // reports substringsChanged.
    void setSubstrings(const QStringList &editorLines);
    void setSubstrings(const Substrings &substrings);
    bool setDroppedSubstrings(const QString &droppedText);
    void clearSubstrings();
    // Selects a search of the history and opens it (throws what opening throws).
    void openSearch(SearchHistoryNode *node);
    void selectSearch(SearchHistoryNode *node);
    // Deletes the selected search at once (the command line's delete): what
    // it did, for the report.
    SearchDeletion deleteSelectedSearch();
    // The history window's commands. Each tells its errors as a warning and
    // writes his.dat when it changed.
    // The user chose an entry of the tree: it is selected, and opened unless
    // a search runs.
    void chooseSearch(SearchHistoryNode *node);
    // "&Delete" acting on the history: the current search goes.
    void deleteCurrentSearch();
    // A search of the tree was dragged onto an entry (null: onto no entry).
    void dropSearch(SearchHistoryNode *dragged, SearchHistoryNode *target);
    void historyWindowActivated();
    void historyWindowDeactivated();
    // False, after a warning, while a search runs.
    bool historyWindowMayClose();
    const HistoryCommandStates &historyCommandStates() const { return m_historyCommands.commandStates(); }
    // Writes his.dat when it changed; false when it could not, with the file
    // and the reason in error.
    bool saveSearchHistory(QString *error = nullptr);
    void closeSearchStore();
    // Takes the search lock of the workspace for this program, catching the
    // history up with his.dat another program wrote; false when another
    // program runs a search or the lock file cannot be made
    // (searchLockFailure says which).
    bool takeSearchLock();
    QString searchLockFailure() const { return m_searchLock.failureText(); }
    // The desktop's wallpaper values: the wallpaper file's path and its style
    // ("0" centred, "1" tiled, "2" scaled; both empty when cleared). Throws
    // RegistryError when the settings file cannot be written.
    static inline const QString kWallpaperKey = QStringLiteral("\\Control Panel\\desktop");
    void RecordWallpaper(const QString &filePath, const QByteArray &style);

    // What the favourites and the companion programs read and set: the
    // start address of the current search, its name (a favourite added for
    // it names it), the close that skips the exit question, and the
    // companion settings.
    QByteArray startAddress() const { return m_run.StartUrl; }
    void setPageTitle(const QString &title) { m_state.PageTitle = title; }
    void setCompanionSwitch(bool on) { m_state.CompanionSwitch = on; }
    QString ReadCompanionPath() { return m_settingsStore.ReadCompanionPath(); }
    QString ReadMakerHost() { return m_settingsStore.ReadMakerHost(); }

    // How long a running search's store writes gather before one commit.
    static constexpr int kGroupCommitMs = 20;

    // Read-only views.
    const CrawlState &state() const { return m_state; }
    const SearchCounts &counts() const { return m_counters.values(); }
    const SearchParameters &searchParameters() const { return m_searchParameters; }
    const SystemSettings &systemSettings() const { return m_systemSettings; }
    const Workspace &workspace() const { return m_workspace; }
    QString WorkspaceFolder() const { return m_workspace.workspaceFolder; }
    const SearchHistory &searchHistory() const { return m_searchHistory; }
    // The tree view's model; it reports the user's choice through selectSearch.
    SearchHistory &historyModel() { return m_searchHistory; }
    const UrlHistory &urlHistory() const { return m_urlHistory; }
    const SearchExtras &searchExtras() const { return m_run.extras; }
    // The phrase the substrings give, and whether substrings are set; the
    // indicators show the on face while the text is not empty.
    QString substringText() const { return m_run.substringText; }
    bool substringsFlag() const { return m_run.substringsFlag; }
    const OpenSearchView &openSearchView() const { return m_openSearchView; }
    // The page of pictures the list and the grid show, and what they may
    // change of it.
    PicturePageModel &picturePages() { return m_picturePages; }
    PictureCommands &pictureCommands() { return m_pictureCommands; }
    int runningRequests() const { return int(m_fetchSlots.activeClients().size()); }
    // Addresses resting after a passing fault: the search waits for them.
    int restingAddresses() const { return int(m_scheduler.restingCount()); }
    // A host's delay, robots.txt or rest holds waiting addresses back for now.
    bool waitingForAHost() const { return m_scheduler.waitingForAHost(); }
    bool slotBusy(int slotNumber) const { return m_fetchSlots.clientOfSlot(slotNumber) != nullptr; }
    const SlotGaugeState &slotGauge(int slotNumber) const { return m_fetchSlots.gauge(slotNumber); }
    int picturesInIntake() const { return m_documentEnd.picturesInIntake(); }
    // Why the last run ended before it could begin (its start page could not
    // be fetched); empty when it did not.
    const QString &runFailure() const { return m_runFailure; }

    int statusIcon() const { return m_statusIcon; }
    QString statusText() const { return m_statusText; }
    // The main window's caption between searches, and with a search.
    QString idleCaption() const;
    QString searchCaption() const;
    QString caption() const { return m_caption; }
    // Panel 1: pages:pictures->saved:failed.
    QString countersText() const { return m_counters.text(); }
    // What the last run did: its counts, what its filters kept out and
    // where its pictures went; the status text says it when a run ends.
    SearchSummary summary() const;
    const CommandStates &commandStates() const override { return m_commandStates; }

Q_SIGNALS:
    void statusChanged(int icon, const QString &text);
    void captionChanged(const QString &caption);
    void countersChanged(const QString &text);
    // Status bar panels 10 (speed) and 11 (times), and the slot gauges.
    void speedChanged(const QString &text);
    void timesChanged(const QString &text);
    void slotGaugeChanged(int slotNumber, const SlotGaugeState &gauge);
    void commandStatesChanged(const CommandStates &states);
    // The Delete, Select and Unselect commands as the history window sets them.
    void historyCommandStatesChanged(const HistoryCommandStates &states);
    // The views: the picture viewer, the gallery and the picture list.
    void pictureViewerCleared();
    void galleryCleared();
    void pictureListCleared();
    void pictureListCheckBoxesChanged(bool shown);
    void substringsChanged(const QStringList &lines);
    // A picture was saved and recorded.
    void pictureSaved(const PictureRecord &record);
    // A search was opened from the history; its pictures can be shown.
    void searchOpened();
    // A run ended; stopped tells a stop from a finish.
    void searchFinished(bool stopped);

private:
    friend struct ControllerTestAccess;

    // CrawlDisplay: what the steps have the windows show.
    void SetStatus(int icon, const QString &text) override;
    void showSearchCaption() override { setCaption(searchCaption()); }
    void showIdleCaption() override { setCaption(idleCaption()); }
    void setCaption(const QString &caption) override;
    void setCommandStates(const CommandStates &states) override;
    void clearPictureViewer() override { Q_EMIT pictureViewerCleared(); }
    void clearGallery() override { Q_EMIT galleryCleared(); }
    void clearPictureList() override { Q_EMIT pictureListCleared(); }
    void showPictureListCheckBoxes(bool shown) override { Q_EMIT pictureListCheckBoxesChanged(shown); }
    void showSubstrings(const QStringList &lines) override { Q_EMIT substringsChanged(lines); }
    void clearSpeed() override { Q_EMIT speedChanged(QString()); }
    void announceOpenedSearch() override { Q_EMIT searchOpened(); }
    void searchEnded(bool stopped) override;
    void setRunFailure(const QString &reason) override { m_runFailure = reason; }

    // FetchContext: what the fetch slots read of the run.
    bool stopRequested() const override { return m_state.Phase.stopRequested(); }
    bool thumbnailsRun() const override { return m_state.SearchMode == SearchKind::Thumbnails; }
    bool showSlotProgress() const override { return m_state.ShowSlotProgress; }
    bool slotHints() const override { return m_state.SlotHints; }

    bool OptionsBeforeSearch();
    void refreshRunRecord();
    void runCommand(const std::function<void()> &command);
    void runSearchCommand(const std::function<void()> &command);
    void reportHistorySave(bool saved, const QString &error);
    CrawlDisplay &display() { return *this; }

    Registry &m_registry;
    UserPrompts &m_prompts;
    PasswordVault m_passwordVault;
    SettingsStore m_settingsStore;

    CrawlState m_state;
    CrawlCounters m_counters;
    SearchParameters m_searchParameters;
    SystemSettings m_systemSettings;
    Workspace m_workspace;
    UrlHistory m_urlHistory;
    SiteHistory m_siteHistory;
    SearchRun m_run;
    CommandStates m_commandStates;
    SearchStore m_searchStore;
    OpenSearchView m_openSearchView{m_searchStore};
    FetchSlots m_fetchSlots{*this, m_searchParameters, m_systemSettings};
    SearchHistory m_searchHistory;
    TagScanner m_tagScanner;
    PageScanHook m_pageScanHook{m_tagScanner, m_run.scanSettings, PageTitleRef{m_state.PageTitle, m_state.TitleWanted}};
    FoundRecordAdmission m_admission{m_searchStore, m_counters, m_searchParameters, m_run.extras};
    PictureIntake m_intake;
    ParameterRecordKeeper m_record{m_searchStore, m_run, m_state, m_counters, m_searchParameters};
    RunPreparation m_preparation{m_run, m_searchParameters, m_intake, m_admission};
    OpenedSearchHooks m_historyHooks;
    SearchHistoryCommands m_historyCommands;
    SearchFinish m_finish;
    SiteWatch m_siteWatch{m_run};
    BigPictureThumbnails m_bigThumbnails{{m_state, m_searchStore, m_searchParameters, m_systemSettings}};
    Scheduler m_scheduler;
    SearchCommands m_searchCommands;
    DocumentEnd m_documentEnd;
    std::function<bool()> m_optionsBeforeSearch;
    SearchLock m_searchLock;
    bool m_historySaveFailureTold = false;
    PicturePageModel m_picturePages{m_openSearchView};
    PictureCommands m_pictureCommands{{m_searchStore, m_picturePages, m_counters, m_state, m_searchParameters,
                                       display(), m_prompts}};

    int m_statusIcon = StatusIdle;
    QString m_statusText;
    QString m_caption;
    QString m_runFailure;
};
