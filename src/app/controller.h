#pragma once

#include "app/commandstates.h"
#include "app/crawlstate.h"
#include "app/openedsearchhooks.h"
#include "app/searchcommands.h"
#include "app/searchfinish.h"
#include "app/searchlock.h"
#include "app/searchrun.h"
#include "app/workspace.h"
#include "crawl/fetchslots.h"
#include "crawl/foundrecordadmission.h"
#include "crawl/scheduler.h"
#include "crawl/searchstore.h"
#include "history/searchhistory.h"
#include "history/searchhistorycommands.h"
#include "history/sitehistory.h"
#include "history/urlhistory.h"
#include "html/pagescanhook.h"
#include "html/tagscanner.h"
#include "pictures/documentend.h"
#include "pictures/pictureintake.h"
#include "settings/passwordvault.h"
#include "settings/settingsrecords.h"
#include "settings/settingsstore.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Registry;
class SecretStore;
class UserPrompts;

// The owner of the crawl state and the settings records. Windows and the
// command line call its operations and draw what its signals report; the
// work itself is done by one small class per subsystem that it holds.
class Controller : public QObject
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
    bool OptionsBeforeSearch();

    CrawlState &state() { return m_state; }
    const CrawlState &state() const { return m_state; }
    SearchParameters &searchParameters() { return m_searchParameters; }
    SystemSettings &systemSettings() { return m_systemSettings; }
    const Workspace &workspace() const { return m_workspace; }
    QString WorkspaceFolder() const { return m_workspace.workspaceFolder; }
    SettingsStore &settingsStore() { return m_settingsStore; }
    UrlHistory &urlHistory() { return m_urlHistory; }
    SiteHistory &siteHistory() { return m_siteHistory; }
    SearchHistory &searchHistory() { return m_searchHistory; }
    SearchHistoryCommands &searchHistoryCommands() { return m_historyCommands; }
    UserPrompts &prompts() { return m_prompts; }
    // The one open search store.
    SearchStore &searchStore() { return m_searchStore; }
    FetchSlots &fetchSlots() { return m_fetchSlots; }
    SearchRun &run() { return m_run; }
    PictureIntake &intake() { return m_intake; }
    FoundRecordAdmission &admission() { return m_admission; }
    Scheduler &scheduler() { return m_scheduler; }
    SearchFinish &finish() { return m_finish; }
    const DocumentEnd &documentEnd() const { return m_documentEnd; }
    // Held while a search of this program runs; another program's search refuses ours.
    SearchLock &searchLock() { return m_searchLock; }
    TagScanner &tagScanner() { return m_tagScanner; }
    PageScanHook &pageScanHook() { return m_pageScanHook; }
    PageTitleRef titleRef() { return PageTitleRef{m_state.PageTitle, m_state.TitleWanted}; }

    void SetStatus(int icon, const QString &text);
    int statusIcon() const { return m_statusIcon; }
    QString statusText() const { return m_statusText; }

    // The main window's caption between searches, and with a search.
    QString idleCaption() const;
    QString searchCaption() const;
    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }
    // Panel 1: pages:pictures->saved:failed.
    QString countersText() const;

    const CommandStates &commandStates() const { return m_commandStates; }
    void setCommandStates(const CommandStates &states);
    void setRunningCommandStates(bool continuing);
    void setIdleCommandStates();
    void enableFavoritesAdd();

    // The open search's parameter record from the current values.
    void saveParameterRecord();
    // What the page scan, admission and intake read, from the current
    // settings and the run's values.
    void prepareRunSettings();
    void rebuildKeywordLists();
    // The substrings editor's lines (kept with each search).
    void setSubstrings(const QStringList &lines);
    void clearSubstrings() { setSubstrings({}); }

Q_SIGNALS:
    void statusChanged(int icon, const QString &text);
    void captionChanged(const QString &caption);
    void countersChanged(const QString &text);
    // Status bar panels 10 (speed) and 11 (times), and the slot gauges.
    void speedChanged(const QString &text);
    void timesChanged(const QString &text);
    void slotGaugeChanged(int slotNumber, const SlotGaugeState &gauge);
    void commandStatesChanged(const CommandStates &states);
    // The views: the picture viewer, the gallery and the picture list.
    void pictureViewerCleared();
    void galleryCleared();
    void pictureListCleared();
    void pictureListCheckBoxesChanged(bool shown);
    void substringsChanged(const QStringList &lines);
    // A picture was saved and recorded.
    void pictureSaved(const SavedPictureRecord &record);
    // A search was opened from the history; its pictures can be shown.
    void searchOpened();
    // A run ended; stopped tells a stop from a finish.
    void searchFinished(bool stopped);

private:
    void runCommand(const std::function<void()> &command);
    void runSearchCommand(const std::function<void()> &command);

    Registry &m_registry;
    UserPrompts &m_prompts;
    PasswordVault m_passwordVault;
    SettingsStore m_settingsStore;

    CrawlState m_state;
    SearchParameters m_searchParameters;
    SystemSettings m_systemSettings;
    Workspace m_workspace;
    UrlHistory m_urlHistory;
    SiteHistory m_siteHistory;
    SearchRun m_run;
    CommandStates m_commandStates;
    SearchStore m_searchStore;
    FetchSlots m_fetchSlots{m_state, m_searchParameters, m_systemSettings};
    SearchHistory m_searchHistory{m_state};
    TagScanner m_tagScanner;
    PageScanHook m_pageScanHook{m_tagScanner, m_run.scanSettings, PageTitleRef{m_state.PageTitle, m_state.TitleWanted}};
    FoundRecordAdmission m_admission{m_searchStore, m_state, m_searchParameters, m_run.extras};
    PictureIntake m_intake;
    OpenedSearchHooks m_historyHooks{*this};
    SearchHistoryCommands m_historyCommands;
    SearchCommands m_searchCommands{*this};
    Scheduler m_scheduler{*this};
    DocumentEnd m_documentEnd{*this};
    SearchFinish m_finish{*this};
    std::function<bool()> m_optionsBeforeSearch;
    SearchLock m_searchLock;

    int m_statusIcon = StatusIdle;
    QString m_statusText;
    QString m_caption;
};
