/*
 * Writes and reads the saved-picture table, its pair rows and its duplicates through the session's
 * cached statements. A write that touches several tables runs inside one savepoint, so a picture,
 * its pair row, its tally and the removal of its waiting picture are committed together. The
 * session's row counts follow through added, removed and setCount. The crawl's lookups (savedFrom,
 * named, withBytes) log a failure and answer false or nothing, and they also do so when no store
 * is open. The other methods let SqliteError through.
 */
#include "store/savedpictures.h"
#include "store/storelog.h"

#include "html/urladdress.h"
#include "store/sqliteerror.h"
#include "store/storesession.h"
#include "store/waitingqueue.h"

SavedPictures::SavedPictures(StoreSession &session, WaitingQueue &waitingPictures)
    : m_session(session)
    , m_waitingPictures(waitingPictures)
{ }

qint64 SavedPictures::append(const PictureRecord &r, const QByteArray &urlRef, qint64 fetchedWaitingPicture, qint64 id)
{
    // Everything up to commit() belongs to this savepoint, so the waiting picture leaves its queue
    // in the same commit that keeps the record.
    SqliteSavepoint transaction(m_session.connection());
    if (fetchedWaitingPicture > 0)
        m_waitingPictures.remove(fetchedWaitingPicture);
    // An id above 0 makes the record take that key through parameter 11; otherwise the key comes
    // from the table and is read back after the insert.
    SqliteStatement &insert = m_session.statement(id > 0 ? AppendPictureAsSql : AppendPictureSql);
    if (id > 0)
        insert.bind(11, id);
    insert.bind(1, r.originalName)
        .bind(2, r.webDirectory)
        .bind(3, r.pictureName)
        .bind(4, r.diskDirectory)
        .bind(5, r.size)
        .bind(6, r.width)
        .bind(7, r.height)
        .bind(8, int(r.type))
        .bind(9, r.ticked)
        .bindBlob(10, r.digest)
        .run();
    m_session.added(StoreTable::Pictures);
    id = m_session.lastInsertRowId();
    // The pair row shares its picture's key, so deleting a picture can take
    // its pair with it and position n stays the same in both tables.
    m_session.statement(AppendPairSql).bind(1, id).bind(2, urlRef).run();
    m_session.added(StoreTable::PicturePairs);
    // The saved-pictures tally rises by one inside the same savepoint, so the ledger's figures
    // agree with the records that were kept.
    m_session.statement(AddTallySql).bind(1, int(TallyPicturesSaved)).bind(2, 1).run();
    transaction.commit();
    return id;
}

void SavedPictures::remove(qint64 id)
{
    SqliteSavepoint transaction(m_session.connection());
    m_session.statement(DeletePictureSql).bind(1, id).run();
    m_session.removed(StoreTable::Pictures);
    m_session.statement(DeletePairSql).bind(1, id).run();
    m_session.removed(StoreTable::PicturePairs);
    transaction.commit();
}

void SavedPictures::empty()
{
    SqliteSavepoint transaction(m_session.connection());
    m_session.statement(EmptyPictures).run();
    m_session.statement(EmptyPicturePairs).run();
    m_session.statement(EmptyDuplicatesSql).run();
    transaction.commit();
    // Counts are reset only after the commit succeeded, so an empty that throws leaves them as
    // they were.
    m_session.setCount(StoreTable::PicturePairs, 0);
    m_session.setCount(StoreTable::Pictures, 0);
}

bool SavedPictures::savedFrom(const QByteArray &address)
{
    if (!m_session.isOpen())
        return false;
    try {
        SqliteStatement &s = m_session.statement(SavedFromAddressSql);
        StatementReset reset(s);
        // Both the name originalNameOf derives from the address and the address itself are bound;
        // any row found means the picture was saved.
        return s.bind(1, originalNameOf(address)).bind(2, address).step();
    } catch (const SqliteError &error) {
        qCWarning(lcStore) << "could not look for a picture saved from" << address << error.what();
        return false;
    }
}

bool SavedPictures::named(const QString &diskDirectory, const QString &pictureName)
{
    if (!m_session.isOpen())
        return false;
    try {
        SqliteStatement &s = m_session.statement(PictureNamedSql);
        StatementReset reset(s);
        return s.bind(1, pictureName).bind(2, diskDirectory).step();
    } catch (const SqliteError &error) {
        qCWarning(lcStore) << "could not look for a picture named" << pictureName << error.what();
        return false;
    }
}

