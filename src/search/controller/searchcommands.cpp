#include "search/controller/searchcommands.h"
#include "search/searchlog.h"

#include "search/steps/slotgauges.h"
#include "history/searchhistory.h"
#include "history/urlhistory.h"
#include "net/fetchslots.h"
#include "search/steps/bigpicturethumbnails.h"
#include "search/steps/crawlcounters.h"
#include "search/controller/crawldisplay.h"
#include "search/steps/crawlstate.h"
#include "search/steps/parameterrecordkeeper.h"
#include "search/steps/runpreparation.h"
#include "search/steps/scheduler.h"
#include "search/steps/searchrun.h"
#include "search/views/storedsearch.h"
#include "settings/settingsrecords.h"
#include "settings/settingsstore.h"
#include "store/searchstore.h"
#include "history/uniquesearchname.h"
#include "html/addresslogin.h"
#include "html/keywordfilter.h"
#include "html/linkrecord.h"
#include "html/urladdress.h"
#include "html/webaddress.h"
#include "html/urlclass.h"
#include "pictures/picturenames.h"
#include "pictures/picturesroot.h"
#include "platform/userprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace {
const QString kForbiddenInSubdirectory = QStringLiteral("\"*/:<>?\\|");

// The name of a search whose start address is a picture: the picture's
// file name, or its host when the address names no file.
QString pictureSearchName(const QByteArray &address)
{
    const QUrl url = QUrl::fromEncoded(address);
    QString name = sanitizeFileName(url.fileName(QUrl::FullyDecoded)).trimmed();
    if (name.isEmpty())
        name = sanitizeFileName(url.host()).trimmed();
    return name.isEmpty() ? QStringLiteral("None") : name;
}

void ensureFolder(const QString &path)
{
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        throw std::runtime_error(("Cannot create " + path).toStdString());
}
} // namespace

SearchCommands::SearchCommands(const Parts &parts)
    : m_(parts)
{ }

QString SearchCommands::badSubdirectoryText()
{
    return QStringLiteral(
        "\"Subdirectory\" cannot contain the characters \\ / : * \" < > |. Type a folder name such as "
        "\"a\" or \"b\" in \"Subdirectory\" on the URL bar rather than \"c:\\a\" or \"c:\\b\": "
        "do not type the full path of a folder into \"Subdirectory\". ");
}

QString SearchCommands::missingUrlText()
{
    return QStringLiteral("Please enter a URL.");
}

QString SearchCommands::noTickedThumbnailText()
{
    return QStringLiteral("Select the thumbnails whose big size pictures you want to download.");
}

QString SearchCommands::nothingToFetchText()
{
    return QStringLiteral("Nothing to fetch: the ticked thumbnails link to pages, and pages are followed only with "
                          "an extended depth above 0 (Options > Search, Extended Depth; --extended-depth 1). "
                          "Nothing was changed.");
}

QString SearchCommands::notAnAddressText(const QString &typed)
{
    return QStringLiteral("\"%1\" is not a web address. Type the address of a page with pictures, such as "
                          "https://www.example.com/gallery/ (Lumora fetches the pictures of a site; it does not "
                          "search the web for words). No search was started.")
        .arg(typed);
}

QString SearchCommands::unsupportedSchemeText(const QString &address, const QString &scheme)
{
    return QStringLiteral("Cannot search \"%1\": Lumora fetches only http and https addresses, not %2: "
                          "addresses. No search was started.")
        .arg(address, scheme);
}

QString SearchCommands::removeOldestSearchQuestion(const QString &name, qint64 pictures, int capacity)
{
    const QString what = pictures > 0
        ? QStringLiteral("its list of %1 saved pictures (the picture files stay in their folder)").arg(pictures)
        : QStringLiteral("its store, which could not be read to count its pictures");
    return QStringLiteral("My Search history holds %1 searches, as many as it keeps. Starting this search removes "
                          "the oldest one, \"%2\", with %3. Remove it and start the new search?")
        .arg(capacity)
        .arg(name, what);
}

bool SearchCommands::isRemoveOldestSearchQuestion(const QString &text)
{
    return text.startsWith(QStringLiteral("My Search history holds "))
        && text.contains(QStringLiteral("the oldest one"));
}

QString SearchCommands::oldestSearchKeptText(const QString &name)
{
    return QStringLiteral("The new search was not started: the history is full and its oldest search \"%1\", "
                          "which holds saved pictures, was kept. Delete a search you no longer need, or keep more "
                          "searches, then start again.")
        .arg(name);
}

