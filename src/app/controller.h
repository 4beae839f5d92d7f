#pragma once

#include "app/crawlstate.h"
#include "app/workspace.h"
#include "crawl/searchstore.h"
#include "crawl/fetchslots.h"
#include "history/searchhistory.h"
#include "history/sitehistory.h"
#include "history/urlhistory.h"
#include "settings/passwordvault.h"
#include "settings/settingsrecords.h"
#include "settings/settingsstore.h"

#include <QObject>
#include <QString>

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
    UserPrompts &prompts() { return m_prompts; }
    // The one open search store.
    SearchStore &searchStore() { return m_searchStore; }
    FetchSlots &fetchSlots() { return m_fetchSlots; }

    void SetStatus(int icon, const QString &text);
    int statusIcon() const { return m_statusIcon; }
    QString statusText() const { return m_statusText; }

    // The main window's caption between searches.
    QString idleCaption() const;
    // Panel 1: pages:pictures->saved:failed.
    QString countersText() const;

Q_SIGNALS:
    void statusChanged(int icon, const QString &text);
    void captionChanged(const QString &caption);
    void countersChanged(const QString &text);
    // Status bar panels 10 (speed) and 11 (times), and the slot gauges.
    void speedChanged(const QString &text);
    void timesChanged(const QString &text);
    void slotGaugeChanged(int slotNumber, const SlotGauge &gauge);

private:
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
    SearchStore m_searchStore;
    FetchSlots m_fetchSlots{m_state, m_searchParameters, m_systemSettings};
    SearchHistory m_searchHistory{m_state};

    int m_statusIcon = StatusIdle;
    QString m_statusText;
};
