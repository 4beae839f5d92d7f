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
#include "search/steps/bigpicturethumbnails.h"
#include "search/controller/commandstates.h"
#include "search/steps/crawlcounters.h"
#include "search/controller/crawldisplay.h"
#include "search/steps/crawlstate.h"
#include "search/steps/documentend.h"
#include "search/steps/foundrecordadmission.h"
#include "search/controller/openedsearchhooks.h"
#include "search/views/opensearchview.h"
#include "search/steps/parameterrecordkeeper.h"
#include "search/controller/picturecommands.h"
#include "search/views/picturepagemodel.h"
#include "search/steps/runpreparation.h"
#include "search/steps/scheduler.h"
#include "search/controller/searchcommands.h"
#include "search/steps/searchfinish.h"
#include "search/controller/searchhistorycommands.h"
#include "search/controller/searchlock.h"
#include "search/steps/scriptedpages.h"
#include "search/steps/searchrun.h"
#include "search/views/searchsummary.h"
#include "search/views/storedsearches.h"
#include "search/steps/sitewatch.h"
#include "search/steps/slotgauges.h"
#include "search/controller/workspace.h"
#include "settings/passwordvault.h"
#include "settings/settingsrecords.h"
#include "settings/settingsstore.h"
#include "store/searchstore.h"

#include <QString>
#include <QTimer>

#include <functional>

class Controller;
class FileSaver;
class Registry;
class SecretStore;
class UserPrompts;

// The inside of the Controller: the state of a search, the steps that work
// on it and their wiring, and the command guard every command passes. The
// front ends never see it; the Controller reaches it, and the signals it
// emits are the Controller's.
class ControllerCore : private CrawlDisplay, private FetchContext
{
public:
    ControllerCore(Controller &face, Registry &registry, SecretStore &secrets, UserPrompts &prompts);
    ~ControllerCore() override;
    ControllerCore(const ControllerCore &) = delete;
    ControllerCore &operator=(const ControllerCore &) = delete;

private:
    friend class Controller;
    friend struct ControllerTestAccess;

    // CrawlDisplay: what the steps have the windows show.
    void setStatus(int icon, const QString &text) override;
    void showSearchCaption() override { setCaption(searchCaption()); }
    void showIdleCaption() override { setCaption(idleCaption()); }
    void setCaption(const QString &caption) override;
    void setCommandStates(const CommandStates &states) override;
    void clearPictureViewer() override;
    void clearGallery() override;
    void clearPictureList() override;
    void showPictureListCheckBoxes(bool shown) override;
    void showSubstrings(const QStringList &lines) override;
    void clearSpeed() override;
    void announceOpenedSearch() override;
    void announceShownSearch() override;
    void searchEnded(bool stopped) override;
    void setRunFailure(const QString &reason) override { m_runFailure = reason; }
    void setRunFault(const QString &reason) override { m_runFault = reason; }
    void reportAddressEnd(const AddressEndReport &report) override;
    const CommandStates &commandStates() const override { return m_commandStates; }

    // FetchContext: what the fetch slots read of the run.
    bool stopRequested() const override { return m_state.phase.stopRequested(); }
    bool thumbnailsRun() const override { return m_state.searchMode == SearchKind::Thumbnails; }

    QString idleCaption() const;
    QString searchCaption() const;
    SearchSummary summary() const;
    void setSubstrings(const Substrings &substrings);

    bool optionsBeforeSearch();
    void refreshRunRecord();
    // The command guard: an error no step handles reaches the user as a
    // warning, and the search history is written whenever it changed. A
    // command that may start a search takes the search lock first.
    void runCommand(const std::function<void()> &command);
    void runSearchCommand(const std::function<void()> &command);
    bool takeSearchLock();
    // The URL and search history maxima of the system settings, applied.
    void applyHistoryMaxima();
    void reportHistorySave(bool saved, const QString &error);
    CrawlDisplay &display() { return *this; }
    // The run's command states, less what the search looked at may not do.
    CommandStates shownCommandStates() const;

    Controller &m_face;
    Registry &m_registry;
    UserPrompts &m_prompts;
    FileSaver *m_fileSaver = nullptr;
    PasswordVault m_passwordVault;
    SettingsStore m_settingsStore;

    CrawlState m_state;
    CrawlCounters m_counters;
    // While a search runs the counters change several times for each
    // request; their texts are made and told once per turn of the event
    // loop.
    QTimer m_countersTold;
    SearchParameters m_searchParameters;
    SystemSettings m_systemSettings;
    Workspace m_workspace;
    UrlHistory m_urlHistory;
    SiteHistory m_siteHistory;
    SearchRun m_run;
    CommandStates m_commandStates;
    // The states as the windows see them: those of the search shown.
    CommandStates m_shownCommandStates;
    SearchStore m_searchStore;
    OpenSearchView m_openSearchView{m_searchStore};
    // Another search looked at while one runs, read only.
    SearchStore m_browsedStore;
    OpenSearchView m_browsedView{m_browsedStore};
    FetchSlots m_fetchSlots{*this, m_searchParameters, m_systemSettings};
    SlotGauges m_slotGauges{m_state};
    SearchHistory m_searchHistory;
    TagScanner m_tagScanner;
    PageScanHook m_pageScanHook{m_tagScanner, m_run.scanSettings,
                                PageTitleRef{m_state.startPageTitle, m_state.phase.titleWanted()}};
    FoundRecordAdmission m_admission{m_searchStore, m_counters, m_searchParameters, m_run.extras};
    PictureIntake m_intake;
    ParameterRecordKeeper m_record{m_searchStore, m_run, m_state, m_counters, m_searchParameters};
    RunPreparation m_preparation{m_run, m_searchParameters, m_intake, m_admission};
    OpenedSearchHooks m_historyHooks;
    SearchHistoryCommands m_historyCommands;
    SearchFinish m_finish;
    SiteWatch m_siteWatch{m_run};
    BigPictureThumbnails m_bigThumbnails{
        {.state = m_state, .store = m_searchStore, .parameters = m_searchParameters, .system = m_systemSettings}};
    ScriptedPages m_scriptedPages{m_searchParameters, m_systemSettings, m_run};
    Scheduler m_scheduler;
    SearchCommands m_searchCommands;
    DocumentEnd m_documentEnd;
    std::function<bool()> m_optionsBeforeSearch;
    SearchLock m_searchLock;
    bool m_historySaveFailureTold = false;
    PicturePageModel m_picturePages{m_openSearchView};
    PictureCommands m_pictureCommands{{.store = m_searchStore,
                                       .browsedStore = m_browsedStore,
                                       .pages = m_picturePages,
                                       .counters = m_counters,
                                       .state = m_state,
                                       .parameters = m_searchParameters,
                                       .display = display(),
                                       .prompts = m_prompts}};

    int m_statusIcon = StatusIdle;
    QString m_statusText;
    QString m_caption;
    QString m_runFailure;
    // Addresses the last run left waiting, read when it ended.
    qint64 m_leftWaiting = 0;
    QString m_runFault;
    StoredSearches m_storedSearches{m_searchHistory};
};
