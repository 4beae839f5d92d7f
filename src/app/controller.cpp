/*
 * Wires the controller's subsystems together and runs the user's commands. The constructor routes
 * the fetch slots' signals either to the controller's own signals or into the scheduler and
 * document-end handlers, and gives admission, the search history and the slots the callbacks they
 * need. startUp must run before any command: it builds the workspace, points the search lock at it
 * and loads settings and histories. Every command passes through runCommand, which turns a thrown
 * exception into a warning and then saves the search history if it changed; the search commands
 * first take the search lock.
 */
#include "app/controller.h"

#include "app/historyresync.h"
#include "crawl/parameterrecord.h"
#include "html/keywordfilter.h"
#include "html/urladdress.h"
#include "html/urlclass.h"
#include "platform/registry.h"
#include "platform/userprompts.h"

#include <QFile>

namespace {
// Each rule forwards to the address helpers, so intake can name saved files and resolve links
// without depending on the html code itself.
PictureAddressRules addressRules()
{
    PictureAddressRules rules;
    rules.originalNameOf = [](QByteArrayView address) { return OriginalNameOf(address); };
    rules.webDirectoryOf = [](QByteArrayView address) { return WebDirectoryOf(address); };
    rules.resolveUrl = [](QByteArrayView base, QByteArrayView text) { return ResolveUrl(base, text); };
    return rules;
}
} // namespace

// Members are built in the header's order, not this list's, so m_historyCommands, declared after
// m_searchHistory, m_state and m_historyHooks, receives references to objects that already exist.
Controller::Controller(Registry &registry, SecretStore &secrets, UserPrompts &prompts, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_prompts(prompts)
    , m_passwordVault(secrets, prompts)
    , m_settingsStore(registry, m_passwordVault)
    , m_intake(addressRules())
    , m_historyCommands(m_searchHistory, m_state, m_searchParameters, m_systemSettings, prompts, m_historyHooks)
{
    connect(&m_fetchSlots, &FetchSlots::statusRequested, this, &Controller::SetStatus);
    connect(&m_fetchSlots, &FetchSlots::countersChanged, this, &Controller::countersChanged);
    connect(&m_fetchSlots, &FetchSlots::speedChanged, this, &Controller::speedChanged);
    connect(&m_fetchSlots, &FetchSlots::timesChanged, this, &Controller::timesChanged);
    connect(&m_fetchSlots, &FetchSlots::slotGaugeChanged, this, &Controller::slotGaugeChanged);
    // A finished document or request is handled inside runCommand, so an exception becomes a
    // warning instead of escaping the signal, and the history is saved after each one.
    connect(&m_fetchSlots, &FetchSlots::documentEnded, this,
            [this](int slot, HttpClient *client) { runCommand([&] { m_documentEnd.HttpCli1DocEnd(slot, client); }); });
    connect(&m_fetchSlots, &FetchSlots::requestDone, this,
            [this](int slot, HttpClient *client) { runCommand([&] { m_scheduler.SlotRequestDone(slot, client); }); });
    connect(&m_intake, &PictureIntake::pictureSaved, this, &Controller::pictureSaved);
    m_fetchSlots.setUrlClassifier([](const QByteArray &address) { return ClassifyUrl(address); });
    m_admission.setBeingFetched([this](const QByteArray &address) { return m_fetchSlots.BeingFetched(address); });
    // The open store is closed before its file is deleted when it is the one being removed; other
    // stores are deleted directly.
    m_searchHistory.setStoreRemover([this](const QString &storePath) {
        if (m_searchStore.isOpen() && m_searchStore.path() == storePath)
            m_searchStore.CloseSearchStore();
        SearchStore::DeleteSearchStoreFile(storePath);
    });
    // The lock is released on every end of a run, stopped or finished.
    connect(this, &Controller::searchFinished, this, [this] { m_searchLock.release(); });
}

Controller::~Controller() = default;

void Controller::startUp(const QString &baseFolder, const std::function<void(const QString &)> &onFolderCreated)
{
    // CreateWorkspace may throw; the lock path and everything loaded below are then left unset.
    m_workspace = CreateWorkspace(baseFolder, onFolderCreated);
    m_searchLock.setPath(m_workspace.mysearchFolder + QStringLiteral("search.lock"));

    m_settingsStore.LoadSearchParameters(m_searchParameters, m_workspace.picturesFolder);
    m_settingsStore.LoadSystemSettings(m_systemSettings);

    m_siteHistory.LoadSiteHistory(m_workspace.sitesFolder);
    m_urlHistory.setSitesFolder(m_workspace.sitesFolder);
    // Both history capacities come from the system settings, so LoadSystemSettings has to come
    // first.
    m_urlHistory.setCapacity(m_systemSettings.urlhisnum);
    m_urlHistory.LoadUrlHistory();

    // With the state reset, SiteFileName is "default.sit", so the caption set below reads
    // "Lumora-default.sit".
    m_state = CrawlState{};
    m_searchHistory.setMysearchFolder(m_workspace.mysearchFolder);
    m_searchHistory.setCapacity(m_systemSettings.searchhisnum);
    m_searchHistory.LoadSearchHistory();
    setCaption(idleCaption());
    Q_EMIT countersChanged(countersText());
    SetStatus(StatusIdle, QStringLiteral("Finished"));
}

// The history save runs even when the command threw, and a failure to save is dropped without a
// warning.
void Controller::runCommand(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &error) {
        m_prompts.warn(QString::fromUtf8(error.what()));
    }
    try {
        m_searchHistory.SaveSearchHistoryIfChanged();
    } catch (const std::exception &) {
    }
}

