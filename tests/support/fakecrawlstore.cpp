/*
 * Keeps search stores as Tables in a map keyed by path, with at most one of them open, and tags
 * each call the crawl makes on its store with an Operation. An operation listed in failing throws
 * an SqliteError, except the look-only queries, which answer as if no store were open. Calls made
 * through use() join a group that a zero-delay single-shot timer commits on the next event-loop
 * pass. If commitGroup is failing, a commit restores the snapshot taken when the group began.
 * Otherwise it runs the actions queued by afterCommit and announceAfterCommit.
 */
#include "support/fakecrawlstore.h"

#include <tuple>

#include "html/linkrecord.h"
#include "html/urladdress.h"
#include "store/sqliteerror.h"

#include <algorithm>

// Lists the operations that change the tables. Reads and the store-level calls such as
// CreateSearchStore, OpenSearchStore, commitGroup and tables are not in it.
const std::set<FakeCrawlStore::Operation> FakeCrawlStore::kWrites = {
    Operation::EmptyTable,           Operation::AppendWaitingPage,    Operation::DeleteWaitingPage,
    Operation::AppendWaitingPicture, Operation::DeleteWaitingPicture, Operation::TakeWaitingPage,
    Operation::TakeWaitingPicture,   Operation::ReturnWaitingPage,    Operation::ReturnWaitingPicture,
    Operation::ReturnAllTaken,       Operation::AppendFetchedPage,    Operation::SaveParameterRecord,
    Operation::AppendPicture,        Operation::AppendFailure,        Operation::ForgetFailure,
    Operation::RecordPageRead,       Operation::RetryWaitingPage,     Operation::RetryWaitingPicture,
    Operation::AppendDuplicate,      Operation::SetPictureChecked,    Operation::DeletePicture,
};

// Gives each Operation its name, which fail() puts at the front of the error text.
const char *FakeCrawlStore::nameOf(Operation operation)
{
    switch (operation) {
    case Operation::AppendDuplicate:
        return "AppendDuplicate";
    case Operation::AppendFailure:
        return "AppendFailure";
    case Operation::AppendFetchedPage:
        return "AppendFetchedPage";
    case Operation::AppendPicture:
        return "AppendPicture";
    case Operation::AppendWaitingPage:
        return "AppendWaitingPage";
    case Operation::AppendWaitingPicture:
        return "AppendWaitingPicture";
    case Operation::CreateSearchStore:
        return "CreateSearchStore";
    case Operation::DeletePicture:
        return "DeletePicture";
    case Operation::DeleteWaitingPage:
        return "DeleteWaitingPage";
    case Operation::DeleteWaitingPicture:
        return "DeleteWaitingPicture";
    case Operation::DuplicateCount:
        return "DuplicateCount";
    case Operation::DuplicatePairsOf:
        return "DuplicatePairsOf";
    case Operation::EmptyTable:
        return "EmptyTable";
    case Operation::FirstWaitingPage:
        return "FirstWaitingPage";
    case Operation::FirstWaitingPicture:
        return "FirstWaitingPicture";
    case Operation::ForgetFailure:
        return "ForgetFailure";
    case Operation::HasCheckedPicture:
        return "HasCheckedPicture";
    case Operation::IsWaitingOrListed:
        return "IsWaitingOrListed";
    case Operation::Ledger:
        return "Ledger";
    case Operation::LoadParameterRecord:
        return "LoadParameterRecord";
    case Operation::OpenSearchStore:
        return "OpenSearchStore";
    case Operation::PageFetched:
        return "PageFetched";
    case Operation::PictureCount:
        return "PictureCount";
    case Operation::PictureNamed:
        return "PictureNamed";
    case Operation::PictureSaved:
        return "PictureSaved";
    case Operation::PictureWithBytes:
        return "PictureWithBytes";
    case Operation::PicturesWithPairs:
        return "PicturesWithPairs";
    case Operation::RecordCount:
        return "RecordCount";
    case Operation::RecordPageRead:
        return "RecordPageRead";
    case Operation::RetryWaitingPage:
        return "RetryWaitingPage";
    case Operation::RetryWaitingPicture:
        return "RetryWaitingPicture";
    case Operation::ReturnAllTaken:
        return "ReturnAllTaken";
    case Operation::ReturnWaitingPage:
        return "ReturnWaitingPage";
    case Operation::ReturnWaitingPicture:
        return "ReturnWaitingPicture";
    case Operation::SaveParameterRecord:
        return "SaveParameterRecord";
    case Operation::SetPictureChecked:
        return "SetPictureChecked";
    case Operation::TakeWaitingPage:
        return "TakeWaitingPage";
    case Operation::TakeWaitingPicture:
        return "TakeWaitingPicture";
    case Operation::WaitingPageCount:
        return "WaitingPageCount";
    case Operation::WaitingPictureCount:
        return "WaitingPictureCount";
    case Operation::commitGroup:
        return "commitGroup";
    case Operation::tables:
        return "tables";
    }
    // Only a value outside every case of the switch reaches this line.
    return "?";
}

