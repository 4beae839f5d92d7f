#include "search/steps/pageanalysis.h"

#include "search/steps/slotgauges.h"
#include "history/pagesearchname.h"
#include "history/searchhistory.h"
#include "history/uniquesearchname.h"
#include "html/bigpicturechoice.h"
#include "search/steps/bigpicturethumbnails.h"
#include "html/linkrecord.h"
#include "html/pagescanhook.h"
#include "html/phrase.h"
#include "html/scriptbuiltpage.h"
#include "html/textdecoding.h"
#include "html/urlclass.h"
#include "html/urladdress.h"
#include "html/webaddress.h"
#include "net/fetchslots.h"
#include "net/httpclient.h"
#include "platform/userprompts.h"
#include "search/steps/addressends.h"
#include "search/steps/crawlcounters.h"
#include "search/controller/crawldisplay.h"
#include "search/steps/crawlstate.h"
#include "search/steps/foundrecordadmission.h"
#include "search/steps/parameterrecordkeeper.h"
#include "search/steps/runpreparation.h"
#include "search/steps/scriptedpages.h"
#include "search/steps/searchrun.h"
#include "settings/settingsrecords.h"
#include "store/crawlstore.h"
#include "store/searchstore.h"

#include <QPointer>

PageAnalysis::PageAnalysis(const Parts &parts, FoundListQueue::Fault onFault)
    : m_(parts)
    , m_foundLists({parts.state, parts.admission, parts.fetch, parts.gauges, parts.display}, std::move(onFault))
    , m_styleSheets(parts.fetch)
{ }

void PageAnalysis::admit(int slot, const QList<QByteArray> &found, int level, std::function<void()> then)
{
    m_foundLists.admit(slot, found, level, std::move(then));
}

void PageAnalysis::noteUnrendered(const UnrenderedPage &page)
{
    // The page that names the search is read into a store that is then
    // replaced: its note goes into the search's own store once it exists.
    if (m_.state.phase.waitingForTitle()) {
        m_unrenderedStartPage = page;
        return;
    }
    writeNote(page);
}

void PageAnalysis::writeNote(const UnrenderedPage &page)
{
    if (page.rendered)
        m_.ends.renderedContained(page.address, page.referrer, page.reason);
    else
        m_.ends.readUnrendered(page.address, page.referrer, page.reason);
}

void PageAnalysis::keepSiteOfStartPage(const QByteArray &answeredFrom)
{
    // Set before the page's links are admitted and kept in the search's
    // record when it is named, so a continued search stays on this site.
    m_.run.extras.siteRoot = siteRootOf(answeredFrom);
    m_.run.startSiteRoot = m_.run.extras.siteRoot;
    m_.admission.setStartSiteRoot(m_.run.startSiteRoot);
}

void PageAnalysis::runStarted()
{
    m_foundLists.clear();
    m_styleSheets.runStarted();
    m_thumbnailPairs.reset();
    m_unrenderedStartPage.reset();
    // A page of an earlier run still being rendered is no longer waited for.
    m_.scripted.cancel();
}

void PageAnalysis::analyse(int slot, const QByteArray &address, int level, const QByteArray &contentType,
                           std::function<void()> then, std::function<void()> searchEnds)
{
    const QByteArray &served = m_.fetch.slot(slot).documentText;
    if (!m_.scripted.wanted()) {
        if (analyseDocument(slot, served, address, level, contentType, std::move(then)) == Outcome::SearchEnds)
            searchEnds();
        return;
    }
    // Guarded: a client released meanwhile may leave its address to a new one.
    const QPointer<const HttpClient> client(m_.fetch.clientOfSlot(slot));
    // The slot's own words said it was downloading; the wait now is the
    // browser engine's.
    m_.display.setStatus(StatusAnalysing, QStringLiteral("Rendering page %1 \u2026").arg(QString::fromUtf8(address)));
    m_.scripted.render(address, served, [=, this, searchEnds = std::move(searchEnds)](const ScriptedPages::Page &page) {
        // Stopped meanwhile: Stop put the page back to wait, and its slot
        // may serve another request by now.
        if (!m_.state.phase.going() || !client || m_.fetch.clientOfSlot(slot) != client.data())
            return;
        if (!page.failure.isEmpty())
            noteUnrendered({address, client->request().referrer,
                            page.refused.isEmpty()
                                ? QStringLiteral("read without its scripts: %1").arg(page.failure)
                                : QStringLiteral("read without its scripts: %1; %2").arg(page.failure, page.refused)});
        else if (!page.refused.isEmpty())
            noteUnrendered(
                {address, client->request().referrer, QStringLiteral("rendered, but %1").arg(page.refused), true});
        if (analyseDocument(slot, page.document, address, level, contentType, then) == Outcome::SearchEnds)
            searchEnds();
    });
}

