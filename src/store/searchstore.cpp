/*
 * Implements the search store by keeping the open file in one StoreSession and passing each call
 * to the part that owns its table, either queued through m_session.write with the record-count
 * changes it makes, or run at once under a Hold of the connection. In memory it keeps the two
 * waiting windows, three address filters that let lookups skip the file, the waiting-picture ids a
 * saved picture already took away, and the write numbers of pictures not yet committed. Every
 * close path first clears that memory (forgetOpenStore), then drops the gallery statement under a
 * hold, and only then closes the session. Opening always closes the previous store first.
 */
#include "store/searchstore.h"

#include "store/storeschema.h"

SearchStore::SearchStore(QObject *parent)
    : QObject(parent)
{
    // A group committed away from the caller (the writer thread, closing) can report its failure
    // only through this signal.
    m_session.onGroupFailed([this](const QString &reason) { Q_EMIT groupCommitFailed(reason); });
}

SearchStore::~SearchStore()
{
    // Closing here commits any queued group before the object goes.
    closeSearchStore();
}

QString SearchStore::storePath(const QString &mysearchFolder, const QString &searchName)
{
    // Plain concatenation with no separator added: "/data/mysearch/" and "cats" give
    // "/data/mysearch/cats.dat".
    return mysearchFolder + searchName + QStringLiteral(".dat");
}

void SearchStore::deleteSearchStoreFile(const QString &path)
{
    deleteStoreFiles(path);
}

void SearchStore::closeSearchStore()
{
    // The in-memory sets are cleared first, so no lookup answers from the closing store's
    // addresses.
    forgetOpenStore();
    {
        // Its statement goes while the writer cannot be using the file.
        const StoreSession::Hold held = m_session.hold();
        m_gallery.forget();
    }
    m_session.close();
}

void SearchStore::forgetOpenStore()
{
    // The waiting windows and the gallery are left to each close path, which resets the gallery
    // under a hold.
    m_recordsGoneWithPictures.clear();
    m_picturesNotCommitted.clear();
    m_fetchedAddresses.forget();
    m_waitingOrListedAddresses.forget();
    m_savedFromAddresses.forget();
}

void SearchStore::closeSearchStoreInBackground()
{
    // Same steps as closeSearchStore; only the session's last step differs.
    forgetOpenStore();
    {
        const StoreSession::Hold held = m_session.hold();
        m_gallery.forget();
    }
    m_session.closeInBackground();
}

void SearchStore::discardSearchStore()
{
    forgetOpenStore();
    // Read before the session closes, so the files can still be deleted afterwards.
    const QString path = m_session.path();
    {
        const StoreSession::Hold held = m_session.hold();
        m_gallery.forget();
    }
    m_session.closeDiscardingLog();
    // With no path there is no file to delete.
    if (!path.isEmpty())
        deleteStoreFiles(path);
}

void SearchStore::createSearchStore(const QString &path)
{
    // The open store's group is committed and closed before the file at path is replaced.
    closeSearchStore();
    m_session.open(createStoreFile(path));
    Q_EMIT storeOpened();
}

void SearchStore::openSearchStore(const QString &path)
{
    closeSearchStore();
    m_session.open(openStoreFile(path));
    Q_EMIT storeOpened();
}

void SearchStore::openSearchStoreToRead(const QString &path)
{
    closeSearchStore();
    // Unlike create and open, this emits no storeOpened.
    m_session.open(openStoreFileToRead(path));
}

void SearchStore::setGroupCommitDelay(int milliseconds)
{
    // Changing it commits everything queued, and a new writer numbers its
    // writes from the start.
    const bool restarts = std::max(0, milliseconds) != m_session.groupDelay();
    m_session.setGroupDelay(milliseconds);
    if (restarts)
        m_picturesNotCommitted.clear();
}

void SearchStore::commitGroup()
{
    m_session.commit();
}

void SearchStore::afterCommitOnAnyThread(std::function<void()> step)
{
    m_session.afterCommitOnAnyThread(std::move(step));
}

