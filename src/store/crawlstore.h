#pragma once

#include "store/storerecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The open search's store as the crawl's steps use it: its waiting queues,
// fetched pages, pictures with their pair rows, the duplicate lookups and
// the parameter record. SearchStore is the one on disk; tests of the steps
// hand in a fake. Errors of writing throw; lookups answer false on failure.
class CrawlStore
{
public:
    virtual ~CrawlStore() = default;

    virtual void CreateSearchStore(const QString &path) = 0;
    virtual void OpenSearchStore(const QString &path) = 0;
    virtual void CloseSearchStore() = 0;
    virtual bool isOpen() const = 0;
    virtual QString path() const = 0;

    virtual void EmptyTable(StoreTable table) = 0;
    virtual qint64 RecordCount(StoreTable table) = 0;

    // A waiting record whose request runs stays in its table, taken, until
    // the request has ended (then it is deleted) or is put back (returned):
    // a killed program loses nothing that was in flight. The first waiting
    // record is the first one not taken; deleting a record that is gone
    // already changes nothing.
    virtual qint64 AppendWaitingPage(const QByteArray &url, const QByteArray &str, int level) = 0;
    virtual std::optional<WaitingPage> FirstWaitingPage() = 0;
    virtual void TakeWaitingPage(qint64 id) = 0;
    virtual void ReturnWaitingPage(qint64 id) = 0;
    virtual void DeleteWaitingPage(qint64 id) = 0;
    // The request met a passing fault: the record counts one try more and
    // stays taken while it rests; returned, it waits behind every record
    // with fewer tries.
    virtual void RetryWaitingPage(qint64 id) = 0;
    virtual qint64 WaitingPageCount() = 0;
    // The first waiting record at or after (tries, url) in the order the
    // first one is chosen by: the way past the records of a server that
    // has to wait, without reading them one by one.
    virtual std::optional<WaitingPage> FirstWaitingPageFrom(int tries, const QByteArray &url) = 0;

    virtual void AppendWaitingPicture(const QByteArray &url, const QByteArray &str) = 0;
    virtual std::optional<WaitingPicture> FirstWaitingPicture() = 0;
    virtual void TakeWaitingPicture(qint64 id) = 0;
    virtual void ReturnWaitingPicture(qint64 id) = 0;
    virtual void DeleteWaitingPicture(qint64 id) = 0;
    virtual void RetryWaitingPicture(qint64 id) = 0;
    virtual std::optional<WaitingPicture> FirstWaitingPictureFrom(int tries, const QByteArray &url) = 0;
    // Every taken record waits again (continuing after a crash).
    virtual void ReturnAllTaken() = 0;
    virtual qint64 WaitingPictureCount() = 0;

    // Runs action once the operations made so far are committed: at once
    // when each commits by itself, else with the group that holds them.
    virtual void afterCommit(std::function<void()> action) = 0;
    // The same, but after every afterCommit action of that commit: whoever
    // is told of a record then finds the files of the whole group in place
    // (a window that reads a page of records at the first one told).
    virtual void announceAfterCommit(std::function<void()> action) = 0;
    // Commits what is not committed yet; throws when it cannot.
    virtual void commitGroup() = 0;

    virtual void AppendFetchedPage(const QByteArray &url) = 0;
    virtual bool PageFetched(const QByteArray &address) = 0;
    // A picture record, or a duplicate, came from exactly this address.
    virtual bool PictureSaved(const QByteArray &address) = 0;
    // Waiting, or listed with its reason (failed, refused, skipped): either
    // way not to be admitted again.
    virtual bool IsWaitingOrListed(const QByteArray &address) = 0;
    // Whether a picture record names this file of this folder.
    virtual bool PictureNamed(const QString &diskDirectory, const QString &pictureName) = 0;

    // A picture or page that failed for a reason of its own (not a fault of
    // the run, which stops the search instead), or was refused or skipped:
    // the one row of its end.
    virtual void AppendFailure(const QByteArray &url, const QString &reason,
                               AddressEnd kind = AddressEnd::Failed) = 0;
    // A waiting page ended read (its links admitted), or found read already
    // under the address a redirection led to.
    virtual void RecordPageRead() = 0;
    // Where every address found has ended, and what still waits.
    virtual LedgerFigures Ledger() = 0;

    virtual void SaveParameterRecord(const QByteArray &text) = 0;
    virtual std::optional<QByteArray> LoadParameterRecord() = 0;

    // The record with its pair row; the waiting picture it was fetched for
    // (0: none) is deleted in the same transaction, so after a crash a
    // picture is either saved or still waiting, never both.
    virtual qint64 AppendPicture(const PictureRecord &record, const QByteArray &urlRef,
                                 qint64 fetchedWaitingPicture = 0) = 0;
    virtual qint64 PictureCount() = 0;
    virtual bool HasCheckedPicture() = 0;
    // A tick is only ever set on a picture whose pair row names a link.
    virtual void SetPictureChecked(qint64 id, bool checked) = 0;
    // The record with its pair row; the file is the caller's.
    virtual void DeletePicture(qint64 id) = 0;
    virtual QList<PictureWithPair> PicturesWithPairs() = 0;

    // The first picture record (in saving order) with these bytes: its
    // Digest and Size equal. Records of the open group count; a deleted
    // record does not. Not found on failure.
    virtual std::optional<PictureRecord> PictureWithBytes(const QByteArray &digest, qint64 size) = 0;
    // Records that the picture fetched from url had the bytes of `saved`;
    // like AppendPicture, its waiting picture goes in the same transaction.
    // From then on PictureSaved answers true for url.
    virtual void AppendDuplicate(const QByteArray &url, const PictureRecord &saved, const QByteArray &urlRef,
                                 qint64 fetchedWaitingPicture = 0) = 0;
    virtual qint64 DuplicateCount() = 0;
    // The pair rows of the duplicates recorded with a picture, in order.
    virtual QList<QByteArray> DuplicatePairsOf(qint64 pictureId) = 0;
};
