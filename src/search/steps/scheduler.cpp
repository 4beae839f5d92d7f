#include "search/steps/scheduler.h"

#include "search/steps/slotgauges.h"
#include "history/searchhistory.h"
#include "html/linkrecord.h"
#include "html/urlclass.h"
#include "html/urladdress.h"
#include "net/fetchslots.h"
#include "net/responseheaders.h"
#include "pictures/picturefile.h"
#include "platform/userprompts.h"
#include "search/steps/crawlcounters.h"
#include "search/controller/crawldisplay.h"
#include "search/steps/crawlstate.h"
#include "search/steps/runpreparation.h"
#include "search/steps/searchfinish.h"
#include "search/steps/searchrun.h"
#include "search/steps/sitewatch.h"
#include "settings/settingsrecords.h"
#include "store/crawlstore.h"
#include "store/searchstore.h"

Scheduler::Scheduler(const Parts &parts)
    : m_(parts)
    , m_ends(parts.store, parts.counters, parts.display)
    , m_analysis({parts.state, parts.run, parts.counters, parts.fetch, parts.gauges, parts.store, parts.admission,
                  parts.tagScanner, parts.pageScanHook, parts.history, parts.preparation, parts.record, parts.display,
                  parts.prompts, m_ends, parts.scripted, parts.parameters},
                 [this](const QString &reason) { m_.finish.stopOnFault(reason); })
    , m_rests(
          parts.state, parts.store, [this] { slotsFreed(); },
          [this](const QString &reason) { m_.finish.stopOnFault(reason); })
    , m_filling({parts.state, parts.parameters, parts.fetch, parts.gauges, parts.store, m_ends},
                [this] { hostFreed(); })
{
    m_analysis.setStyleSheetsForbidden([this](const QByteArray &address) { return m_filling.robotsForbid(address); });
}

void Scheduler::runStarted()
{
    m_.siteWatch.runStarted();
    m_rests.clear();
    m_filling.runStarted();
    m_analysis.runStarted();
    m_startRunning = false;
}

void Scheduler::beginRun(bool continued)
{
    runStarted();
    m_.store.markRunStart();
    m_.fetch.resetSlots(m_.parameters.slotCount);
    m_.fetch.setStartAddress(m_.run.startUrl);
    m_.state.phase.begin(continued);
    m_.display.setRunningCommandStates(continued);
}

void Scheduler::startFirstRequest(const QByteArray &address, std::function<void()> start)
{
    m_startRunning = true;
    m_filling.startFirst(address, std::move(start));
}

void Scheduler::fillSlots()
{
    fill();
}

void Scheduler::fill()
{
    m_filling.fill();
    if (!m_.fetch.activeClients().isEmpty())
        m_.state.phase.wake();
}

void Scheduler::nameSearch(int slot)
{
    m_analysis.nameSearch(slot);
}

void Scheduler::enqueueFoundRecords(int slot, const QList<QByteArray> &found, int level, std::function<void()> then)
{
    m_analysis.admit(slot, found, level, std::move(then));
}

void Scheduler::slotRequestDone(int slot, HttpClient *client)
{
    // A store that fails here would fail for every request after this one:
    // the search stops, and this request waits again with the others.
    try {
        completeRequest(slot, client);
    } catch (const std::exception &error) {
        m_.finish.stopOnFault(QString::fromUtf8(error.what()));
    }
    m_.siteWatch.forget(*client);
}