void SearchCommands::takeLoginFromAddress()
{
    const QString typed = m_.urlHistory.editText().trimmed();
    const AddressLogin login = takeAddressLogin(typed);
    if (!login.found)
        return;
    m_.urlHistory.setEditText(login.address);
    if (login.user.isEmpty() && login.password.isEmpty())
        return;
    SearchParameters &p = m_.parameters;
    p.loginEnabled = true;
    p.loginUser = login.user;
    p.loginPassword = login.password;
    m_.settingsStore.saveLogin(p);
    m_.display.setStatus(
        StatusIdle,
        QStringLiteral("The login of %1 goes with the requests to its site only").arg(maskedAddress(typed)));
}

void SearchCommands::recordStartAddress()
{
    // Recorded twice per start; a file that cannot be written is told once.
    QString error;
    if (!m_.urlHistory.addToUrlHistory(m_.urlHistory.editText(), &error) && !m_urlHistoryFailureTold) {
        m_urlHistoryFailureTold = true;
        m_.prompts.warn(error);
    }
}

bool SearchCommands::mayRemoveOldestSearch()
{
    const SearchHistory &history = m_.history;
    if (history.searchCount() == 0 || history.searchCount() < history.capacity())
        return true;
    const SearchHistoryNode *oldest = history.searchAt(0);
    const QString path = history.storePathOf(oldest);
    if (path.isEmpty() || !QFile::exists(path))
        return true; // nothing of it would be deleted
    qint64 pictures = -1;
    if (m_.store.isOpen() && m_.store.path() == path) {
        try {
            pictures = m_.store.pictureCount();
        } catch (const std::exception &error) {
            qCWarning(lcSearch) << "the pictures of the oldest search could not be counted:" << error.what();
        }
    } else if (const auto summary = StoredSearch::summaryOf(path)) {
        pictures = summary->pictureCount;
    }
    if (pictures == 0)
        return true;
    if (m_.prompts.confirm(removeOldestSearchQuestion(oldest->text(), pictures, history.capacity())))
        return true;
    m_.prompts.warn(oldestSearchKeptText(oldest->text()));
    return false;
}

void SearchCommands::getAnyPictures()
{
    m_urlHistoryFailureTold = false;
    takeLoginFromAddress();
    recordStartAddress();
    if (m_.optionsBeforeSearch && !m_.optionsBeforeSearch())
        return;
    m_.run.extras.thumbnailsMode = false;
    m_.state.searchMode = SearchKind::AnyPicture;
    m_.state.phase.wantTitle();
    startSearch();
}

void SearchCommands::getThumbnails()
{
    m_urlHistoryFailureTold = false;
    takeLoginFromAddress();
    if (m_.optionsBeforeSearch && !m_.optionsBeforeSearch())
        return;
    m_.run.extras.thumbnailsMode = true;
    m_.state.searchMode = SearchKind::Thumbnails;
    m_.state.phase.wantTitle();
    startSearch();
}

void SearchCommands::getBigPictures()
{
    m_urlHistoryFailureTold = false;
    bool ticked = false;
    QList<BigPictureThumbnails::Pair> pairs;
    try {
        ticked = m_.store.isOpen() && m_.store.hasCheckedPicture();
        if (ticked)
            pairs = BigPictureThumbnails::pairsToFetch(m_.store, m_.parameters.bigPictureLevels);
    } catch (const std::exception &error) {
        // Not "nothing ticked": the store did not say.
        m_.prompts.warn(QStringLiteral("The ticked thumbnails could not be read: ") + QString::fromUtf8(error.what()));
        return;
    }
    if (!ticked) {
        m_.prompts.warn(noTickedThumbnailText());
        return;
    }
    // Told before anything is emptied: a run with nothing to fetch leaves
    // the search as it was.
    if (pairs.isEmpty()) {
        m_.prompts.warn(nothingToFetchText());
        return;
    }
    m_.run.extras.thumbnailsMode = false;
    m_.state.searchMode = SearchKind::BigPictures;
    startSearch();
}

void SearchCommands::continueSearch()
{
    const SearchHistoryNode *selected = m_.history.selectedNode();
    if (!selected || selected->isRoot() || m_.state.phase.running())
        return;
    // After a restart the start address comes from the search's own record.
    m_.run.startUrl = normaliseStartUrl(m_.run.extras.startAddress.toUtf8());
    m_.run.startSiteRoot = m_.run.siteRoot();
    m_.bigThumbnails.reset();
    m_.scheduler.continueRun();
}

