/*
 * Provides the crawl test fixtures. `HeldSite` answers paths registered with `answerAtOnce`
 * straight away and makes every other request wait at a gate. `CrawlSteps` builds the crawl steps
 * over a fake store and connects them with the program's own wiring, running each step inline.
 * `beginRunning` sets up the run, the slots, a history node and its store, and must come before
 * requests are started. The other helpers build link records as the site's root page would give
 * them and read rows back from the fake store's tables.
 */
#include "crawlsteps.h"

#include "html/linkrecord.h"
#include "html/urladdress.h"
#include "html/urlclass.h"
#include "search/steps/crawlwiring.h"
#include "store/parameterrecord.h"

#include <QDir>

HeldSite::HeldSite()
{
    // Every path is matched. The lookup runs under the mutex, and waiting at the gate happens
    // after the lock is released, so a held request never blocks `answerAtOnce` or other lookups.
    m_server.server().Get(R"(/.*)", [this](const httplib::Request &request, httplib::Response &response) {
        std::pair<std::string, std::string> answer;
        bool atOnce = false;
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_atOnce.find(request.path);
            if (it != m_atOnce.end()) {
                answer = it->second;
                atOnce = true;
            }
        }
        if (!atOnce) {
            // The request waits here until the gate opens, and only then gets the generic "held"
            // body.
            m_gate.pass();
            answer = {"held", "application/octet-stream"};
        }
        response.set_content(answer.first, answer.second);
    });
    m_server.start();
}

HeldSite::~HeldSite()
{
    // The server's threads must leave the gate before it can stop.
    m_gate.open();
}

void HeldSite::answerAtOnce(const std::string &path, const std::string &body, const std::string &type)
{
    std::lock_guard lock(m_mutex);
    // A later call for the same path replaces the earlier answer.
    m_atOnce[path] = {body, type};
}

// The members are still built in the header's declaration order. That order puts `intake` and
// `finish` before the steps that take them: `preparation`, `scheduler` and `documentEnd`.
CrawlSteps::CrawlSteps()
    : intake(pageAnalysisAddressRules())
    , finish({state, run, system, fetch, gauges, store, history, record, display, prompts, scripted, {}, {}})
    , scheduler({state, run, parameters, counters, fetch, gauges, store, admission, tagScanner, pageScanHook, history,
                 preparation, record, finish, siteWatch, display, prompts, scripted})
    , documentEnd({state, fetch, intake, store, counters, display, finish, siteWatch, bigThumbnails})
{
    const QString mysearch = sandbox.path() + QStringLiteral("/mysearch/");
    // The mysearch folder must exist before the history is pointed at it.
    QDir().mkpath(mysearch);
    history.setMysearchFolder(mysearch);
    parameters.picturesFolder = sandbox.path() + QStringLiteral("/pictures");
    // The steps are the crawl's own: robots.txt, a request before any other
    // to a host, is on where a test of it turns it on.
    parameters.robots = false;
    // The program's own wiring; a step throwing goes to the test.
    CrawlWiring{.fetch = fetch,
                .gauges = gauges,
                .counters = counters,
                .admission = admission,
                .documentEnd = documentEnd,
                .scheduler = scheduler,
                .bigThumbnails = bigThumbnails,
                .runStep = [](const std::function<void()> &step) { step(); },
                .pictureRetired = {}}
        .connect();
}

void CrawlSteps::beginRunning(SearchKind mode)
{
    state.searchMode = mode;
    run.extras.thumbnailsMode = mode == SearchKind::Thumbnails;
    run.startUrl = site.url("/");
    run.startSiteRoot = siteRootOf(run.startUrl);
    run.extras.pictureFolder = QStringLiteral("mypic");
    run.diskDirectory = parameters.picturesFolder + QStringLiteral("/mypic/");
    QDir().mkpath(run.diskDirectory);
    // This runs after the run's addresses, folders and thumbnail flag are set, so preparation sees
    // them.
    preparation.prepareRunSettings();
    fetch.setStartAddress(run.startUrl);
    // All slots are reset to the configured count, so the run starts with every slot free.
    fetch.resetSlots(parameters.slotCount);

    state.pageTitle = QStringLiteral("None");
    SearchHistoryNode *node = history.addSearchNode(state.pageTitle, searchHistoryIcon(mode, SearchRunningState));
    history.setSelectedNode(node);
    // The store is created at the path the history gives for the new node, so it belongs to the
    // search named "None".
    store.createSearchStore(history.storePathOf(node));
    state.substringPhaseDone = true;
    state.phase.begin(false);
    display.setRunningCommandStates(false);
}