void Scheduler::completeRequest(int slot, HttpClient *client)
{
    CrawlState &state = m_.state;
    FetchSlots &fetch = m_.fetch;
    // Late events of abandoned requests: the finish already dealt with them.
    if (!state.phase.going() || !fetch.activeClients().contains(client))
        return;

    // (A new search's start page refused says so as its start failing,
    // and leaves no search.)
    if (!m_startRunning && client->outcome().proxyRefusedLogin()) {
        m_.finish.stopOnFault(QStringLiteral("The proxy refused the login"), SearchFinish::Fault::Network);
        return;
    }
    // A kept login the site no longer takes (its password changed): every
    // address would fail with 401. The search stops at the first refusal
    // with its addresses waiting, to continue with the right password.
    if (!m_startRunning && client->siteRefusedLogin()) {
        m_.finish.stopOnFault(
            QStringLiteral("Cannot fetch %1: %2%3; continue the search with the right password "
                           "(--user NAME --ask-password)")
                .arg(QString::fromUtf8(client->address()), client->outcome().failureText(), loginRefusalText(client)),
            SearchFinish::Fault::Network);
        return;
    }
    // Tried again and again, every address would end failed: the search
    // stops with them all waiting.
    if (m_.siteWatch.siteIsDown(*client)) {
        m_.finish.stopOnFault(QStringLiteral("Every request has failed for %1 s (%2): the site seems down")
                                  .arg(SiteWatch::kSiteDownMs / 1000)
                                  .arg(passingFaultText(client->outcome())),
                              SearchFinish::Fault::Network);
        return;
    }
    const QByteArray address = client->address();
    m_.gauges.show(slot, false, false, QString());
    const SlotState &s = fetch.slot(slot);
    if (startPageFailed(client))
        return;
    const bool triedAgain = m_.siteWatch.triedAgain(s, *client);
    m_filling.restHostIfAsked(*client);
    // The answer decides, not the address's spelling: a picture address
    // that answered with a page is read as the page it is, one level below
    // the page that linked it (a level not kept is the last one).
    const bool page = !s.endSkipped && (s.picture ? answeredWithPage(slot, *client) : true);
    const int level = s.picture && s.level <= 0 ? m_.parameters.maxLevel : s.level;

    if (page && !triedAgain) {
        // A redirected page is read where it ended: its relative links
        // belong to that address ("gallery" -> "gallery/").
        const QByteArray answeredFrom = canonicalUrl(client->finalAddress());
        if (level == 1 && state.searchMode != SearchKind::BigPictures
            && canonicalUrl(address) == canonicalUrl(m_.run.startUrl))
            m_analysis.keepSiteOfStartPage(answeredFrom);
        // The request ends once the page's links are all admitted.
        m_analysis.analyse(
            slot, answeredFrom, level, headerValue(client->headerLines(), "Content-Type"),
            [this, slot, client, address] {
                if (m_.state.showSlotProgress)
                    m_.gauges.show(slot, false, false, QString());
                endRequest(slot, client, false, address);
            },
            [this, slot, answeredFrom] {
                // The page was read; the search ends with it, nothing left waiting.
                if (const HttpClient *running = m_.fetch.clientOfSlot(slot))
                    finishWaitingRecord(slot, *running, answeredFrom);
                m_.finish.finishSearch();
            });
        return;
    }
    endRequest(slot, client, triedAgain, page ? address : QByteArray());
}

bool Scheduler::answeredWithPage(int slot, const HttpClient &client) const
{
    const SlotState &s = m_.fetch.slot(slot);
    const HttpOutcome &outcome = client.outcome();
    // A page that failed is the picture's failure.
    return s.responseClass == UrlPage && s.endReason.isEmpty() && !outcome.aborted && outcome.result == CURLE_OK
        && outcome.multiResult == CURLM_OK && outcome.httpStatus < 400;
}

void Scheduler::endRequest(int slot, HttpClient *client, bool triedAgain, const QByteArray &page)
{
    // Free the slot in one step.
    FetchSlots &fetch = m_.fetch;
    if (triedAgain)
        m_rests.rest(fetch.slot(slot), *client);
    else
        finishWaitingRecord(slot, *client, page);
    fetch.releaseClient(client);
    fetch.releaseSlot(slot);
    m_.gauges.show(slot, false, false, QString());
    slotsFreed();
}

void Scheduler::slotsFreed()
{
    fill();
    finishOrWait();
}

void Scheduler::hostFreed()
{
    if (!m_.state.phase.going()) {
        m_filling.runEnded();
        return;
    }
    try {
        slotsFreed();
    } catch (const std::exception &error) {
        m_.finish.stopOnFault(QString::fromUtf8(error.what()));
    }
}

void Scheduler::finishOrWait()
{
    FetchSlots &fetch = m_.fetch;
    if (!fetch.activeClients().isEmpty())
        return;
    // The first request waits for its host's robots.txt and delay: the
    // search has not begun.
    if (m_startRunning)
        return;
    if (m_rests.count() > 0) {
        m_.state.phase.rest();
        m_.display.setStatus(StatusIdle, QStringLiteral("Waiting to try %1 address(es) again").arg(m_rests.count()));
        return;
    }
    // Whether anything waits is read from the store with the writes queued
    // before applied: a picture's record leaves through both its document
    // end and its request's end, and while both deletes wait the kept count
    // is one short. Read so, the last waiting record of a held host looked
    // gone and the run finished without it.
    const qint64 waiting = m_.store.ledger().waiting();
    if (m_filling.holdsBack() && waiting > 0) {
        m_.state.phase.rest();
        m_.display.setStatus(StatusIdle, QStringLiteral("Waiting until a server may be asked again"));
        return;
    }
    fetch.stopTicking();
    m_.display.clearSpeed();
    // Nothing runs, rests or is held back, yet addresses wait: none of them
    // could be started. That is a fault of the run, not an end of the
    // search: they stay waiting for a continue, and the run is not reported
    // finished.
    const qint64 left = waiting;
    if (left > 0) {
        m_.store.returnAllTaken();
        const QString reason = QStringLiteral("%1 addresses still waiting: none of them could be started").arg(left);
        m_.finish.finishSearch();
        m_.display.setStatus(StatusIdle, reason);
        m_.prompts.warn(reason);
        return;
    }
    m_.display.setStatus(StatusIdle, QStringLiteral("Finished"));
    m_.finish.finishSearch();
}

