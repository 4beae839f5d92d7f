/*
 * Ends a search and closes the program over the shared Controller. StopSearch marks the run as
 * stopped and calls FinishSearch, which on a stop puts the requests still in flight back into the
 * store's waiting queues, saves the parameter record, selects a history entry, sets the command
 * states and the entry's icon, and emits searchFinished. FormClose refuses while a search runs,
 * saves a changed search, closes the store and runs the exit steps. StopRequested decides both
 * whether requests are put back and whether Continue is offered afterwards.
 */
#include "app/searchfinish.h"

#include "app/controller.h"
#include "html/linkrecord.h"
#include "html/urlclass.h"
#include "platform/userprompts.h"

SearchFinish::SearchFinish(Controller &controller)
    : m_controller(controller)
{
}

void SearchFinish::StopSearch()
{
    // Only a running search can be stopped; otherwise nothing changes.
    if (!m_controller.state().SearchRunning)
        return;
    m_controller.state().StopRequested = true;
    m_controller.fetchSlots().Timer2().stop();
    FinishSearch();
}

void SearchFinish::putBackRunningRequests()
{
    CrawlState &state = m_controller.state();
    FetchSlots &fetch = m_controller.fetchSlots();
    SearchStore &store = m_controller.searchStore();
    // At most the clients present at the start are handled, each time the first of the list, and
    // the loop ends early once the list is empty.
    const qsizetype running = fetch.activeClients().size();
    for (qsizetype i = 0; i < running && !fetch.activeClients().isEmpty(); ++i) {
        HttpClient *client = fetch.activeClients().first();
        // Requests are put back only on a stop; a page keeps its slot's level so it resumes at the
        // same depth, and addresses of other kinds are not kept.
        if (state.StopRequested) {
            urlinfo record;
            record.PageUrl = client->request().referrer;
            record.Url = client->address();
            record.Kind = ClassifyUrl(record.Url);
            const QByteArray text = EncodeLinkRecord(record);
            try {
                if (record.Kind == UrlPage)
                    store.AppendWaitingPage(record.Url, text, fetch.slot(client->tag()).Level);
                else if (IsPictureClass(record.Kind))
                    store.AppendWaitingPicture(record.Url, text);
            } catch (const std::exception &) {
                // Not put back; the counters still count it.
            }
        }
        // Every handled client is released, put back or not.
        fetch.releaseClient(client);
    }
}

void SearchFinish::FinishSearch()
{
    CrawlState &state = m_controller.state();
    FetchSlots &fetch = m_controller.fetchSlots();
    SearchHistory &history = m_controller.searchHistory();
    SearchRun &run = m_controller.run();

    // Stopped here too, since a run that ends on its own does not pass through StopSearch.
    fetch.Timer2().stop();
    putBackRunningRequests();
    m_controller.setIdleCommandStates();
    for (int slot = 1; slot <= FetchSlots::MaxSlots; ++slot)
        fetch.SetSlotGauge(slot, false, false, QString());
    m_controller.SetStatus(StatusIdle, QStringLiteral("Finished"));

    // The thumbnail filters were for the run only: the parameter record keeps
    // the user's own, or opening the search later would make 10 KB the
    // minimum of every following search and of its big pictures.
    if (state.SearchMode == 1)
        run.restoreKeptFilters(m_controller.searchParameters());

    // A continued run saves into its own search and selects it again; a new run selects the
    // history's last search.
    if (state.ContinuedRun) {
        try {
            m_controller.saveParameterRecord();
            state.SearchDataChanged = false;
        } catch (const std::exception &) {
            m_controller.prompts().warn(QStringLiteral("err2"));
        }
        if (state.CurrentSearchNode)
            history.setSelectedNode(state.CurrentSearchNode);
    } else {
        try {
            m_controller.saveParameterRecord();
        } catch (const std::exception &error) {
            m_controller.prompts().warn(QString::fromUtf8(error.what()));
        }
        if (SearchHistoryNode *last = history.lastSearch())
            history.setSelectedNode(last);
    }
    // SearchRunning is cleared only after the record is saved and an entry selected.
    state.SearchRunning = false;

    CommandStates commands = m_controller.commandStates();
    qint64 pictures = 0;
    try {
        // A closed store or failing count is taken as zero pictures.
        pictures = m_controller.searchStore().isOpen() ? m_controller.searchStore().PictureCount() : 0;
    } catch (const std::exception &) {
    }
    // Big pictures are offered only after a thumbnail run that stored at least one picture, and
    // Continue only after a stop.
    commands.getBigPicturesEnabled = state.SearchMode == 1 && pictures > 0;
    commands.continueEnabled = state.StopRequested;
    m_controller.setCommandStates(commands);

    if (SearchHistoryNode *selected = history.selectedNode(); selected && !selected->isRoot())
        history.setNodeImage(selected,
                             SearchHistoryIcon(state.SearchMode, state.StopRequested ? SearchStopped : SearchFinished));

    fetch.ShowCounters();
    fetch.ShowTimes();
    history.SaveSearchHistoryIfChanged();
    Q_EMIT m_controller.searchFinished(state.StopRequested);
}

void SearchFinish::saveChangedSearch()
{
    CrawlState &state = m_controller.state();
    const SearchHistoryNode *selected = m_controller.searchHistory().selectedNode();
    // Saves only for a real search entry with unsaved changes; a failing save is swallowed and the
    // changes are still marked saved.
    if (selected && !selected->isRoot() && state.CurrentSearchNode && state.SearchDataChanged) {
        try {
            m_controller.saveParameterRecord();
        } catch (const std::exception &) {
        }
        state.SearchDataChanged = false;
    }
}

bool SearchFinish::FormClose(const std::function<void()> &recordWindowPlaces)
{
    CrawlState &state = m_controller.state();
    if (state.SearchRunning) {
        m_controller.prompts().warn(QStringLiteral("Must stop the searching before exit."));
        return false;
    }
    // With CompanionSwitch set the exit question is skipped.
    if (!state.CompanionSwitch && !m_controller.prompts().confirm(QStringLiteral("Do you want to exit ?")))
        return false;
    // Both ways out keep a changed picture list's record.
    saveChangedSearch();
    m_controller.searchStore().CloseSearchStore();
    exitSteps(recordWindowPlaces);
    return true;
}

void SearchFinish::exitSteps(const std::function<void()> &recordWindowPlaces)
{
    CrawlState &state = m_controller.state();
    // HistoryChanged stays set when the history save fails.
    if (state.HistoryChanged && m_controller.searchHistory().SaveSearchHistory())
        state.HistoryChanged = false;
    if (m_controller.systemSettings().clearallafterexit)
        DeleteHistoryFiles(m_controller.workspace().sitesFolder);
    // Window places are recorded before the system settings are saved, so they are written with
    // them.
    if (recordWindowPlaces)
        recordWindowPlaces();
    m_controller.settingsStore().SaveSystemSettings(m_controller.systemSettings());
}
