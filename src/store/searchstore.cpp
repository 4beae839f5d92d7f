#include "store/searchstore.h"

#include "store/storeschema.h"

SearchStore::SearchStore(QObject *parent)
    : QObject(parent)
{
    connect(&m_session.group(), &GroupCommit::failed, this, &SearchStore::groupCommitFailed);
}

SearchStore::~SearchStore()
{
    CloseSearchStore();
}

QString SearchStore::StorePath(const QString &mysearchFolder, const QString &searchName)
{
    return mysearchFolder + searchName + QStringLiteral(".dat");
}

void SearchStore::DeleteSearchStoreFile(const QString &path)
{
    DeleteStoreFiles(path);
}

void SearchStore::CloseSearchStore()
{
    m_gallery.forget();
    m_session.close();
}

void SearchStore::CreateSearchStore(const QString &path)
{
    CloseSearchStore();
    m_session.open(CreateStoreFile(path));
    Q_EMIT storeOpened();
}

void SearchStore::OpenSearchStore(const QString &path)
{
    CloseSearchStore();
    m_session.open(OpenStoreFile(path));
    Q_EMIT storeOpened();
}

void SearchStore::setGroupCommitDelay(int milliseconds)
{
    m_session.group().setDelay(milliseconds);
}

void SearchStore::commitGroup()
{
    m_session.group().commit();
}

void SearchStore::afterCommit(std::function<void()> action)
{
    m_session.group().afterCommit(std::move(action));
}

void SearchStore::announceAfterCommit(std::function<void()> action)
{
    m_session.group().announceAfterCommit(std::move(action));
}

SearchStore::Batch::Batch(SearchStore &store)
    : m_savepoint(store.m_session.connection())
{
}

void SearchStore::Batch::commit()
{
    m_savepoint.commit();
}

void SearchStore::EmptyTable(StoreTable table)
{
    switch (table) {
    case StoreTable::T_Listboxs: m_parameterRecord.empty(); break;
    case StoreTable::T_Listbox1: m_waitingPages.empty(); break;
    case StoreTable::T_Listbox7: m_waitingPictures.empty(); break;
    case StoreTable::T_Listbox9: m_ledger.emptyFetchedPages(); break;
    case StoreTable::T_Listbox2:
    case StoreTable::T_Listview1: m_pictures.empty(); break;
    }
}

qint64 SearchStore::RecordCount(StoreTable table)
{
    return m_session.count(table);
}

std::optional<WaitingPage> SearchStore::pageOf(const std::optional<WaitingRow> &row)
{
    if (!row)
        return std::nullopt;
    WaitingPage page{row->id, row->Url, row->Str, row->Level};
    page.Tries = row->Tries;
    return page;
}

std::optional<WaitingPicture> SearchStore::pictureOf(const std::optional<WaitingRow> &row)
{
    if (!row)
        return std::nullopt;
    WaitingPicture picture{row->id, row->Url, row->Str};
    picture.Tries = row->Tries;
    return picture;
}

qint64 SearchStore::AppendWaitingPage(const QByteArray &url, const QByteArray &str, int level)
{
    return m_waitingPages.append(url, str, level);
}

std::optional<WaitingPage> SearchStore::FirstWaitingPage()
{
    return pageOf(m_waitingPages.first());
}

std::optional<WaitingPage> SearchStore::FirstWaitingPageFrom(int tries, const QByteArray &url)
{
    return pageOf(m_waitingPages.firstFrom(tries, url));
}

void SearchStore::TakeWaitingPage(qint64 id)
{
    m_waitingPages.take(id);
}

void SearchStore::ReturnWaitingPage(qint64 id)
{
    m_waitingPages.giveBack(id);
}

void SearchStore::DeleteWaitingPage(qint64 id)
{
    m_waitingPages.remove(id);
}

void SearchStore::RetryWaitingPage(qint64 id)
{
    m_waitingPages.retry(id);
}

void SearchStore::AppendWaitingPicture(const QByteArray &url, const QByteArray &str)
{
    m_waitingPictures.append(url, str);
}

std::optional<WaitingPicture> SearchStore::FirstWaitingPicture()
{
    return pictureOf(m_waitingPictures.first());
}

std::optional<WaitingPicture> SearchStore::FirstWaitingPictureFrom(int tries, const QByteArray &url)
{
    return pictureOf(m_waitingPictures.firstFrom(tries, url));
}

void SearchStore::TakeWaitingPicture(qint64 id)
{
    m_waitingPictures.take(id);
}

void SearchStore::ReturnWaitingPicture(qint64 id)
{
    m_waitingPictures.giveBack(id);
}

void SearchStore::DeleteWaitingPicture(qint64 id)
{
    m_waitingPictures.remove(id);
}

void SearchStore::RetryWaitingPicture(qint64 id)
{
    m_waitingPictures.retry(id);
}

