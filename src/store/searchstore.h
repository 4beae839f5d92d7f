#pragma once

#include "store/addressledger.h"
#include "store/crawlstore.h"
#include "store/gallerypaging.h"
#include "store/knownaddresses.h"
#include "store/savedpictures.h"
#include "store/sqliteconnection.h"
#include "store/storedparameterrecord.h"
#include "store/storerecords.h"
#include "store/storesession.h"
#include "store/waitingqueue.h"
#include "store/waitingwindow.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <deque>
#include <optional>
#include <unordered_set>

// The store file of one search: its waiting and fetched addresses, its
// pictures with their pair rows and its parameter record. One SQLite file in
// WAL mode. By default every operation is its own transaction; a running
// search groups them (setGroupCommitDelay): the writes of every request are
// queued for a thread of the store's own, which commits those of a few
// milliseconds together, so a killed process loses at most that last group
// and the queue, never the file's consistency, and what has to wait for a
// commit (a picture file taking its name) is handed to afterCommit. Every
// other call sees the writes queued before it. The record counts and the
// head of each waiting table (WaitingWindow) are kept in memory, so that the
// crawl's questions after every request read nothing.
//
// Each job is a part of its own (StoreWriter, WaitingQueue, SavedPictures,
// AddressLedger, StoredParameterRecord, GalleryPaging, sharing the open
// file through StoreSession; the schema in storeschema): this class opens
// and closes the file and hands every call to the part whose job it is.
//
// Errors of opening, creating and writing throw SqliteError. The duplicate
// lookups (PageFetched, PictureSaved, IsWaitingOrListed) answer false on any failure
// and when no store is open.
class SearchStore : public QObject, public CrawlStore
{
    Q_OBJECT

public:
    explicit SearchStore(QObject *parent = nullptr);
    ~SearchStore() override;

    // "<mysearch folder><search name>.dat"; the folder ends with "/".
    static QString storePath(const QString &mysearchFolder, const QString &searchName);

    // Deletes a store file with the files SQLite keeps beside it (a write-ahead
    // log left by a crash would otherwise be replayed into a later store of
    // the same name). Failures are ignored. The store must not be open.
    static void deleteSearchStoreFile(const QString &path);

    // Closes the open store, replaces any file at path with a new empty store
    // and leaves it open.
    void createSearchStore(const QString &path) override;
    // Closes the open store and opens the one at path. A file that is not a
    // search store, or is damaged, throws and is left untouched.
    void openSearchStore(const QString &path) override;
    // Closes the open store and opens the one at path to be read only (its
    // pictures looked at while another store is written); any write throws.
    void openSearchStoreToRead(const QString &path);
    // Commits the open group first.
    void closeSearchStore() override;
    // As closeSearchStore; the copy of the log into the file and its two
    // syncs are finished on a thread (storecloser.h).
    void closeSearchStoreInBackground() override;
    void discardSearchStore() override;
    bool isOpen() const override { return m_session.isOpen(); }
    QString path() const override { return m_session.path(); }

    // Pair rows live and die with their pictures: emptying either of
    // T_Listview1 and T_Listbox2 empties both, and the duplicates recorded
    // with those pictures. Emptying a waiting table takes its addresses out
    // of the ledger's found tally.
    void emptyTable(StoreTable table) override;
    qint64 recordCount(StoreTable table) override;

    // Waiting tables. Their first record is the one with the smallest Url
    // (bytewise) that is not taken, not the oldest; equal addresses keep
    // their order of arrival.
    qint64 appendWaitingPage(const QByteArray &url, const QByteArray &str, int level) override;
    std::optional<WaitingPage> firstWaitingPage() override;
    void takeWaitingPage(qint64 id) override;
    void returnWaitingPage(qint64 id) override;
    void deleteWaitingPage(qint64 id) override;
    void retryWaitingPage(qint64 id) override;
    std::optional<WaitingPage> firstWaitingPageFrom(int tries, const QByteArray &url) override;
    qint64 waitingPageCount() override { return m_waitingPages.count(); }

    qint64 appendWaitingPicture(const QByteArray &url, const QByteArray &str, int level = 0) override;
    std::optional<WaitingPicture> firstWaitingPicture() override;
    void takeWaitingPicture(qint64 id) override;
    void returnWaitingPicture(qint64 id) override;
    void deleteWaitingPicture(qint64 id) override;
    void retryWaitingPicture(qint64 id) override;
    void returnAllTaken() override;
    std::optional<WaitingPicture> firstWaitingPictureFrom(int tries, const QByteArray &url) override;
    qint64 waitingPictureCount() override { return m_waitingPictures.count(); }

    // Pages fetched.
    void appendFetchedPage(const QByteArray &url) override;
    // The page is to be fetched again (its fetch failed).
    void forgetFetchedPage(const QByteArray &url);
    bool pageFetched(const QByteArray &address) override;

    // True when a picture was saved from exactly this address (any record,
    // not only the first of its name), or was recorded there as a duplicate.
    // Addresses compare as given: the crawl hands in their canonical form.
    bool pictureSaved(const QByteArray &address) override;
    bool isWaitingOrListed(const QByteArray &address) override;
    bool pictureNamed(const QString &diskDirectory, const QString &pictureName) override;

    void appendFailure(const QByteArray &url, const QString &reason, AddressEnd kind = AddressEnd::Failed) override;
    // Every failure, refusal and skip in the order it happened.
    QList<FailedAddress> failures();
    // Takes an address's rows off the list to be tried again: it is found
    // anew when it waits again. False when it had none.
    bool forgetFailure(const QByteArray &url, bool everyKind = false) override;
    void recordPageRead() override;
    LedgerFigures ledger() override;