bool SearchCommands::startSearch()
{
    CrawlState &state = m_.state;
    SearchParameters &p = m_.parameters;
    SearchRun &run = m_.run;
    UrlHistory &urls = m_.urlHistory;
    UserPrompts &prompts = m_.prompts;

    m_.preparation.rebuildKeywordLists();
    if (run.substringsSet() && p.maxLevel == 1) {
        p.maxLevel = 2;
        m_.settingsStore.saveMaxLevel(p.maxLevel);
    }
    if (!run.pictureListCheckBoxes) {
        state.pageTitle.clear();
        m_.display.showIdleCaption();
    }
    urls.setEditText(urls.editText().trimmed());
    takeLoginFromAddress();

    for (const QChar c : p.subdirectory) {
        if (kForbiddenInSubdirectory.contains(c)) {
            prompts.warn(badSubdirectoryText());
            return false;
        }
    }
    if (p.subdirectory == QLatin1String(".") || p.subdirectory == QLatin1String("..")) {
        prompts.warn(QStringLiteral("\"Subdirectory\" cannot be \".\" or \"..\": pictures are saved inside the "
                                    "pictures folder %1.")
                         .arg(p.picturesFolder));
        return false;
    }
    if (urls.editText().isEmpty()) {
        prompts.warn(missingUrlText());
        return false;
    }
    // Put behind "http://", an ftp:, file: or javascript: address would
    // become a search that can only fail, and push a real one out of the
    // history.
    const QByteArray scheme = startAddressScheme(urls.editText().toUtf8());
    if (!scheme.isEmpty() && scheme != "http" && scheme != "https") {
        prompts.warn(unsupportedSchemeText(urls.editText(), QString::fromUtf8(scheme)));
        return false;
    }
    // Words typed where the address goes ("gimp manual") would become a
    // search of a host named after them, failing with the network's words.
    const QString normalised = QString::fromUtf8(normaliseStartUrl(urls.editText().toUtf8()));
    const QUrl address(normalised);
    QString typedHost = urls.editText();
    if (const qsizetype afterScheme = typedHost.indexOf(QStringLiteral("://")); afterScheme >= 0)
        typedHost = typedHost.mid(afterScheme + 3);
    typedHost = typedHost.section(QLatin1Char('/'), 0, 0);
    const bool spaced = std::any_of(typedHost.cbegin(), typedHost.cend(), [](QChar c) { return c.isSpace(); });
    if (spaced || !address.isValid() || address.host().isEmpty()) {
        prompts.warn(notAnAddressText(urls.editText()));
        return false;
    }
    urls.setEditText(normalised);
    if (state.searchMode != SearchKind::BigPictures && !mayRemoveOldestSearch())
        return false;

    const QString root = SearchRun::picturesRootOf(p);
    ensureFolder(root);
    // A new search saves into the folder the setting names, or one named
    // after it once it has its name; big pictures go to their search's.
    if (state.searchMode == SearchKind::BigPictures) {
        run.folderFollowsName = run.extras.pictureFolder.isEmpty();
    } else {
        run.folderFollowsName = p.subdirectory.isEmpty();
        run.extras.pictureFolder = p.subdirectory;
    }
    if (!run.folderFollowsName)
        m_.preparation.settlePictureFolder(QString(), true);

    recordStartAddress();
    state.substringPhaseDone = false;
    run.pictureListCheckBoxes = isThumbnailsSearch(state.searchMode);
    m_.display.showPictureListCheckBoxes(run.pictureListCheckBoxes);
    beginRun();
    return true;
}

