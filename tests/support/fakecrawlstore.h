#pragma once

#include "store/commitfollowers.h"

#include "store/crawlstore.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <set>
#include <vector>

#include <optional>

// The search store in memory, for tests of the crawl's steps. It keeps the
// contract of SearchStore: waiting tables are taken from the smallest Url
// (bytewise; equal addresses in order of arrival), a pair row lives and dies
// with its picture, counts are 0 and lookups false when no store is open, and
// every other operation throws SqliteError then. Each path is a store of its
// own, so re-creating a search under a new name starts empty as on disk.
class FakeCrawlStore : public CrawlStore
{
public:
    struct Tables
    {
        QList<WaitingPage> pages; // T_Listbox1, in order of arrival
        QList<WaitingPicture> pictures; // T_Listbox7
        QList<QByteArray> fetched; // T_Listbox9
        QList<PictureWithPair> saved; // T_Listview1 with T_Listbox2
        QList<FailedAddress> failures; // T_Failed
        QHash<qint64, QByteArray> digests; // the Digest of each picture record
        QList<DuplicatePicture> duplicates; // T_Duplicates
        std::optional<QByteArray> parameterRecord;
        qint64 nextId = 1;
        // T_Ledger's tallies.
        qint64 found = 0;
        qint64 pagesRead = 0;
        qint64 picturesSaved = 0;
    };

    // The operations of CrawlStore (and tables(), the tests' own look).
    enum class Operation
    {
        AppendDuplicate,
        AppendFailure,
        AppendFetchedPage,
        AppendPicture,
        AppendWaitingPage,
        AppendWaitingPicture,
        CreateSearchStore,
        DeletePicture,
        DeleteWaitingPage,
        DeleteWaitingPicture,
        DuplicateCount,
        DuplicatePairsOf,
        EmptyTable,
        FirstWaitingPage,
        FirstWaitingPicture,
        ForgetFailure,
        HasCheckedPicture,
        IsWaitingOrListed,
        Ledger,
        LoadParameterRecord,
        OpenSearchStore,
        PageFetched,
        PictureCount,
        PictureNamed,
        PictureSaved,
        PictureWithBytes,
        PicturesWithPairs,
        RecordCount,
        RecordPageRead,
        RetryWaitingPage,
        RetryWaitingPicture,
        ReturnAllTaken,
        ReturnWaitingPage,
        ReturnWaitingPicture,
        SaveParameterRecord,
        SetPictureChecked,
        TakeWaitingPage,
        TakeWaitingPicture,
        WaitingPageCount,
        WaitingPictureCount,
        commitGroup,
        tables,
    };
    static const char *nameOf(Operation operation);

    // Operations named here throw SqliteError, as they would on a full disk
    // or a file gone read-only ("AppendPicture: disk I/O error").
    std::set<Operation> failing;
    // Every operation that changes a store.
    static const std::set<Operation> kWrites;

    // The open store's tables; throws when none is open.
    Tables &tables();
    // The tables kept under a path, whether open or not; null when none.
    const Tables *tablesAt(const QString &path) const;
    // Paths created, in order.
    QStringList created;

    // Operations are committed in groups, as a running search's store
    // commits them: the first operation after a commit opens a group, which
    // is committed from the event loop, by commitGroup or by closing. What
    // waits for the commit runs then, announcements last. commitGroup in
    // failing makes a commit fail: the group's changes are undone and what
    // waited for it is dropped.
    void afterCommit(std::function<void()> action) override;
    void announceAfterCommit(std::function<void()> action) override;
    void commitGroup() override;
    // Why each group committed from the event loop or by closing failed.
    QStringList groupFailures;

    FakeCrawlStore();

    void createSearchStore(const QString &path) override;
    void openSearchStore(const QString &path) override;
    void closeSearchStore() override;
    void discardSearchStore() override;
    bool isOpen() const override { return !m_open.isEmpty(); }
    QString path() const override { return m_open; }

    void emptyTable(StoreTable table) override;
    qint64 recordCount(StoreTable table) override;

    qint64 appendWaitingPage(const QByteArray &url, const QByteArray &str, int level) override;
    std::optional<WaitingPage> firstWaitingPage() override;
    void takeWaitingPage(qint64 id) override;
    void returnWaitingPage(qint64 id) override;
    void deleteWaitingPage(qint64 id) override;
    void retryWaitingPage(qint64 id) override;
    std::optional<WaitingPage> firstWaitingPageFrom(int tries, const QByteArray &url) override;
    qint64 waitingPageCount() override { return count(Operation::WaitingPageCount, StoreTable::WaitingPages); }

    qint64 appendWaitingPicture(const QByteArray &url, const QByteArray &str, int level = 0) override;
    std::optional<WaitingPicture> firstWaitingPicture() override;
    void takeWaitingPicture(qint64 id) override;
    void returnWaitingPicture(qint64 id) override;
    void deleteWaitingPicture(qint64 id) override;
    void retryWaitingPicture(qint64 id) override;
    std::optional<WaitingPicture> firstWaitingPictureFrom(int tries, const QByteArray &url) override;
    void returnAllTaken() override;
    qint64 waitingPictureCount() override { return count(Operation::WaitingPictureCount, StoreTable::WaitingPictures); }

    void appendFetchedPage(const QByteArray &url) override;
    bool pageFetched(const QByteArray &address) override;
    bool pictureSaved(const QByteArray &address) override;
    bool isWaitingOrListed(const QByteArray &address) override;
    bool pictureNamed(const QString &diskDirectory, const QString &pictureName) override;

    bool forgetFailure(const QByteArray &url, bool everyKind = false) override;
    void appendFailure(const QByteArray &url, const QString &reason, AddressEnd kind = AddressEnd::Failed) override;
    void recordPageRead() override;
    LedgerFigures ledger() override;
    void saveParameterRecord(const QByteArray &text) override;
    std::optional<QByteArray> loadParameterRecord() override;

    qint64 appendPicture(const PictureRecord &record, const QByteArray &urlRef,
                         qint64 fetchedWaitingPicture = 0) override;
    qint64 pictureCount() override { return count(Operation::PictureCount, StoreTable::Pictures); }
    bool hasCheckedPicture() override;
    QList<PictureWithPair> picturesWithPairs() override;
    void setPictureChecked(qint64 id, bool checked) override;
    void deletePicture(qint64 id) override;
    std::optional<PictureRecord> pictureWithBytes(const QByteArray &digest, qint64 size) override;
    void appendDuplicate(const QByteArray &url, const PictureRecord &saved, const QByteArray &urlRef,
                         qint64 fetchedWaitingPicture = 0) override;
    qint64 duplicateCount() override;
    QList<QByteArray> duplicatePairsOf(qint64 pictureId) override;

private:
    void fail(Operation operation) const;
    qint64 count(Operation operation, StoreTable table);
    // Throws when the operation is set to fail or needs an open store;
    // otherwise the operation joins the open group.
    Tables &use(Operation operation);
    Tables &openTables(Operation operation);
    void joinGroup();
    void commitGroupReportingFailure();
    // A lookup: false on failure and when no store is open.
    const Tables *look(Operation operation) const;

    QHash<QString, Tables> m_files;
    QString m_open;

    bool m_groupOpen = false;
    Tables m_beforeGroup; // the open store's tables when its group began
    QTimer m_groupTimer;
    CommitFollowers m_followers;
};