namespace {
// The first record not taken, fewest tries first, then in Url order; equal
// addresses in order of arrival.
template <typename Row>
std::optional<Row> firstByUrl(const QList<Row> &rows)
{
    std::optional<Row> first;
    for (const Row &row : rows) {
        // std::tie compares tries first and looks at url only when tries are equal. The strict
        // less-than keeps the earlier row among equals, which gives arrival order. For example,
        // rows (1,"a") and (0,"z") pick (0,"z").
        if (!row.taken && (!first || std::tie(row.tries, row.url) < std::tie(first->tries, first->url)))
            first = row;
    }
    return first;
}

// The same among the records at or after (tries, url).
template <typename Row>
std::optional<Row> firstFrom(const QList<Row> &rows, int tries, const QByteArray &url)
{
    std::optional<Row> first;
    for (const Row &row : rows) {
        // Only rows strictly before (tries, url) are skipped, so the row at exactly that position
        // can be returned again.
        if (row.taken || std::tie(row.tries, row.url) < std::tie(tries, url))
            continue;
        if (!first || std::tie(row.tries, row.url) < std::tie(first->tries, first->url))
            first = row;
    }
    return first;
}

// Sets the flag on every row carrying the id; an unknown id changes nothing.
template <typename Row>
void setTaken(QList<Row> &rows, qint64 id, bool taken)
{
    for (Row &row : rows) {
        if (row.id == id)
            row.taken = taken;
    }
}

// One more try moves the row behind every untaken row with fewer tries in firstByUrl and
// firstFrom.
template <typename Row>
void retry(QList<Row> &rows, qint64 id)
{
    for (Row &row : rows) {
        if (row.id == id)
            ++row.tries;
    }
}

template <typename Row>
void removeId(QList<Row> &rows, qint64 id)
{
    rows.removeIf([id](const Row &row) { return row.id == id; });
}
} // namespace

// Throws only for operations the test has placed in failing, with code 10 and the operation's name
// in the text.
void FakeCrawlStore::fail(Operation operation) const
{
    if (failing.contains(operation))
        throw SqliteError(10, std::string(nameOf(operation)) + ": disk I/O error");
}

// The caller's operation is checked against failing before recordCount runs its own RecordCount
// check.
qint64 FakeCrawlStore::count(Operation operation, StoreTable table)
{
    fail(operation);
    return recordCount(table);
}

FakeCrawlStore::FakeCrawlStore()
{
    // The timer is started with 0 in joinGroup, so a group ends on the next event-loop pass unless
    // commitGroup or a close ends it first.
    m_groupTimer.setSingleShot(true);
    // The timer path goes through commitGroupReportingFailure, so a failing commit is caught and
    // recorded in groupFailures rather than thrown from the timer.
    QObject::connect(&m_groupTimer, &QTimer::timeout, [this] { commitGroupReportingFailure(); });
}

// The failing check comes before the open check, so a failing operation throws its own error even
// when no store is open.
FakeCrawlStore::Tables &FakeCrawlStore::openTables(Operation operation)
{
    fail(operation);
    if (!isOpen())
        throw SqliteError(0, "No search store is open");
    return m_files[m_open];
}