    // The single record of T_Listboxs. Saving replaces it in one step.
    void saveParameterRecord(const QByteArray &text) override;
    std::optional<QByteArray> loadParameterRecord() override;

    // Picture table. Appends the record and its pair row together; returns
    // the record's id.
    qint64 appendPicture(const PictureRecord &record, const QByteArray &urlRef,
                         qint64 fetchedWaitingPicture = 0) override;
    qint64 pictureCount() override { return m_session.count(StoreTable::Pictures); }
    // The pictures whose group is committed and announced, their files named:
    // what the gallery may show. Saving order puts them before the others.
    qint64 announcedPictureCount();

    // The current order of the picture table, by the name of one of its
    // indexes ("Listview1_SizeIndex"); any other name, the empty one
    // included, puts the table in saving order. Reset by opening a store.
    void setPictureOrder(const QString &indexName);
    QString pictureOrder() const { return m_gallery.order(); }

    // Position k counts from 0 in the current order.
    std::optional<PictureRecord> pictureAt(qint64 k);
    QList<PictureRecord> picturePage(qint64 first, int count);
    // Up to count pictures saved after the one with this id, in saving
    // order; a walk of the key, however many pictures come before.
    QList<PictureRecord> picturesAfter(qint64 id, int count);

    // True when a picture is ticked; throws when no store is open.
    bool hasCheckedPicture() override;
    void setPictureChecked(qint64 id, bool checked) override;
    void setAllPicturesChecked(bool checked);
    // Pictures saved outside a link, which no tick applies to.
    qint64 ownBigPictureCount();
    bool pictureChecked(qint64 id);
    void setPicturesCheckedInDirectory(const QByteArray &webDirectory, bool checked);
    // Deletes the record and its pair row. Its bytes no longer count as
    // saved; the duplicates recorded with it stay, with its file name.
    void deletePicture(qint64 id) override;

    std::optional<PictureRecord> pictureWithBytes(const QByteArray &digest, qint64 size) override;
    void appendDuplicate(const QByteArray &url, const PictureRecord &saved, const QByteArray &urlRef,
                         qint64 fetchedWaitingPicture = 0) override;
    qint64 duplicateCount() override;
    QList<QByteArray> duplicatePairsOf(qint64 pictureId) override;
    // Every duplicate in the order it was recorded.
    QList<DuplicatePicture> duplicates();

    // The pair row at position n (from 0) of the pair table.
    std::optional<QByteArray> pairAt(qint64 n);
    // Every picture with its pair, in saving order.
    QList<PictureWithPair> picturesWithPairs() override;

    // With a delay above 0, the first write after a commit begins a group
    // and the store's writer thread commits it that many milliseconds
    // later, unless commitGroup or closing does first. 0 (the default):
    // every operation commits at once.
    void setGroupCommitDelay(int milliseconds);
    void markRunStart() override { m_session.markRunStart(); }
    // Commits the open group now; a failure rolls it back, drops its
    // after-commit actions and throws. (A group the writer thread or
    // closing commits reports its failure through groupCommitFailed.)
    void commitGroup() override;
    void afterCommit(std::function<void()> action) override;
    void announceAfterCommit(std::function<void()> action) override;
    void afterCommitOnAnyThread(std::function<void()> step) override;

    // Several operations as one transaction (a found list, a benchmark),
    // holding the connection: the writer thread waits for it. The store
    // must stay open while a batch lives.
    class Batch
    {
    public:
        explicit Batch(SearchStore &store);
        void commit();

    private:
        StoreSession::Hold m_held;
        SqliteSavepoint m_savepoint;
    };

    // Reads of the file the waiting windows made (benchmark, tests).
    int waitingWindowLoads() const { return m_pageWindow.loads() + m_pictureWindow.loads(); }

Q_SIGNALS:
    // A store was opened or created: the gallery goes back to its first page.
    void storeOpened();
    // A group could not be committed (full disk, a failing file): its
    // operations are gone and the search must stop.
    void groupCommitFailed(const QString &reason);

private:
    // The records of the two tables as the crawl knows them.
    static std::optional<WaitingPage> pageOf(const std::optional<WaitingRow> &row);
    static std::optional<WaitingPicture> pictureOf(const std::optional<WaitingRow> &row);
    // A record of either waiting table, queued or written at once, and told
    // to that table's window.
    qint64 appendWaiting(WaitingQueue &queue, WaitingWindow &window, StoreTable table, const QByteArray &url,
                         const QByteArray &str, int level);

    // What is kept in memory of the store open, before it closes.
    void forgetOpenStore();

    StoreSession m_session;
    WaitingQueue m_waitingPages{m_session, kWaitingPages};
    WaitingQueue m_waitingPictures{m_session, kWaitingPictures};
    WaitingWindow m_pageWindow{m_session, m_waitingPages};
    WaitingWindow m_pictureWindow{m_session, m_waitingPictures};
    // Waiting pictures whose record a saved picture or a duplicate took
    // with it: the request's end deletes the record again, and counting
    // that as one record fewer showed too few waiting until the writer ran.
    std::unordered_set<qint64> m_recordsGoneWithPictures;
    // The write numbers of pictures queued and not yet heard committed.
    std::deque<std::uint64_t> m_picturesNotCommitted;
    SavedPictures m_pictures{m_session, m_waitingPictures};
    AddressLedger m_ledger{m_session};
    KnownAddresses m_fetchedAddresses{m_session, FetchedAddressesSql};
    KnownAddresses m_waitingOrListedAddresses{m_session, WaitingOrListedAddressesSql};
    KnownAddresses m_savedFromAddresses{m_session, SavedFromAddressesSql};
    StoredParameterRecord m_parameterRecord{m_session};
    GalleryPaging m_gallery{m_session};
};