void SearchStore::afterCommit(std::function<void()> action)
{
    // afterCommit and announceAfterCommit differ only in the flag passed to the session.
    m_session.afterCommit(std::move(action), false);
}

void SearchStore::announceAfterCommit(std::function<void()> action)
{
    m_session.afterCommit(std::move(action), true);
}

// m_held is declared before m_savepoint, so the hold is taken before the savepoint opens and
// released only after the savepoint is destroyed.
SearchStore::Batch::Batch(SearchStore &store)
    : m_held(store.m_session)
    , m_savepoint(store.m_session.connection())
{ }

void SearchStore::Batch::commit()
{
    m_savepoint.commit();
}

void SearchStore::emptyTable(StoreTable table)
{
    const StoreSession::Hold held = m_session.hold();
    // Each case runs under the hold taken above.
    switch (table) {
    case StoreTable::ParameterRecord:
        m_parameterRecord.empty();
        break;
    case StoreTable::WaitingPages:
        m_waitingPages.empty();
        // The window is told, so firstWaitingPage cannot hand out a row that was just deleted.
        m_pageWindow.emptied();
        break;
    case StoreTable::WaitingPictures:
        m_waitingPictures.empty();
        m_pictureWindow.emptied();
        break;
    case StoreTable::FetchedPages:
        // The address filters are not cleared; a stale "may hold" only costs the ledger query that
        // pageFetched makes after it.
        m_ledger.emptyFetchedPages();
        break;
    case StoreTable::PicturePairs:
    // Both tables go through the same call, which also empties the duplicates.
    case StoreTable::Pictures:
        m_pictures.empty();
        break;
    }
}

qint64 SearchStore::recordCount(StoreTable table)
{
    // Answered from the session's counts, which queued writes move through the deltas they pass to
    // write.
    return m_session.count(table);
}

std::optional<WaitingPage> SearchStore::pageOf(const std::optional<WaitingRow> &row)
{
    if (!row)
        return std::nullopt;
    WaitingPage page{row->id, row->url, row->linkRecord, row->level};
    page.tries = row->tries;
    return page;
}

std::optional<WaitingPicture> SearchStore::pictureOf(const std::optional<WaitingRow> &row)
{
    if (!row)
        return std::nullopt;
    WaitingPicture picture{row->id, row->url, row->linkRecord};
    picture.tries = row->tries;
    picture.level = row->level;
    return picture;
}

qint64 SearchStore::appendWaiting(WaitingQueue &queue, WaitingWindow &window, StoreTable table,
                                  const QByteArray &url, const QByteArray &str, int level)
{
    // When nextId gives 0, the queue appends at once and its own key is used; otherwise the key is
    // chosen now and the append is queued under it, adding 1 to the table's count.
    qint64 id = m_session.nextId(table);
    if (id == 0)
        id = queue.append(url, str, level);
    else
        m_session.write([&queue, url, str, level, id] { queue.append(url, str, level, id); }, {{table, 1}});
    // The filter learns the address at once, so isWaitingOrListed reaches the ledger query even
    // before the queued write lands.
    m_waitingOrListedAddresses.add(url);
    // The row enters the window with the chosen id and 0 tries, so it can be handed out before its
    // write commits.
    window.appended(WaitingRow{id, url, str, level, 0});
    return id;
}

qint64 SearchStore::appendWaitingPage(const QByteArray &url, const QByteArray &str, int level)
{
    return appendWaiting(m_waitingPages, m_pageWindow, StoreTable::WaitingPages, url, str, level);
}

std::optional<WaitingPage> SearchStore::firstWaitingPage()
{
    return pageOf(m_pageWindow.first());
}

std::optional<WaitingPage> SearchStore::firstWaitingPageFrom(int tries, const QByteArray &url)
{
    return pageOf(m_pageWindow.firstFrom(tries, url));
}

void SearchStore::takeWaitingPage(qint64 id)
{
    // No count change is passed: a taken record still counts as waiting until it is deleted.
    m_session.write([this, id] { m_waitingPages.take(id); });
    m_pageWindow.taken(id);
}