FakeCrawlStore::Tables &FakeCrawlStore::use(Operation operation)
{
    Tables &tables = openTables(operation);
    // Joining only after the checks means a call that throws never opens a group.
    joinGroup();
    return tables;
}

void FakeCrawlStore::joinGroup()
{
    if (m_groupOpen)
        return;
    // Copies the open store's tables at a group's first use. The copy is what a failed commit
    // restores.
    m_beforeGroup = m_files[m_open];
    m_groupOpen = true;
    m_groupTimer.start(0);
}

void FakeCrawlStore::commitGroup()
{
    if (!m_groupOpen)
        return;
    m_groupTimer.stop();
    m_groupOpen = false;
    // A failing commit rolls the tables back, drops the queued followers and throws. The group is
    // already closed by then, so the next use() starts a new one.
    if (failing.contains(Operation::commitGroup)) {
        m_files[m_open] = m_beforeGroup;
        m_followers.drop();
        throw SqliteError(10, "commitGroup: disk I/O error");
    }
    m_followers.runAll();
}

void FakeCrawlStore::commitGroupReportingFailure()
{
    try {
        commitGroup();
    } catch (const SqliteError &error) {
        // The error text is kept so tests can read what a commit made at the timer's pass
        // reported.
        groupFailures.append(QString::fromUtf8(error.what()));
    }
}

void FakeCrawlStore::afterCommit(std::function<void()> action)
{
    // Inside a group the action waits for the commit and is dropped if the commit fails. Outside a
    // group it runs at once.
    if (m_groupOpen)
        m_followers.addAction(std::move(action));
    else
        action();
}

void FakeCrawlStore::announceAfterCommit(std::function<void()> action)
{
    // Same timing as afterCommit, except the action is queued as an announcement in m_followers.
    if (m_groupOpen)
        m_followers.addAnnouncement(std::move(action));
    else
        action();
}

const FakeCrawlStore::Tables *FakeCrawlStore::look(Operation operation) const
{
    // Read-only queries never throw for a failing operation or a closed store. They return
    // nullptr, which callers treat as empty, and they join no group.
    if (failing.contains(operation) || !isOpen())
        return nullptr;
    return &*m_files.constFind(m_open);
}

FakeCrawlStore::Tables &FakeCrawlStore::tables()
{
    return openTables(Operation::tables);
}

const FakeCrawlStore::Tables *FakeCrawlStore::tablesAt(const QString &path) const
{
    const auto it = m_files.constFind(path);
    return it == m_files.cend() ? nullptr : &*it;
}

void FakeCrawlStore::createSearchStore(const QString &path)
{
    // Closing first commits the previous store's group, before this call's own failing check. A
    // path already in the map gets fresh empty tables.
    closeSearchStore();
    fail(Operation::CreateSearchStore);
    m_files.insert(path, Tables{});
    created.append(path);
    m_open = path;
}

void FakeCrawlStore::openSearchStore(const QString &path)
{
    closeSearchStore();
    fail(Operation::OpenSearchStore);
    // Opening needs a path that createSearchStore made earlier, and the path is kept after a
    // close.
    if (!m_files.contains(path))
        throw SqliteError(0, "Cannot open " + path.toStdString());
    m_open = path;
}

void FakeCrawlStore::closeSearchStore()
{
    // Closing commits an open group and records any failure instead of throwing.
    if (isOpen())
        commitGroupReportingFailure();
    m_open.clear();
}

void FakeCrawlStore::discardSearchStore()
{
    // The path is taken before closeSearchStore clears m_open, and its tables are then removed
    // from the map.
    const QString path = m_open;
    closeSearchStore();
    m_files.remove(path);
}

void FakeCrawlStore::emptyTable(StoreTable table)
{
    Tables &t = use(Operation::EmptyTable);
    switch (table) {
    case StoreTable::ParameterRecord:
        t.parameterRecord.reset();
        break;
    case StoreTable::WaitingPages:
        // found counts every waiting row ever appended, so emptying a waiting table subtracts that
        // table's rows. For example, with 3 pages and 2 pictures, found is 5; emptying pages
        // leaves 2.
        t.found -= t.pages.size();
        t.pages.clear();
        break;
    case StoreTable::WaitingPictures:
        t.found -= t.pictures.size();
        t.pictures.clear();
        break;
    case StoreTable::FetchedPages:
        t.fetched.clear();
        break;
    // Both table names clear the saved pictures together with their digests and duplicates.
    case StoreTable::PicturePairs:
    case StoreTable::Pictures:
        t.saved.clear();
        t.digests.clear();
        t.duplicates.clear();
        break;
    }
}

