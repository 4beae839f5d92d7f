#include "search/steps/searchfinish.h"
#include "search/searchlog.h"

#include "search/steps/slotgauges.h"
#include "history/searchhistory.h"
#include "html/linkrecord.h"
#include "html/urlclass.h"
#include "net/fetchslots.h"
#include "platform/userprompts.h"
#include "search/controller/crawldisplay.h"
#include "search/steps/crawlstate.h"
#include "search/steps/parameterrecordkeeper.h"
#include "search/steps/scriptedpages.h"
#include "search/steps/searchrun.h"
#include "settings/settingsrecords.h"
#include "store/crawlstore.h"
#include "platform/freespace.h"

#include <QFileInfo>

SearchFinish::SearchFinish(const Parts &parts)
    : m_(parts)
{ }

void SearchFinish::stopSearch()
{
    if (!m_.state.phase.running())
        return;
    m_.state.phase.stop();
    m_.fetch.stopTicking();
    finishSearch();
}

void SearchFinish::stopSearchWhenConfirmed()
{
    if (!m_.state.phase.running())
        return;
    if (!m_.prompts.confirm(QStringLiteral("Stop the search? Continue takes it up again where it stopped.")))
        return;
    // The question may have waited while the run ended by itself.
    stopSearch();
}

QString SearchFinish::withFreeSpace(const QString &reason) const
{
    const QString store = m_.store.isOpen() ? QFileInfo(m_.store.path()).absolutePath() + QLatin1Char('/') : QString();
    const QString space = freeSpaceNote({m_.run.diskDirectory, store});
    return space.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, space);
}

void SearchFinish::stopOnFault(const QString &reason, Fault fault)
{
    const QString told = fault == Fault::Writing ? withFreeSpace(reason) : reason;
    // Set before the stop, so that whoever hears of the end knows it was
    // no Stop of the person's; the finish's own last commit, failing for
    // the same cause, says nothing more.
    m_.display.setRunFault(told);
    m_faultTold = true;
    if (m_.state.phase.going())
        stopSearch();
    m_faultTold = false;
    // Said after the finish, whose "Finished" would hide it.
    m_.display.setStatus(StatusIdle, told);
    m_.prompts.warn(told);
}

bool SearchFinish::commitRun()
{
    try {
        if (m_.store.isOpen())
            m_.store.commitGroup();
        return true;
    } catch (const std::exception &error) {
        // The group's pictures wait again, uncounted: the run ended in
        // error all the same.
        if (!m_faultTold) {
            const QString told = withFreeSpace(QString::fromUtf8(error.what()));
            m_.display.setRunFault(told);
            m_.prompts.warn(told);
            m_faultTold = true;
        }
        return false;
    }
}

void SearchFinish::putBackRunningRequests()
{
    FetchSlots &fetch = m_.fetch;
    const qsizetype running = fetch.activeClients().size();
    for (qsizetype i = 0; i < running && !fetch.activeClients().isEmpty(); ++i) {
        HttpClient *client = fetch.activeClients().first();
        const SlotState &slot = fetch.slot(client->tag());
        if (slot.queueKey > 0) {
            // Its waiting record, whole (a thumbnail keeps its pair), waits
            // again however the run ends: an address leaves its table only
            // with its end in the ledger.
            try {
                slot.picture ? m_.store.returnWaitingPicture(slot.queueKey) : m_.store.returnWaitingPage(slot.queueKey);
            } catch (const std::exception &error) {
                // Left taken, it waits again when the search is continued.
                qCWarning(lcSearch) << "a running request could not be put back:" << error.what();
            }
        } else if (m_.state.phase.stopRequested()) {
            FoundLink record;
            record.pageUrl = client->request().referrer;
            record.url = client->address();
            record.kind = classifyUrl(record.url);
            const QByteArray text = encodeLinkRecord(record);
            try {
                if (record.kind == UrlPage)
                    m_.store.appendWaitingPage(record.url, text, fetch.slot(client->tag()).level);
                else if (isPictureClass(record.kind))
                    m_.store.appendWaitingPicture(record.url, text, fetch.slot(client->tag()).level);
            } catch (const std::exception &error) {
                // Not put back; the counters still count it.
                qCWarning(lcSearch) << "a resting address could not be put back:" << error.what();
            }
        }
        fetch.releaseSlot(client->tag());
        fetch.releaseClient(client);
    }
    // Records resting after a passing fault wait again with the others.
    if (m_.state.phase.stopRequested()) {
        try {
            m_.store.returnAllTaken();
        } catch (const std::exception &error) {
            // Left taken, they wait again when the search is continued.
            qCWarning(lcSearch) << "the running requests could not be put back:" << error.what();
        }
    }
}

