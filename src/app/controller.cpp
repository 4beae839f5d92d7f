#include "app/controller.h"

#include "platform/registry.h"

Controller::Controller(Registry &registry, SecretStore &secrets, UserPrompts &prompts, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_prompts(prompts)
    , m_passwordVault(secrets, prompts)
    , m_settingsStore(registry, m_passwordVault)
{
    connect(&m_fetchSlots, &FetchSlots::statusRequested, this, &Controller::SetStatus);
    connect(&m_fetchSlots, &FetchSlots::countersChanged, this, &Controller::countersChanged);
    connect(&m_fetchSlots, &FetchSlots::speedChanged, this, &Controller::speedChanged);
    connect(&m_fetchSlots, &FetchSlots::timesChanged, this, &Controller::timesChanged);
    connect(&m_fetchSlots, &FetchSlots::slotGaugeChanged, this, &Controller::slotGaugeChanged);
}

Controller::~Controller() = default;

void Controller::startUp(const QString &baseFolder, const std::function<void(const QString &)> &onFolderCreated)
{
    m_workspace = CreateWorkspace(baseFolder, onFolderCreated);

    m_settingsStore.LoadSearchParameters(m_searchParameters, m_workspace.picturesFolder);
    m_settingsStore.LoadSystemSettings(m_systemSettings);

    m_siteHistory.LoadSiteHistory(m_workspace.sitesFolder);
    m_urlHistory.setSitesFolder(m_workspace.sitesFolder);
    m_urlHistory.setCapacity(m_systemSettings.urlhisnum);
    m_urlHistory.LoadUrlHistory();

    m_state = CrawlState{};
    m_searchHistory.setMysearchFolder(m_workspace.mysearchFolder);
    m_searchHistory.setCapacity(m_systemSettings.searchhisnum);
    m_searchHistory.LoadSearchHistory();
    Q_EMIT captionChanged(idleCaption());
    Q_EMIT countersChanged(countersText());
    SetStatus(StatusIdle, QStringLiteral("Finished"));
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

QString Controller::countersText() const
{
    return QStringLiteral("%1:%2->%3:%4")
        .arg(m_state.PagesWaiting)
        .arg(m_state.PicturesWaiting)
        .arg(m_state.PicturesSaved)
        .arg(m_state.PicturesFailed);
}