void SearchStore::ReturnAllTaken()
{
    SqliteSavepoint transaction(m_session.connection());
    m_waitingPages.returnAll();
    m_waitingPictures.returnAll();
    transaction.commit();
}

void SearchStore::AppendFetchedPage(const QByteArray &url)
{
    m_ledger.appendFetchedPage(url);
}

void SearchStore::ForgetFetchedPage(const QByteArray &url)
{
    m_ledger.forgetFetchedPage(url);
}

bool SearchStore::PageFetched(const QByteArray &address)
{
    return m_ledger.pageFetched(address);
}

bool SearchStore::IsWaitingOrListed(const QByteArray &address)
{
    return m_ledger.isWaitingOrListed(address);
}

bool SearchStore::PictureSaved(const QByteArray &address)
{
    return m_pictures.savedFrom(address);
}

bool SearchStore::PictureNamed(const QString &diskDirectory, const QString &pictureName)
{
    return m_pictures.named(diskDirectory, pictureName);
}

void SearchStore::AppendFailure(const QByteArray &url, const QString &reason, AddressEnd kind)
{
    m_ledger.appendFailure(url, reason, kind);
}

QList<FailedAddress> SearchStore::Failures()
{
    return m_ledger.failures();
}

bool SearchStore::ForgetFailure(const QByteArray &url)
{
    return m_ledger.forgetFailure(url);
}

void SearchStore::RecordPageRead()
{
    m_ledger.recordPageRead();
}

LedgerFigures SearchStore::Ledger()
{
    if (!isOpen())
        return {};
    LedgerFigures figures = m_ledger.figures();
    figures.duplicates = DuplicateCount();
    figures.pagesWaiting = WaitingPageCount();
    figures.picturesWaiting = WaitingPictureCount();
    return figures;
}

void SearchStore::SaveParameterRecord(const QByteArray &text)
{
    m_parameterRecord.save(text);
}

std::optional<QByteArray> SearchStore::LoadParameterRecord()
{
    return m_parameterRecord.load();
}

qint64 SearchStore::AppendPicture(const PictureRecord &record, const QByteArray &urlRef, qint64 fetchedWaitingPicture)
{
    return m_pictures.append(record, urlRef, fetchedWaitingPicture);
}

void SearchStore::DeletePicture(qint64 id)
{
    m_pictures.remove(id);
}

bool SearchStore::HasCheckedPicture()
{
    return m_pictures.anyChecked();
}

bool SearchStore::PictureChecked(qint64 id)
{
    return m_pictures.isChecked(id);
}

void SearchStore::SetPictureChecked(qint64 id, bool checked)
{
    m_pictures.setChecked(id, checked);
}

void SearchStore::SetAllPicturesChecked(bool checked)
{
    m_pictures.setAllChecked(checked);
}

void SearchStore::SetPicturesCheckedInDirectory(const QByteArray &webDirectory, bool checked)
{
    m_pictures.setCheckedInDirectory(webDirectory, checked);
}

qint64 SearchStore::OwnBigPictureCount()
{
    return m_pictures.ownBigPictureCount();
}

std::optional<QByteArray> SearchStore::PairAt(qint64 n)
{
    return m_pictures.pairAt(n);
}

QList<PictureWithPair> SearchStore::PicturesWithPairs()
{
    return m_pictures.withPairs();
}

std::optional<PictureRecord> SearchStore::PictureWithBytes(const QByteArray &digest, qint64 size)
{
    return m_pictures.withBytes(digest, size);
}

void SearchStore::AppendDuplicate(const QByteArray &url, const PictureRecord &saved, const QByteArray &urlRef,
                                  qint64 fetchedWaitingPicture)
{
    m_pictures.appendDuplicate(url, saved, urlRef, fetchedWaitingPicture);
}

qint64 SearchStore::DuplicateCount()
{
    return m_pictures.duplicateCount();
}

QList<QByteArray> SearchStore::DuplicatePairsOf(qint64 pictureId)
{
    return m_pictures.duplicatePairsOf(pictureId);
}

QList<DuplicatePicture> SearchStore::Duplicates()
{
    return m_pictures.duplicates();
}

void SearchStore::SetPictureOrder(const QString &indexName)
{
    m_gallery.setOrder(indexName);
}

std::optional<PictureRecord> SearchStore::PictureAt(qint64 k)
{
    const QList<PictureRecord> page = m_gallery.page(k, 1);
    if (page.isEmpty())
        return std::nullopt;
    return page.first();
}

QList<PictureRecord> SearchStore::PicturePage(qint64 first, int count)
{
    return m_gallery.page(first, count);
}

QList<PictureRecord> SearchStore::PicturesAfter(qint64 id, int count)
{
    return m_gallery.after(id, count);
}