void SearchStore::returnWaitingPage(qint64 id)
{
    // Unlike take and delete, giving back is not queued: it runs on the connection now, under the
    // hold.
    const StoreSession::Hold held = m_session.hold();
    m_waitingPages.giveBack(id);
    m_pageWindow.returned(id);
}

void SearchStore::deleteWaitingPage(qint64 id)
{
    m_session.write([this, id] { m_waitingPages.remove(id); }, {{StoreTable::WaitingPages, -1}});
    m_pageWindow.removed(id);
}

void SearchStore::retryWaitingPage(qint64 id)
{
    const StoreSession::Hold held = m_session.hold();
    m_waitingPages.retry(id);
    m_pageWindow.retried(id);
}

qint64 SearchStore::appendWaitingPicture(const QByteArray &url, const QByteArray &str, int level)
{
    return appendWaiting(m_waitingPictures, m_pictureWindow, StoreTable::WaitingPictures, url, str, level);
}

std::optional<WaitingPicture> SearchStore::firstWaitingPicture()
{
    return pictureOf(m_pictureWindow.first());
}

std::optional<WaitingPicture> SearchStore::firstWaitingPictureFrom(int tries, const QByteArray &url)
{
    return pictureOf(m_pictureWindow.firstFrom(tries, url));
}

void SearchStore::takeWaitingPicture(qint64 id)
{
    m_session.write([this, id] { m_waitingPictures.take(id); });
    m_pictureWindow.taken(id);
}

void SearchStore::returnWaitingPicture(qint64 id)
{
    const StoreSession::Hold held = m_session.hold();
    m_waitingPictures.giveBack(id);
    m_pictureWindow.returned(id);
}

void SearchStore::deleteWaitingPicture(qint64 id)
{
    // An id recorded by appendPicture or appendDuplicate has already left with that write and its
    // -1; erasing it and returning keeps it from counting twice. For example, after
    // appendPicture(..., 42), deleteWaitingPicture(42) only removes 42 from the set.
    if (m_recordsGoneWithPictures.erase(id) > 0)
        return;
    m_session.write([this, id] { m_waitingPictures.remove(id); }, {{StoreTable::WaitingPictures, -1}});
    m_pictureWindow.removed(id);
}

void SearchStore::retryWaitingPicture(qint64 id)
{
    const StoreSession::Hold held = m_session.hold();
    m_waitingPictures.retry(id);
    m_pictureWindow.retried(id);
}

void SearchStore::returnAllTaken()
{
    const StoreSession::Hold held = m_session.hold();
    // Both tables are returned inside one savepoint that is committed as a whole.
    SqliteSavepoint transaction(m_session.connection());
    m_waitingPages.returnAll();
    m_waitingPictures.returnAll();
    transaction.commit();
    // The taken records are not all known here (a crash left them): the
    // windows are read again.
    m_pageWindow.forget();
    m_pictureWindow.forget();
}

void SearchStore::appendFetchedPage(const QByteArray &url)
{
    // Counted +1 in FetchedPages; the filter learns the address right after the write is queued.
    m_session.write([this, url] { m_ledger.appendFetchedPage(url); }, {{StoreTable::FetchedPages, 1}});
    m_fetchedAddresses.add(url);
}

void SearchStore::forgetFetchedPage(const QByteArray &url)
{
    const StoreSession::Hold held = m_session.hold();
    m_ledger.forgetFetchedPage(url);
}

bool SearchStore::pageFetched(const QByteArray &address)
{
    // When the filter rules the address out, no query runs; only a "may hold" is checked in the
    // ledger.
    return m_fetchedAddresses.mayHold(address) && m_ledger.pageFetched(address);
}

bool SearchStore::isWaitingOrListed(const QByteArray &address)
{
    return m_waitingOrListedAddresses.mayHold(address) && m_ledger.isWaitingOrListed(address);
}

bool SearchStore::pictureSaved(const QByteArray &address)
{
    // The hold is taken only after the filter lets the address through.
    if (!m_savedFromAddresses.mayHold(address))
        return false;
    const StoreSession::Hold held = m_session.hold();
    return m_pictures.savedFrom(address);
}