QString Scheduler::loginRefusalText(const HttpClient *client)
{
    // Who refused what: a proxy that wants a login answers 407 (some, as
    // tinyproxy, 401), a site 401.
    const HttpOutcome &outcome = client->outcome();
    const HttpRequest &request = client->request();
    const bool siteLogin = !request.serverUser.isEmpty();
    const bool proxyLogin = !request.proxyUser.isEmpty();
    const QString proxy = QString::fromLatin1(request.proxyHost)
        + (request.proxyPort.isEmpty() ? QString() : QLatin1Char(':') + QString::fromLatin1(request.proxyPort));
    if (outcome.proxyRefusedLogin() || (outcome.httpStatus == 401 && proxyLogin && !siteLogin)) {
        return proxyLogin ? QStringLiteral(" (the proxy %1 refused the login \"%2\")")
                                .arg(proxy, QString::fromUtf8(request.proxyUser))
                          : QStringLiteral(" (the proxy %1 asks for a login)").arg(proxy);
    }
    if (outcome.httpStatus != 401)
        return {};
    return siteLogin ? QStringLiteral(" (the site refused the login \"%1\")").arg(QString::fromUtf8(request.serverUser))
                     : QStringLiteral(" (the site asks for a login)");
}

bool Scheduler::startPageFailed(HttpClient *client)
{
    // Only the first request of a new search: until it is answered the
    // search has nothing of its own.
    if (!std::exchange(m_startRunning, false))
        return false;
    const HttpOutcome &outcome = client->outcome();
    // A start page that is no page (an archive, say) was ended at its
    // header: that is why nothing came.
    const SlotState &s = m_.fetch.slot(client->tag());
    const QString skipped = QStringLiteral("skipped: ");
    // A bound of the slots that ended it names itself.
    const QString why = s.endSkipped && s.endReason.startsWith(skipped) ? s.endReason.mid(skipped.size())
        : !s.endReason.isEmpty() && !s.endRefused                       ? s.endReason
                                                                        : outcome.failureText();
    if (why.isEmpty())
        return false;
    // A picture start refused by the size limits (or given up by the
    // search's own clock) was answered: its reason is listed as any
    // picture's, and the search stays to show it.
    if (m_.fetch.urlClassOf(client->address()) != UrlPage && outcome.aborted)
        return false;
    // Whatever the failure, nothing of the search is kept: a server that
    // may answer later is asked again by starting again, under a name its
    // start page then gives.
    QString reason = outcome.transientFailure()
        ? QStringLiteral("Cannot fetch %1: %2. Nothing was kept; start the search again later.")
              .arg(QString::fromUtf8(client->address()), why)
        : QStringLiteral("Cannot fetch %1: %2").arg(QString::fromUtf8(client->address()), why);
    reason += loginRefusalText(client);
    SearchHistory &history = m_.history;
    SearchHistoryNode *node = history.currentSearchNode();
    m_.display.setRunFailure(reason);
    m_.prompts.warn(reason);
    m_.fetch.stopTicking();
    // The finish finds the start address waiting again; with its search
    // removed there is nothing to continue.
    m_.finish.finishSearch(SearchFinish::Leaves::Nothing);
    if (node) {
        // Its store goes whole, unsynced: it is deleted at once.
        if (m_.store.isOpen())
            m_.store.discardSearchStore();
        history.removeSearchNode(node);
    }
    m_.display.setStatus(StatusIdle, reason);
    return true;
}