void SearchCommands::beginRun()
{
    m_.display.setRunFailure({});
    m_.display.setRunFault({});
    CrawlState &state = m_.state;
    SearchRun &run = m_.run;
    SearchHistory &history = m_.history;
    FetchSlots &fetch = m_.fetch;

    SearchHistoryNode *selected = history.selectedNode();
    history.setCurrentSearchNode(selected && !selected->isRoot() ? selected : nullptr);
    state.substringPhaseDone = state.searchMode == SearchKind::BigPictures || !run.substringsSet();
    run.extras.startAddress = m_.urlHistory.editText();
    run.startUrl = run.extras.startAddress.toUtf8();
    // A new search learns its site from where its start page ends up; big
    // pictures keep the one of the search they belong to.
    if (state.searchMode != SearchKind::BigPictures)
        run.extras.siteRoot.clear();
    run.startSiteRoot = run.siteRoot();
    m_.preparation.prepareRunSettings();

    if (state.searchMode == SearchKind::BigPictures) {
        m_.display.clearPictureViewer();
        if (history.currentSearchNode())
            history.setNodeImage(history.currentSearchNode(),
                                 searchHistoryIcon(SearchKind::BigPictures, SearchRunningState));
        history.markChanged();
        prepareBigPictures();
        return;
    }

    m_.display.clearPictureViewer();
    m_.counters.reset();
    m_.display.clearGallery();
    const QByteArray startAddress = canonicalUrl(run.startUrl);
    const UrlClass startClass = fetch.urlClassOf(startAddress);
    // A picture given as the start address is the whole search: it has no
    // title to wait for, so it is named at once after the picture.
    const bool pictureStart = isPictureClass(startClass);
    newSearchEntry(searchHistoryIcon(state.searchMode, SearchRunningState),
                   pictureStart ? pictureSearchName(startAddress) : QStringLiteral("None"), pictureStart);
    if (pictureStart)
        run.temporaryStorePath.clear();

    m_.display.setStatus(StatusConnecting, QStringLiteral("Thread1 connecting... "));
    m_.scheduler.beginRun(false);
    const int first = fetch.takeFreeSlot(pictureStart);
    if (pictureStart) {
        // Named from its address.
        state.phase.named();
        state.substringPhaseDone = true;
    } else {
        state.phase.wantTitle();
    }

    FoundLink start;
    start.url = run.startUrl;
    start.kind = pictureStart ? startClass : UrlPage;
    // The start address waits, taken, while it is fetched: a search killed
    // before it has its name still has it to continue from.
    const QByteArray startRecord = encodeLinkRecord(start);
    qint64 key = 0;
    if (pictureStart) {
        m_.store.appendWaitingPicture(startAddress, startRecord, 1);
        key = m_.store.firstWaitingPicture().value().id; // the new store holds nothing else
        m_.store.takeWaitingPicture(key);
        m_.counters.pictureQueued();
    } else {
        key = m_.store.appendWaitingPage(startAddress, startRecord, 1);
        m_.store.takeWaitingPage(key);
    }
    // A picture start is taken in as any picture; a start page is scanned
    // by the scheduler instead.
    m_.scheduler.startFirstRequest(startAddress,
                                   [this, request = fetchRequestOf(decodeLinkRecord(startRecord)), first, key,
                                    pictureStart] { m_.fetch.startFetch(request, first, 1, pictureStart, key); });
    if (state.showSlotProgress)
        m_.gauges.show(first, true, true, QString::fromUtf8(run.startUrl));
    fetch.startTicking();
}

void SearchCommands::newSearchEntry(int icon, const QString &name, bool finalName)
{
    CrawlState &state = m_.state;
    SearchHistory &history = m_.history;

    state.pageTitle = uniqueSearchName(name, history);
    state.startPageTitle.clear();
    // A temporary name only stands in for the folder (should the run end
    // before the page has told the real one); the folder is made with the
    // final name.
    m_.preparation.settlePictureFolder(state.pageTitle, finalName);
    if (finalName)
        m_.run.folderFollowsName = false;
    m_.display.showSearchCaption();
    history.addSearchNode(state.pageTitle, icon);
    m_.run.temporaryStorePath = SearchStore::storePath(history.mysearchFolder(), state.pageTitle);
    // The search shown before is closed on the closing thread: its log's
    // copy and syncs would hold up the start.
    m_.store.closeSearchStoreInBackground();
    m_.store.createSearchStore(m_.run.temporaryStorePath);
    m_.record.save();
    m_.display.clearPictureViewer();
}

void SearchCommands::prepareBigPictures()
{
    CrawlStore &store = m_.store;

    m_.counters.reset();
    const QList<BigPictureThumbnails::Pair> pairs =
        BigPictureThumbnails::pairsToFetch(store, m_.parameters.bigPictureLevels);
    store.emptyTable(StoreTable::WaitingPages);
    store.emptyTable(StoreTable::WaitingPictures);
    store.emptyTable(StoreTable::FetchedPages);
    for (const BigPictureThumbnails::Pair &pair : pairs) {
        // A pair an earlier big run listed (failed, or refused by limits
        // the user may have changed since) is tried again and ends once
        // more: its old row goes, so the list names it once.
        store.forgetFailure(pair.address, true);
        // Two thumbnails may share a pair: it is fetched once.
        if (store.isWaitingOrListed(pair.address))
            continue;
        // A pair spelt as a picture that answers with a page is read as the
        // page behind its thumbnail, as a page pair is.
        if (pair.picture) {
            store.appendWaitingPicture(pair.address, pair.urlRef, 1);
            m_.counters.pictureQueued();
        } else {
            store.appendWaitingPage(pair.address, pair.urlRef, 1);
        }
    }
    // The search is a big-pictures run from now on, also for a run killed
    // before its first record: continued, it fetches big pictures, not
    // thumbnails.
    m_.record.save();
    store.commitGroup();
    // The thumbnails stay until their big pictures are kept: the list
    // shows what the run brings, and the whole search again at its end.
    m_.bigThumbnails.reset();
    m_.display.clearPictureList();
    m_.display.clearGallery();
    m_.scheduler.continueRun();
}