std::optional<PictureRecord> SavedPictures::withBytes(const QByteArray &digest, qint64 size)
{
    // An empty digest matches nothing, and no query is made for it.
    if (!m_session.isOpen() || digest.isEmpty())
        return std::nullopt;
    try {
        SqliteStatement &s = m_session.statement(PictureWithBytesSql);
        StatementReset reset(s);
        if (!s.bindBlob(1, digest).bind(2, size).step())
            return std::nullopt;
        return readPictureRow(s);
    } catch (const SqliteError &error) {
        qCWarning(lcStore) << "could not look for a picture with the same bytes:" << error.what();
        return std::nullopt;
    }
}

bool SavedPictures::anyChecked()
{
    SqliteStatement &s = m_session.statement(AnyCheckedSql);
    StatementReset reset(s);
    return s.step();
}

bool SavedPictures::isChecked(qint64 id)
{
    SqliteStatement &s = m_session.statement(PictureCheckedSql);
    StatementReset reset(s);
    return s.bind(1, id).step();
}

void SavedPictures::setChecked(qint64 id, bool checked)
{
    m_session.statement(CheckOneSql).bind(1, id).bind(2, checked ? 1 : 0).run();
}

void SavedPictures::setAllChecked(bool checked)
{
    m_session.statement(CheckAllSql).bind(1, checked ? 1 : 0).run();
}

void SavedPictures::setCheckedInDirectory(const QByteArray &webDirectory, bool checked)
{
    m_session.statement(CheckDirectorySql).bind(1, webDirectory).bind(2, checked ? 1 : 0).run();
}

qint64 SavedPictures::ownBigPictureCount()
{
    SqliteStatement &s = m_session.statement(OwnBigPicturesSql);
    StatementReset reset(s);
    // A count query that yields no row reads as 0.
    return s.step() ? s.columnInt64(0) : 0;
}

std::optional<QByteArray> SavedPictures::pairAt(qint64 n)
{
    // A negative position answers nothing without a query.
    if (n < 0)
        return std::nullopt;
    SqliteStatement &s = m_session.statement(PairAtSql);
    StatementReset reset(s);
    if (!s.bind(1, n).step())
        return std::nullopt;
    return s.columnBytes(0);
}

QList<PictureWithPair> SavedPictures::withPairs()
{
    QList<PictureWithPair> all;
    SqliteStatement &s = m_session.statement(PicturesWithPairsSql);
    StatementReset reset(s);
    while (s.step())
        all.append(PictureWithPair{readPictureRow(s), s.columnBytes(10)});
    return all;
}

void SavedPictures::appendDuplicate(const QByteArray &url, const PictureRecord &saved, const QByteArray &urlRef,
                                    qint64 fetchedWaitingPicture)
{
    // As in append, removing the waiting picture and adding the duplicate row share one savepoint;
    // no session count is touched, since duplicateCount queries the table itself.
    SqliteSavepoint transaction(m_session.connection());
    if (fetchedWaitingPicture > 0)
        m_waitingPictures.remove(fetchedWaitingPicture);
    m_session.statement(AppendDuplicateSql)
        .bind(1, url)
        .bind(2, saved.id)
        .bind(3, saved.pictureName)
        .bind(4, urlRef)
        .run();
    transaction.commit();
}

qint64 SavedPictures::duplicateCount()
{
    // Unlike the other reads here, this one answers 0 when no store is open instead of querying.
    if (!m_session.isOpen())
        return 0;
    SqliteStatement &s = m_session.statement(DuplicateCountSql);
    StatementReset reset(s);
    return s.step() ? s.columnInt64(0) : 0;
}

QList<QByteArray> SavedPictures::duplicatePairsOf(qint64 pictureId)
{
    QList<QByteArray> pairs;
    SqliteStatement &s = m_session.statement(DuplicatePairsSql);
    StatementReset reset(s);
    s.bind(1, pictureId);
    while (s.step())
        pairs.append(s.columnBytes(0));
    return pairs;
}

QList<DuplicatePicture> SavedPictures::duplicates()
{
    QList<DuplicatePicture> duplicates;
    SqliteStatement &s = m_session.statement(DuplicatesSql);
    StatementReset reset(s);
    while (s.step())
        duplicates.append({s.columnBytes(0), s.columnInt64(1), s.columnText(2), s.columnBytes(3)});
    return duplicates;
}