void Controller::runSearchCommand(const std::function<void()> &command)
{
    // The lock is taken only at the start of a search; a command issued while a search runs or the
    // lock is held skips this step and does not resync.
    if (!m_state.SearchRunning && !m_searchLock.held()) {
        if (!m_searchLock.acquire()) {
            m_prompts.warn(SearchLock::refusedText());
            return;
        }
        // Another program may have written his.dat since we read it.
        ResyncSearchHistory(m_searchHistory, m_state);
    }
    runCommand(command);
    // A command that left no search running, because it failed, was cancelled or ended at once,
    // gives the lock back here; otherwise searchFinished releases it.
    if (!m_state.SearchRunning)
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
    bool mayClose = false;
    // If FormClose throws, mayClose stays false and the window stays open.
    runCommand([&] { mayClose = m_finish.FormClose(recordWindowPlaces); });
    return mayClose;
}

bool Controller::OptionsBeforeSearch()
{
    // The answer is yes when the option is off or no dialog was installed.
    if (!m_systemSettings.isshowoption || !m_optionsBeforeSearch)
        return true;
    return m_optionsBeforeSearch();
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

QString Controller::countersText() const
{
    return FetchSlots::CountersText(m_state);
}

void Controller::setCommandStates(const CommandStates &states)
{
    m_commandStates = states;
    Q_EMIT commandStatesChanged(m_commandStates);
}

// A new run disables adding favourites, while a continued run keeps that state and leaves "search
// in the world" enabled.
void Controller::setRunningCommandStates(bool continuing)
{
    CommandStates s = m_commandStates;
    if (!continuing)
        s.favoritesAddEnabled = false;
    s.runEnabled = false;
    s.basketAcceptsDrops = false;
    s.searchInTheWorldEnabled = continuing;
    s.stopEnabled = true;
    s.optionsEnabled = false;
    s.continueEnabled = false;
    s.displayInformationEnabled = false;
    setCommandStates(s);
}

// continueEnabled and favoritesAddEnabled keep whatever they had; enableFavoritesAdd sets the
// latter separately.
void Controller::setIdleCommandStates()
{
    CommandStates s = m_commandStates;
    s.runEnabled = true;
    s.basketAcceptsDrops = true;
    s.searchInTheWorldEnabled = true;
    s.stopEnabled = false;
    s.optionsEnabled = true;
    s.displayInformationEnabled = true;
    setCommandStates(s);
}

void Controller::enableFavoritesAdd()
{
    CommandStates s = m_commandStates;
    s.favoritesAddEnabled = true;
    setCommandStates(s);
}

void Controller::saveParameterRecord()
{
    // Without an open store nothing is recorded.
    if (m_searchStore.isOpen())
        m_searchStore.SaveParameterRecord(BuildParameterRecord(m_run.extras, m_state, m_searchParameters));
}

void Controller::rebuildKeywordLists()
{
    KeywordLimits &limits = m_run.scanSettings.keywords;
    limits.selecttext = m_searchParameters.selecttext;
    // When selecttext is off only the flag is copied and both lists keep their previous contents.
    if (m_searchParameters.selecttext) {
        SplitKeywords(m_searchParameters.includestext.toUtf8(), limits.includelist);
        SplitKeywords(m_searchParameters.notincludestext.toUtf8(), limits.excludelist);
    }
}

void Controller::prepareRunSettings()
{
    // Reads m_run.extras, DiskDirectory and StartSiteRoot, so those must be set for the run before
    // this is called; intake gets a freshly built settings record each time.
    rebuildKeywordLists();
    PageScanSettings &scan = m_run.scanSettings;
    scan.thumbnails = m_run.extras.thumbnailsMode;
    scan.max_level = m_searchParameters.max_level;
    scan.width = m_searchParameters.width;
    scan.height = m_searchParameters.height;

    IntakeSettings intake;
    intake.save_mode = m_searchParameters.save_mode;
    intake.thumbnailsMode = m_run.extras.thumbnailsMode;
    intake.picturesRoot = m_searchParameters.root_directory;
    intake.diskDirectory = m_run.DiskDirectory;
    m_intake.setSettings(intake);

    m_admission.setStartSiteRoot(m_run.StartSiteRoot);
}

void Controller::setSubstrings(const QStringList &lines)
{
    // The lines are stored with the run's extras, so BuildParameterRecord in saveParameterRecord
    // includes them.
    m_run.extras.substringLines = lines;
    Q_EMIT substringsChanged(lines);
}