void SearchFinish::finishSearch(Leaves leaves)
{
    CrawlState &state = m_.state;
    SearchHistory &history = m_.history;

    m_.fetch.stopTicking();
    putBackRunningRequests();
    // The browser engine and what its pages left (cookies, storage, a few
    // hundred MB) go with the run.
    m_.scripted.endRun();
    m_.display.setIdleCommandStates();
    for (int slot = 1; slot <= FetchSlots::kMaxSlots; ++slot)
        m_.gauges.show(slot, false, false, QString());
    m_.display.setStatus(StatusIdle, QStringLiteral("Finished"));
    // The pictures are counted once committed: the counts the record keeps
    // are those of the committed run.
    const bool faultAlreadyTold = m_faultTold;
    commitRun();

    if (state.phase.continued()) {
        try {
            m_.record.save();
            state.searchDataChanged = false;
        } catch (const std::exception &error) {
            m_.prompts.warn(QStringLiteral("The continued search's settings could not be saved: ")
                            + QString::fromUtf8(error.what()));
        }
        if (history.currentSearchNode())
            history.setSelectedNode(history.currentSearchNode());
    } else {
        try {
            m_.record.save();
        } catch (const std::exception &error) {
            m_.prompts.warn(QString::fromUtf8(error.what()));
        }
        if (SearchHistoryNode *last = history.lastSearch())
            history.setSelectedNode(last);
    }
    // Everything of the run is in the store, and every picture has its
    // name, before the run is reported ended.
    commitRun();
    m_faultTold = faultAlreadyTold;
    state.phase.ended();

    CommandStates commands = m_.display.commandStates();
    qint64 pictures = 0;
    try {
        pictures = m_.store.isOpen() ? m_.store.pictureCount() : 0;
    } catch (const std::exception &error) {
        qCWarning(lcSearch) << "the pictures of the search could not be counted:" << error.what();
    }
    commands.getBigPicturesEnabled = isThumbnailsSearch(state.searchMode) && pictures > 0;
    // A run that left addresses waiting is not finished, however it ended.
    qint64 waiting = 0;
    try {
        waiting = m_.store.isOpen() ? m_.store.waitingPictureCount() + m_.store.waitingPageCount() : 0;
    } catch (const std::exception &error) {
        // Not known to be done: Continue stays offered, and finds out.
        waiting = -1;
        qCWarning(lcSearch) << "the addresses still waiting could not be counted:" << error.what();
    }
    const bool unfinished = state.phase.stopRequested() || waiting != 0;
    commands.continueEnabled = unfinished && leaves == Leaves::ItsSearch;
    m_.display.setCommandStates(commands);

    if (SearchHistoryNode *selected = history.selectedNode(); selected && !selected->isRoot())
        history.setNodeImage(selected,
                             searchHistoryIcon(state.searchMode, unfinished ? SearchStopped : SearchFinished));

    history.saveSearchHistoryIfChanged();
    m_.display.searchEnded(state.phase.stopRequested());
}

void SearchFinish::saveChangedSearch()
{
    const SearchHistoryNode *selected = m_.history.selectedNode();
    if (selected && !selected->isRoot() && m_.history.currentSearchNode() && m_.state.searchDataChanged) {
        try {
            m_.record.save();
            m_.state.searchDataChanged = false;
        } catch (const std::exception &error) {
            m_.prompts.warn(QStringLiteral("The search's changes could not be saved: ")
                            + QString::fromUtf8(error.what()));
        }
    }
}

QString SearchFinish::stopAndExitQuestion()
{
    return QStringLiteral("A search is running. Stop it and exit? Continue takes it up again after the next start.");
}

bool SearchFinish::formClose(const std::function<void()> &recordWindowPlaces)
{
    // Only a run has anything to lose: then the user is asked, and a yes
    // stops it as Stop does (Continue takes it up after the next start).
    if (m_.state.phase.running()) {
        if (!m_.prompts.confirm(stopAndExitQuestion()))
            return false;
        stopSearch();
    }
    // Both ways out keep a changed picture list's record.
    saveChangedSearch();
    m_.store.closeSearchStore();
    exitSteps(recordWindowPlaces);
    return true;
}

void SearchFinish::exitSteps(const std::function<void()> &recordWindowPlaces)
{
    m_.history.saveSearchHistoryIfChanged();
    if (m_.system.clearHistoryOnExit && m_.deleteHistoryFiles)
        m_.deleteHistoryFiles();
    if (recordWindowPlaces)
        recordWindowPlaces();
    if (m_.saveSystemSettings)
        m_.saveSystemSettings();
}