qint64 FakeCrawlStore::recordCount(StoreTable table)
{
    // A failing operation throws here, unlike look(), while a closed store counts 0.
    fail(Operation::RecordCount);
    if (!isOpen())
        return 0;
    const Tables &t = m_files[m_open];
    switch (table) {
    case StoreTable::ParameterRecord:
        return t.parameterRecord ? 1 : 0;
    case StoreTable::WaitingPages:
        return t.pages.size();
    case StoreTable::WaitingPictures:
        return t.pictures.size();
    case StoreTable::FetchedPages:
        return t.fetched.size();
    case StoreTable::PicturePairs:
    case StoreTable::Pictures:
        return t.saved.size();
    }
    return 0;
}

qint64 FakeCrawlStore::appendWaitingPage(const QByteArray &url, const QByteArray &str, int level)
{
    Tables &t = use(Operation::AppendWaitingPage);
    // One counter per store numbers pages, pictures and saved pictures, so ids never repeat across
    // these tables within a store.
    t.pages.append(WaitingPage{t.nextId++, url, str, level});
    ++t.found;
    return t.pages.last().id;
}

std::optional<WaitingPage> FakeCrawlStore::firstWaitingPage()
{
    return firstByUrl(use(Operation::FirstWaitingPage).pages);
}

std::optional<WaitingPage> FakeCrawlStore::firstWaitingPageFrom(int tries, const QByteArray &url)
{
    // This call is tagged FirstWaitingPage like firstWaitingPage, so one failing entry fails both.
    return firstFrom(use(Operation::FirstWaitingPage).pages, tries, url);
}

std::optional<WaitingPicture> FakeCrawlStore::firstWaitingPictureFrom(int tries, const QByteArray &url)
{
    // Tagged FirstWaitingPicture like firstWaitingPicture, so one failing entry fails both.
    return firstFrom(use(Operation::FirstWaitingPicture).pictures, tries, url);
}

void FakeCrawlStore::deleteWaitingPage(qint64 id)
{
    removeId(use(Operation::DeleteWaitingPage).pages, id);
}

void FakeCrawlStore::takeWaitingPage(qint64 id)
{
    setTaken(use(Operation::TakeWaitingPage).pages, id, true);
}

void FakeCrawlStore::returnWaitingPage(qint64 id)
{
    setTaken(use(Operation::ReturnWaitingPage).pages, id, false);
}

void FakeCrawlStore::takeWaitingPicture(qint64 id)
{
    setTaken(use(Operation::TakeWaitingPicture).pictures, id, true);
}

void FakeCrawlStore::returnWaitingPicture(qint64 id)
{
    setTaken(use(Operation::ReturnWaitingPicture).pictures, id, false);
}

void FakeCrawlStore::returnAllTaken()
{
    Tables &t = use(Operation::ReturnAllTaken);
    for (WaitingPage &page : t.pages)
        page.taken = false;
    for (WaitingPicture &picture : t.pictures)
        picture.taken = false;
}

qint64 FakeCrawlStore::appendWaitingPicture(const QByteArray &url, const QByteArray &str, int level)
{
    Tables &t = use(Operation::AppendWaitingPicture);
    t.pictures.append(WaitingPicture{t.nextId++, url, str});
    t.pictures.last().level = level;
    // found counts the picture here; deleting it later does not lower the count.
    ++t.found;
    return t.pictures.last().id;
}

std::optional<WaitingPicture> FakeCrawlStore::firstWaitingPicture()
{
    return firstByUrl(use(Operation::FirstWaitingPicture).pictures);
}

void FakeCrawlStore::deleteWaitingPicture(qint64 id)
{
    removeId(use(Operation::DeleteWaitingPicture).pictures, id);
}