std::optional<AddressRow> Scheduler::endRowOf(int slot, const HttpClient &client) const
{
    const SlotState &s = m_.fetch.slot(slot);
    if (s.endKept)
        return std::nullopt;
    // The slots or the picture checks said why.
    if (!s.endReason.isEmpty()) {
        using Refusal = SlotState::ReadRefusal;
        const AddressRow::SizeLimit limit = s.endReadRefusal == Refusal::BelowMinimumPixels
            ? AddressRow::SizeLimit::MinimumPixels
            : s.endReadRefusal == Refusal::TooManyPixels   ? AddressRow::SizeLimit::MaximumPixels
            : s.endReadRefusal == Refusal::TypeSwitchedOff ? AddressRow::SizeLimit::PictureType
            : s.endBelowMinimum                            ? AddressRow::SizeLimit::MinimumBytes
                                                           : AddressRow::SizeLimit::MaximumBytes;
        return AddressRow{s.endReason,
                          s.endRefused       ? AddressEnd::RefusedBySize
                              : s.endSkipped ? AddressEnd::Skipped
                                             : AddressEnd::Failed,
                          limit, AddressRow::SkipCause::NeitherPageNorPicture};
    }
    const HttpOutcome &outcome = client.outcome();
    if (outcome.aborted)
        return s.picture ? std::optional(AddressRow{QStringLiteral("the transfer was aborted"), AddressEnd::Failed})
                         : std::nullopt;
    if (outcome.result != CURLE_OK || outcome.multiResult != CURLM_OK || outcome.httpStatus >= 400)
        return AddressRow{outcome.failureText(), AddressEnd::Failed};
    // A picture address answered by a page was read as one.
    if (s.picture && answeredWithPage(slot, client))
        return std::nullopt;
    // Its document end neither kept it nor said why not: it has to end
    // somewhere all the same.
    if (s.picture)
        return AddressRow{QStringLiteral("no picture was taken in"), AddressEnd::Failed};
    return std::nullopt;
}

void Scheduler::finishWaitingRecord(int slot, const HttpClient &client, const QByteArray &page)
{
    // A page's links are all admitted by now: from here on it counts as
    // fetched (the start page has no document end to record it).
    if (!page.isEmpty())
        m_ends.fetched(page);
    const SlotState &s = m_.fetch.slot(slot);
    if (s.queueKey <= 0)
        return;
    // The record goes with its end in the ledger: a row that says why, or
    // a page read. A picture without a row was saved or recorded as a
    // duplicate by its document end, its record gone with it already.
    const std::optional<AddressRow> row = endRowOf(slot, client);
    if (row)
        m_ends.list(canonicalUrl(client.address()), client.request().referrer, s.picture, *row);
    // A page address that answered with a picture ended kept; a picture
    // address that answered with a page was read.
    if (!row && !s.endKept && (!s.picture || answeredWithPage(slot, client))) {
        m_.store.recordPageRead();
        m_.counters.addressEnded(s.picture, CrawlCounters::End::PageRead);
    }
    if (s.picture)
        m_.store.deleteWaitingPicture(s.queueKey);
    else
        m_.store.deleteWaitingPage(s.queueKey);
}

void Scheduler::continueRun()
{
    m_.display.setRunFailure({});
    m_.display.setRunFault({});
    CrawlState &state = m_.state;
    FetchSlots &fetch = m_.fetch;
    SearchRun &run = m_.run;
    SearchHistory &history = m_.history;

    // The folder the search's record keeps; a record without one (never
    // written so) takes the search's name.
    run.folderFollowsName = run.extras.pictureFolder.isEmpty();
    m_.preparation.settlePictureFolder(state.pageTitle, true);
    run.folderFollowsName = false;
    // A killed run may have left a picture between its two names.
    recoverPictureFiles(run.diskDirectory,
                        [this, &run](const QString &name) { return m_.store.pictureNamed(run.diskDirectory, name); });
    // The phrase was settled on the first page, also when a crash came
    // before the record said so.
    state.substringPhaseDone = true;
    m_.preparation.prepareRunSettings();
    beginRun(true);

    SearchHistoryNode *selected = history.selectedNode();
    if (selected && !selected->isRoot()) {
        history.setNodeImage(selected, searchHistoryIcon(state.searchMode, SearchRunningState));
        history.setCurrentSearchNode(selected);
    }

    fetch.startTicking();
    try {
        // Records a killed run had taken wait again.
        m_.store.returnAllTaken();
        // The counts are what the store holds, over every run of the
        // search: a group of writes lost to a full disk or a kill leaves
        // the counts of a run ahead of them.
        m_.counters.restore(
            CrawlCounters::fromLedger(m_.store.ledger(), m_.store.pictureCount(), m_.counters.values().elapsedSeconds));
        m_filling.fillContinued();
    } catch (const std::exception &error) {
        m_.finish.stopOnFault(QString::fromUtf8(error.what()));
    }
}