PageAnalysis::Outcome PageAnalysis::analyseDocument(int slot, const QByteArray &document, const QByteArray &address,
                                                    int level, const QByteArray &contentType,
                                                    std::function<void()> then)
{
    CrawlState &state = m_.state;
    SearchRun &run = m_.run;

    if (state.substringPhaseDone) {
        takeWholePage(document, address, slot, level, contentType, std::move(then));
        return Outcome::Admitting;
    }

    // The first page of a search with substrings: only the link that holds
    // the phrase is followed. The phrase counts as settled once the page's
    // links are in.
    auto settled = [this, then = std::move(then)] {
        m_.state.substringPhaseDone = true;
        then();
    };
    QList<QByteArray> words;
    const int count = splitPhrase(run.substringText.toUtf8(), words);
    const PhraseSpan span =
        locatePhrase(m_.tagScanner, document, words, count,
                     PageTitleRef{state.startPageTitle, state.phase.titleWanted(), charsetOfContentType(contentType)});
    const QByteArray pinned = span.found() ? document.mid(span.start, span.end - span.start) : QByteArray();
    const QList<QByteArray> found = scanPage(pinned, address, level, contentType);
    if (state.phase.waitingForTitle()) {
        state.pageTitle = pageSearchName(state.startPageTitle, run.startUrl);
        m_.display.showSearchCaption();
        m_.display.enableFavoritesAdd();
    }
    // The substring phase names the search whether or not its page had a
    // title.
    if (!found.isEmpty()) {
        nameSearch(slot);
        markRedirectEnd(slot, address);
        admit(slot, found, level + 1, std::move(settled));
    } else if (!m_.prompts.confirm(
                   QStringLiteral("The substrings may not belong to the current URL. Do you want to clear them?"))) {
        // The page was read; the search ends with it, nothing left waiting.
        return Outcome::SearchEnds;
    } else {
        run.extras.substringLines.clear();
        run.substringText.clear();
        m_.display.showSubstrings({});
        takeWholePage(document, address, slot, level, contentType, std::move(settled));
    }
    return Outcome::Admitting;
}

void PageAnalysis::takeWholePage(const QByteArray &document, const QByteArray &address, int slot, int level,
                                 const QByteArray &contentType, std::function<void()> then)
{
    const bool behindThumbnail = m_.state.searchMode == SearchKind::BigPictures;
    const QList<QByteArray> found = behindThumbnail ? scanPageBehindThumbnail(document, address, level, contentType)
                                                    : scanPage(document, address, level, contentType);
    // Nothing at all, not even a link a filter refused: with the signs of a
    // page its scripts build, the end of the run says how to read it.
    if (!behindThumbnail && found.isEmpty() && !m_.scripted.wanted() && m_.pageScanHook.linksFailingKeywords() == 0
        && m_.pageScanHook.picturesBelowMinimumSize() == 0 && looksBuiltByScripts(document))
        m_.counters.pageNeedingScripts();
    // Thumbnails stand in links; a sheet's backgrounds are no thumbnails,
    // nor the picture behind one.
    const QList<QByteArray> sheets =
        m_.run.extras.thumbnailsMode || behindThumbnail ? QList<QByteArray>() : m_.pageScanHook.styleSheets();
    if (m_.state.phase.waitingForTitle())
        nameSearch(slot);
    if (m_.state.showSlotProgress)
        m_.gauges.show(slot, true, true, QString::fromUtf8(address));
    markRedirectEnd(slot, address);
    if (sheets.isEmpty()) {
        admit(slot, found, level + 1, std::move(then));
        return;
    }
    m_styleSheets.setStartSiteRoot(m_.run.startSiteRoot);
    // Guarded as a rendered page is: a stop meanwhile gives the slot away.
    const QPointer<const HttpClient> client(m_.fetch.clientOfSlot(slot));
    const QByteArray page = canonicalUrl(address);
    m_styleSheets.read(sheets, [=, this](const QList<QByteArray> &pictures) {
        if (!m_.state.phase.going() || !client || m_.fetch.clientOfSlot(slot) != client.data())
            return;
        QList<QByteArray> all = found;
        for (const QByteArray &picture : pictures) {
            FoundLink record;
            record.url = picture;
            record.kind = classifyUrl(picture);
            record.pageUrl = page;
            all.append(encodeLinkRecord(record));
        }
        admit(slot, all, level + 1, then);
    });
}