void FakeCrawlStore::appendFailure(const QByteArray &url, const QString &reason, AddressEnd kind)
{
    use(Operation::AppendFailure).failures.append({url, reason, kind});
}

bool FakeCrawlStore::forgetFailure(const QByteArray &url, bool everyKind)
{
    // Without everyKind only rows of kind Failed are dropped. The result tells whether any row was
    // removed.
    return use(Operation::ForgetFailure).failures.removeIf([&](const FailedAddress &f) {
        return f.url == url && (everyKind || f.kind == AddressEnd::Failed);
    }) > 0;
}

void FakeCrawlStore::recordPageRead()
{
    ++use(Operation::RecordPageRead).pagesRead;
}

LedgerFigures FakeCrawlStore::ledger()
{
    LedgerFigures figures;
    const Tables *t = look(Operation::Ledger);
    // A failing or closed store yields the default-built figures.
    if (!t)
        return figures;
    // found, pagesRead and picturesSaved are running counts rather than table sizes. Deleting a
    // waiting row or a saved picture therefore leaves them as they were.
    figures.found = t->found;
    figures.pagesRead = t->pagesRead;
    figures.picturesSaved = t->picturesSaved;
    figures.duplicates = t->duplicates.size();
    for (const FailedAddress &failure : t->failures) {
        switch (failure.kind) {
        case AddressEnd::Failed:
            ++figures.failed;
            break;
        case AddressEnd::RefusedBySize:
            ++figures.refusedBySize;
            break;
        case AddressEnd::Skipped:
            ++figures.skipped;
            break;
        case AddressEnd::ReadUnrendered:
            ++figures.unrendered;
            break;
        case AddressEnd::RenderedContained:
            ++figures.contained;
            break;
        }
    }
    // The waiting figures, by contrast, are the current table sizes, taken and untaken rows alike.
    figures.pagesWaiting = t->pages.size();
    figures.picturesWaiting = t->pictures.size();
    return figures;
}

void FakeCrawlStore::appendFetchedPage(const QByteArray &url)
{
    use(Operation::AppendFetchedPage).fetched.append(url);
}

bool FakeCrawlStore::pageFetched(const QByteArray &address)
{
    const Tables *t = look(Operation::PageFetched);
    return t && t->fetched.contains(address);
}

bool FakeCrawlStore::pictureSaved(const QByteArray &address)
{
    const Tables *t = look(Operation::PictureSaved);
    if (!t)
        return false;
    // An address counts as saved when a saved picture's web directory plus its original name
    // equals it, or when it was recorded as a duplicate.
    const QByteArray name = originalNameOf(address);
    for (const PictureWithPair &row : t->saved) {
        if (row.picture.originalName == name && row.picture.webDirectory + name == address)
            return true;
    }
    return std::any_of(t->duplicates.cbegin(), t->duplicates.cend(),
                       [&](const DuplicatePicture &d) { return d.url == address; });
}

bool FakeCrawlStore::pictureNamed(const QString &diskDirectory, const QString &pictureName)
{
    const Tables *t = look(Operation::PictureNamed);
    return t && std::any_of(t->saved.cbegin(), t->saved.cend(), [&](const PictureWithPair &row) {
               return row.picture.diskDirectory == diskDirectory && row.picture.pictureName == pictureName;
           });
}

bool FakeCrawlStore::isWaitingOrListed(const QByteArray &address)
{
    const Tables *t = look(Operation::IsWaitingOrListed);
    if (!t)
        return false;
    // A failure of any kind counts as listed, so a failed address is not queued again through this
    // check.
    return std::any_of(t->pages.cbegin(), t->pages.cend(), [&](const WaitingPage &p) { return p.url == address; })
        || std::any_of(t->pictures.cbegin(), t->pictures.cend(),
                       [&](const WaitingPicture &p) { return p.url == address; })
        || std::any_of(t->failures.cbegin(), t->failures.cend(),
                       [&](const FailedAddress &f) { return f.url == address; });
}

void FakeCrawlStore::saveParameterRecord(const QByteArray &text)
{
    use(Operation::SaveParameterRecord).parameterRecord = text;
}