bool SearchStore::pictureNamed(const QString &diskDirectory, const QString &pictureName)
{
    const StoreSession::Hold held = m_session.hold();
    return m_pictures.named(diskDirectory, pictureName);
}

void SearchStore::appendFailure(const QByteArray &url, const QString &reason, AddressEnd kind)
{
    m_session.write([this, url, reason, kind] { m_ledger.appendFailure(url, reason, kind); });
    // A failed address also counts as listed, so the crawl does not find it anew.
    m_waitingOrListedAddresses.add(url);
}

QList<FailedAddress> SearchStore::failures()
{
    const StoreSession::Hold held = m_session.hold();
    return m_ledger.failures();
}

bool SearchStore::forgetFailure(const QByteArray &url, bool everyKind)
{
    const StoreSession::Hold held = m_session.hold();
    return m_ledger.forgetFailure(url, everyKind);
}

void SearchStore::recordPageRead()
{
    m_session.write([this] { m_ledger.recordPageRead(); });
}

LedgerFigures SearchStore::ledger()
{
    const StoreSession::Hold held = m_session.hold();
    // With no store open, empty figures are returned and nothing is read.
    if (!isOpen())
        return {};
    LedgerFigures figures = m_ledger.figures();
    // These three figures come from the other parts, not from the ledger.
    figures.duplicates = duplicateCount();
    figures.pagesWaiting = waitingPageCount();
    figures.picturesWaiting = waitingPictureCount();
    return figures;
}

void SearchStore::saveParameterRecord(const QByteArray &text)
{
    const StoreSession::Hold held = m_session.hold();
    m_parameterRecord.save(text);
}

std::optional<QByteArray> SearchStore::loadParameterRecord()
{
    const StoreSession::Hold held = m_session.hold();
    return m_parameterRecord.load();
}

qint64 SearchStore::appendPicture(const PictureRecord &record, const QByteArray &urlRef, qint64 fetchedWaitingPicture)
{
    if (fetchedWaitingPicture > 0) {
        // The waiting record leaves the window now, and its id is kept so that the request's later
        // deleteWaitingPicture does nothing.
        m_pictureWindow.removed(fetchedWaitingPicture);
        m_recordsGoneWithPictures.insert(fetchedWaitingPicture);
    }
    m_savedFromAddresses.add(record.webDirectory + record.originalName);
    const qint64 id = m_session.nextId(StoreTable::Pictures);
    if (id == 0)
        return m_pictures.append(record, urlRef, fetchedWaitingPicture);
    // The record, its pair row and the waiting record it leaves.
    m_session.write([this, record, urlRef, fetchedWaitingPicture,
                     id] { m_pictures.append(record, urlRef, fetchedWaitingPicture, id); },
                    {{StoreTable::Pictures, 1},
                     {StoreTable::PicturePairs, 1},
                     {StoreTable::WaitingPictures, fetchedWaitingPicture > 0 ? -1 : 0}});
    // Only a write numbered beyond the last committed one waits: with last write 17 and committed
    // 15, 17 is pushed.
    if (m_session.lastWriteNumber() > m_session.committedWriteNumber())
        m_picturesNotCommitted.push_back(m_session.lastWriteNumber());
    return id;
}

qint64 SearchStore::announcedPictureCount()
{
    // A picture counts at once (the crawl's figures), but its file has its
    // name only once its group is committed: a gallery that read it sooner
    // asked for a thumbnail of a file not there yet, and kept the blank.
    const std::uint64_t committed = m_session.committedWriteNumber();
    // Numbers are pushed in rising order, so popping from the front drops every committed one:
    // {16, 17, 19} with 17 committed leaves {19}, and 10 pictures announce 9.
    while (!m_picturesNotCommitted.empty() && m_picturesNotCommitted.front() <= committed)
        m_picturesNotCommitted.pop_front();
    // The floor at 0 holds when the table was emptied while numbers were still waiting.
    return std::max<qint64>(0, pictureCount() - qint64(m_picturesNotCommitted.size()));
}

void SearchStore::deletePicture(qint64 id)
{
    const StoreSession::Hold held = m_session.hold();
    m_pictures.remove(id);
}