void PageAnalysis::markRedirectEnd(int slot, const QByteArray &answeredFrom)
{
    // The address a redirection ended at is fetched as well as the one
    // asked for, so a link to either is not fetched again. It is recorded
    // before the page's links are admitted; the address asked for only
    // after, so a crash in between leaves that page to be read again.
    const HttpClient *client = m_.fetch.clientOfSlot(slot);
    if (client && canonicalUrl(client->address()) != answeredFrom)
        m_.ends.fetched(answeredFrom);
}

QList<QByteArray> PageAnalysis::scanPage(const QByteArray &text, const QByteArray &address, int level,
                                         const QByteArray &contentType)
{
    QList<QByteArray> found;
    m_.pageScanHook.scan(text, address, level, found, contentType);
    m_.counters.picturesRefused(CrawlCounters::SizeFilter::BelowGivenSize, m_.pageScanHook.picturesBelowMinimumSize());
    m_.counters.linkRefused(CrawlCounters::LinkFilter::Keyword, m_.pageScanHook.linksFailingKeywords());
    return found;
}

QList<QByteArray> PageAnalysis::scanPageBehindThumbnail(const QByteArray &text, const QByteArray &address, int level,
                                                        const QByteArray &contentType)
{
    QList<QByteArray> found;
    if (level < m_.parameters.bigPictureLevels) {
        for (QByteArray &record : scanPage(text, address, level, contentType)) {
            if (!isPictureClass(decodeLinkRecord(record).kind))
                found.append(std::move(record));
        }
    }
    // The search's own pictures (its thumbnails, and what the gallery's
    // pages showed beside them: logos, icons) are never its big pictures,
    // nor the big picture another thumbnail stands for: a thumbnail that
    // links back to the gallery's index would take its neighbour's.
    if (!m_thumbnailPairs)
        m_thumbnailPairs = BigPictureThumbnails::picturePairs(m_.store);
    const auto known = [this](const QByteArray &picture) {
        return m_thumbnailPairs->contains(picture) || m_.store.pictureSaved(picture);
    };
    if (const std::optional<BigPictureChoice> choice = chooseBigPicture(m_.tagScanner, text, address, known)) {
        FoundLink record;
        record.url = choice->address;
        record.kind = choice->kind;
        record.width = choice->width;
        record.height = choice->height;
        record.pageUrl = canonicalUrl(address);
        found.append(encodeLinkRecord(record));
    }
    return found;
}

void PageAnalysis::nameSearch(int slot)
{
    CrawlState &state = m_.state;
    SearchHistory &history = m_.history;
    SearchRun &run = m_.run;

    state.phase.named();
    state.pageTitle = uniqueSearchName(pageSearchName(state.startPageTitle, run.startUrl), history);
    // Before any picture of the start page is fetched; a later rename of
    // the search leaves its folder as it is.
    m_.preparation.settlePictureFolder(state.pageTitle, true);
    run.folderFollowsName = false;
    m_.display.showSearchCaption();
    m_.display.enableFavoritesAdd();

    if (SearchHistoryNode *node = history.lastSearch()) {
        history.setNodeText(node, state.pageTitle);
        history.setSelectedNode(node);
        history.setCurrentSearchNode(node);
    }
    // The temporary store goes whole: copying its log into it first would
    // only sync the disk, on the event loop, for a file deleted at once.
    if (!run.temporaryStorePath.isEmpty() && m_.store.path() == run.temporaryStorePath) {
        m_.store.discardSearchStore();
    } else {
        m_.store.closeSearchStore();
        if (!run.temporaryStorePath.isEmpty())
            SearchStore::deleteSearchStoreFile(run.temporaryStorePath);
    }
    run.temporaryStorePath.clear();
    m_.store.createSearchStore(SearchStore::storePath(history.mysearchFolder(), state.pageTitle));
    // The page being read waits, taken, in the new store until its links
    // are all admitted: killed before that, the search reads it again.
    const QByteArray start = canonicalUrl(run.startUrl);
    FoundLink record;
    record.url = start;
    record.kind = UrlPage;
    const qint64 key = m_.store.appendWaitingPage(start, encodeLinkRecord(record), 1);
    m_.counters.pageQueued();
    m_.store.takeWaitingPage(key);
    m_.fetch.setQueueKey(slot, key);
    if (m_unrenderedStartPage) {
        writeNote(*m_unrenderedStartPage);
        m_unrenderedStartPage.reset();
    }
    // Named, the search can be continued after a crash: its record exists
    // from now on, committed at once rather than with the next group.
    m_.record.save();
    m_.store.commitGroup();
}