QByteArray CrawlSteps::linkRecord(const std::string &path) const
{
    FoundLink record;
    record.pageUrl = site.url("/");
    record.url = site.url(path);
    // The kind is taken from the address itself, for example a picture class for a picture path,
    // as a page scan would record it.
    record.kind = classifyUrl(record.url);
    return encodeLinkRecord(record);
}

void CrawlSteps::waitingPictures(const QList<std::string> &paths)
{
    for (const std::string &path : paths)
        store.appendWaitingPicture(site.url(path), linkRecord(path));
}

void CrawlSteps::waitingPages(const QList<std::string> &paths, int level)
{
    for (const std::string &path : paths)
        store.appendWaitingPage(site.url(path), linkRecord(path), level);
}

HttpClient *CrawlSteps::startRequest(const std::string &path, int level)
{
    // The slot is chosen by whether the address classifies as a picture. The request is decoded
    // from the same link record the queues hold, so it matches what the scheduler would fetch.
    const int slot = fetch.takeFreeSlot(isPictureClass(classifyUrl(site.url(path))));
    return fetch.startFetch(fetchRequestOf(decodeLinkRecord(linkRecord(path))), slot, level);
}

QList<QByteArray> CrawlSteps::slotAddresses() const
{
    QList<QByteArray> addresses;
    // Every slot from 1 to `kMaxSlots` gives one entry, and a free slot gives an empty one, so the
    // list length is fixed.
    for (int slot = 1; slot <= FetchSlots::kMaxSlots; ++slot) {
        const HttpClient *client = fetch.clientOfSlot(slot);
        addresses.append(client ? client->address() : QByteArray());
    }
    return addresses;
}

QList<QByteArray> CrawlSteps::urls(const QList<std::string> &paths) const
{
    QList<QByteArray> list;
    for (const std::string &path : paths)
        list.append(path.empty() ? QByteArray() : site.url(path));
    return list;
}

QList<QByteArray> CrawlSteps::waitingPictureUrls()
{
    QList<QByteArray> list;
    for (const WaitingPicture &row : store.tables().pictures) {
        // Taken rows are left out here; `takenUrls` lists them.
        if (!row.taken)
            list.append(row.url);
    }
    return list;
}

QList<QByteArray> CrawlSteps::waitingPageUrls()
{
    QList<QByteArray> list;
    for (const WaitingPage &row : store.tables().pages) {
        if (!row.taken)
            list.append(row.url);
    }
    return list;
}

QList<QByteArray> CrawlSteps::takenUrls()
{
    QList<QByteArray> list;
    // Pictures are listed first, then pages.
    for (const WaitingPicture &row : store.tables().pictures) {
        if (row.taken)
            list.append(row.url);
    }
    for (const WaitingPage &row : store.tables().pages) {
        if (row.taken)
            list.append(row.url);
    }
    return list;
}

CrawlSteps::ReadRecord CrawlSteps::readRecord()
{
    ReadRecord read;
    // Without a parameter record, the defaults of `ReadRecord` are returned.
    if (const std::optional<QByteArray> text = store.tables().parameterRecord)
        readParameterRecord(*text, read.extras, read.run, read.parameters);
    return read;
}

QByteArray CrawlSteps::waitPicture(const QByteArray &url, const QByteArray &pageUrl)
{
    FoundLink record;
    record.pageUrl = pageUrl;
    record.url = url;
    // The kind is set to a JPEG whatever the address, unlike `linkRecord`, which classifies it.
    record.kind = UrlJpeg;
    store.appendWaitingPicture(record.url, encodeLinkRecord(record));
    return record.url;
}