std::optional<QByteArray> FakeCrawlStore::loadParameterRecord()
{
    // Returns nullopt until a record is saved, and again after the ParameterRecord table is
    // emptied.
    return use(Operation::LoadParameterRecord).parameterRecord;
}

qint64 FakeCrawlStore::appendPicture(const PictureRecord &record, const QByteArray &urlRef,
                                     qint64 fetchedWaitingPicture)
{
    Tables &t = use(Operation::AppendPicture);
    // The fetched waiting picture leaves its table as the saved row is added, both in the same
    // group.
    removeId(t.pictures, fetchedWaitingPicture);
    PictureWithPair row{record, urlRef};
    row.picture.id = t.nextId++;
    row.picture.digest.clear(); // not read back, as on disk
    // An empty digest is never stored, so pictureWithBytes cannot match this picture.
    if (!record.digest.isEmpty())
        t.digests.insert(row.picture.id, record.digest);
    t.saved.append(row);
    ++t.picturesSaved;
    return row.picture.id;
}

bool FakeCrawlStore::hasCheckedPicture()
{
    const Tables &t = use(Operation::HasCheckedPicture);
    // Only a ticked value of exactly 1 counts as checked.
    return std::any_of(t.saved.cbegin(), t.saved.cend(),
                       [](const PictureWithPair &row) { return row.picture.ticked == 1; });
}

QList<PictureWithPair> FakeCrawlStore::picturesWithPairs()
{
    return use(Operation::PicturesWithPairs).saved;
}

void FakeCrawlStore::setPictureChecked(qint64 id, bool checked)
{
    for (PictureWithPair &row : use(Operation::SetPictureChecked).saved)
        if (row.picture.id == id && (!checked || !isOwnBigPicture(row.pairRow)))
            row.picture.ticked = checked ? 1 : 0;
}

void FakeCrawlStore::deletePicture(qint64 id)
{
    QList<PictureWithPair> &saved = use(Operation::DeletePicture).saved;
    // The picture's digest entry and its duplicate rows are left in place.
    saved.removeIf([id](const PictureWithPair &row) { return row.picture.id == id; });
}

void FakeCrawlStore::retryWaitingPage(qint64 id)
{
    retry(use(Operation::RetryWaitingPage).pages, id);
}

void FakeCrawlStore::retryWaitingPicture(qint64 id)
{
    retry(use(Operation::RetryWaitingPicture).pictures, id);
}

std::optional<PictureRecord> FakeCrawlStore::pictureWithBytes(const QByteArray &digest, qint64 size)
{
    const Tables *t = look(Operation::PictureWithBytes);
    // A match needs both the byte size and the digest kept for that picture's id; an empty digest
    // never matches.
    if (!t || digest.isEmpty())
        return std::nullopt;
    for (const PictureWithPair &row : t->saved) {
        if (row.picture.size == size && t->digests.value(row.picture.id) == digest)
            return row.picture;
    }
    return std::nullopt;
}

void FakeCrawlStore::appendDuplicate(const QByteArray &url, const PictureRecord &saved, const QByteArray &urlRef,
                                     qint64 fetchedWaitingPicture)
{
    Tables &t = use(Operation::AppendDuplicate);
    removeId(t.pictures, fetchedWaitingPicture);
    // The duplicate row keeps the saved picture's id and name, and duplicatePairsOf filters on
    // that id.
    t.duplicates.append({url, saved.id, saved.pictureName, urlRef});
}

qint64 FakeCrawlStore::duplicateCount()
{
    fail(Operation::DuplicateCount);
    // The failing check runs first. After it a closed store counts 0, so tables() is only reached
    // with a store open.
    return isOpen() ? tables().duplicates.size() : 0;
}

QList<QByteArray> FakeCrawlStore::duplicatePairsOf(qint64 pictureId)
{
    QList<QByteArray> pairs;
    // Returns the pair rows of every duplicate recorded against the picture, in the order they
    // were appended.
    for (const DuplicatePicture &d : use(Operation::DuplicatePairsOf).duplicates)
        if (d.pictureId == pictureId)
            pairs.append(d.pairRow);
    return pairs;
}