bool SearchStore::hasCheckedPicture()
{
    const StoreSession::Hold held = m_session.hold();
    return m_pictures.anyChecked();
}

bool SearchStore::pictureChecked(qint64 id)
{
    const StoreSession::Hold held = m_session.hold();
    return m_pictures.isChecked(id);
}

void SearchStore::setPictureChecked(qint64 id, bool checked)
{
    const StoreSession::Hold held = m_session.hold();
    m_pictures.setChecked(id, checked);
}

void SearchStore::setAllPicturesChecked(bool checked)
{
    const StoreSession::Hold held = m_session.hold();
    m_pictures.setAllChecked(checked);
}

void SearchStore::setPicturesCheckedInDirectory(const QByteArray &webDirectory, bool checked)
{
    const StoreSession::Hold held = m_session.hold();
    m_pictures.setCheckedInDirectory(webDirectory, checked);
}

qint64 SearchStore::ownBigPictureCount()
{
    const StoreSession::Hold held = m_session.hold();
    return m_pictures.ownBigPictureCount();
}

std::optional<QByteArray> SearchStore::pairAt(qint64 n)
{
    const StoreSession::Hold held = m_session.hold();
    return m_pictures.pairAt(n);
}

QList<PictureWithPair> SearchStore::picturesWithPairs()
{
    const StoreSession::Hold held = m_session.hold();
    return m_pictures.withPairs();
}

std::optional<PictureRecord> SearchStore::pictureWithBytes(const QByteArray &digest, qint64 size)
{
    const StoreSession::Hold held = m_session.hold();
    return m_pictures.withBytes(digest, size);
}

void SearchStore::appendDuplicate(const QByteArray &url, const PictureRecord &saved, const QByteArray &urlRef,
                                  qint64 fetchedWaitingPicture)
{
    // Only the waiting table's count changes: -1 when a waiting record leaves with the duplicate,
    // 0 otherwise.
    m_session.write([this, url, saved, urlRef,
                     fetchedWaitingPicture] { m_pictures.appendDuplicate(url, saved, urlRef, fetchedWaitingPicture); },
                    {{StoreTable::WaitingPictures, fetchedWaitingPicture > 0 ? -1 : 0}});
    // Unlike appendPicture, the filter gets the duplicate's own url.
    m_savedFromAddresses.add(url);
    if (fetchedWaitingPicture > 0) {
        m_pictureWindow.removed(fetchedWaitingPicture);
        m_recordsGoneWithPictures.insert(fetchedWaitingPicture);
    }
}

qint64 SearchStore::duplicateCount()
{
    const StoreSession::Hold held = m_session.hold();
    return m_pictures.duplicateCount();
}

QList<QByteArray> SearchStore::duplicatePairsOf(qint64 pictureId)
{
    const StoreSession::Hold held = m_session.hold();
    return m_pictures.duplicatePairsOf(pictureId);
}

QList<DuplicatePicture> SearchStore::duplicates()
{
    const StoreSession::Hold held = m_session.hold();
    return m_pictures.duplicates();
}

void SearchStore::setPictureOrder(const QString &indexName)
{
    const StoreSession::Hold held = m_session.hold();
    // Changing the order touches the gallery statement, which the writer must not be using, hence
    // the hold.
    m_gallery.setOrder(indexName);
}

std::optional<PictureRecord> SearchStore::pictureAt(qint64 k)
{
    const StoreSession::Hold held = m_session.hold();
    // A page of one; a position past the end gives an empty page and so nullopt.
    const QList<PictureRecord> page = m_gallery.page(k, 1);
    if (page.isEmpty())
        return std::nullopt;
    return page.first();
}

QList<PictureRecord> SearchStore::picturePage(qint64 first, int count)
{
    const StoreSession::Hold held = m_session.hold();
    return m_gallery.page(first, count);
}

QList<PictureRecord> SearchStore::picturesAfter(qint64 id, int count)
{
    const StoreSession::Hold held = m_session.hold();
    // Walks the key after id instead of counting positions.
    return m_gallery.after(id, count);
}
