#pragma once

#include "store/storerecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Where every address found has ended: pages fetched, pictures saved with
// their pair rows, duplicates, failures and the ledger's tallies, with the
// lookups that keep one address one fetch. Lookups answer false (not
// found) on failure and when no store is open; writes throw.
class PictureLedger
{
public:
    virtual ~PictureLedger() = default;

    virtual void appendFetchedPage(const QByteArray &url) = 0;
    virtual bool pageFetched(const QByteArray &address) = 0;
    // A picture record, or a duplicate, came from exactly this address.
    virtual bool pictureSaved(const QByteArray &address) = 0;
    // Waiting, or listed with its reason (failed, refused, skipped): either
    // way not to be admitted again.
    virtual bool isWaitingOrListed(const QByteArray &address) = 0;
    // Whether a picture record names this file of this folder.
    virtual bool pictureNamed(const QString &diskDirectory, const QString &pictureName) = 0;

    // A picture or page that failed for a reason of its own (not a fault of
    // the run, which stops the search instead), or was refused or skipped:
    // the one row of its end.
    virtual void appendFailure(const QByteArray &url, const QString &reason, AddressEnd kind = AddressEnd::Failed) = 0;
    // Takes an address's failed rows (with everyKind its refusals and
    // skips too) off the list, so it can wait and end once more; false when
    // it had none.
    virtual bool forgetFailure(const QByteArray &url, bool everyKind = false) = 0;
    // A waiting page ended read (its links admitted), or found read already
    // under the address a redirection led to.
    virtual void recordPageRead() = 0;
    // Where every address found has ended, and what still waits.
    virtual LedgerFigures ledger() = 0;

    // The record with its pair row; the waiting picture it was fetched for
    // (0: none) is deleted in the same transaction, so after a crash a
    // picture is either saved or still waiting, never both.
    virtual qint64 appendPicture(const PictureRecord &record, const QByteArray &urlRef,
                                 qint64 fetchedWaitingPicture = 0) = 0;
    virtual qint64 pictureCount() = 0;
    virtual bool hasCheckedPicture() = 0;
    // A tick is only ever set on a picture whose pair row names a link.
    virtual void setPictureChecked(qint64 id, bool checked) = 0;
    // The record with its pair row; the file is the caller's.
    virtual void deletePicture(qint64 id) = 0;
    virtual QList<PictureWithPair> picturesWithPairs() = 0;

    // The first picture record (in saving order) with these bytes: its
    // Digest and Size equal. Records of the open group count; a deleted
    // record does not. Not found on failure.
    virtual std::optional<PictureRecord> pictureWithBytes(const QByteArray &digest, qint64 size) = 0;
    // Records that the picture fetched from url had the bytes of `saved`;
    // like AppendPicture, its waiting picture goes in the same transaction.
    // From then on PictureSaved answers true for url.
    virtual void appendDuplicate(const QByteArray &url, const PictureRecord &saved, const QByteArray &urlRef,
                                 qint64 fetchedWaitingPicture = 0) = 0;
    virtual qint64 duplicateCount() = 0;
    // The pair rows of the duplicates recorded with a picture, in order.
    virtual QList<QByteArray> duplicatePairsOf(qint64 pictureId) = 0;
};
