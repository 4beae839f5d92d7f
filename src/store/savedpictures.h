#pragma once

#include "store/storerecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class StoreSession;
class WaitingQueue;

// The pictures saved (T_Listview1) with their pair rows (T_Listbox2), their
// ticks, and the duplicates recorded with them (T_Duplicates): a picture
// fetched is saved once, or recorded once as a copy of one saved.
class SavedPictures
{
public:
    // waitingPictures: the table a fetched picture leaves in the same
    // transaction as it is recorded.
    SavedPictures(StoreSession &session, WaitingQueue &waitingPictures);

    // With an id above 0 the record takes that key (chosen before the write
    // was queued).
    qint64 append(const PictureRecord &record, const QByteArray &urlRef, qint64 fetchedWaitingPicture, qint64 id = 0);
    // The record and its pair row; its duplicates stay.
    void remove(qint64 id);
    // Pictures, pair rows and duplicates together.
    void empty();

    bool savedFrom(const QByteArray &address);
    bool named(const QString &diskDirectory, const QString &pictureName);
    std::optional<PictureRecord> withBytes(const QByteArray &digest, qint64 size);

    bool anyChecked();
    bool isChecked(qint64 id);
    void setChecked(qint64 id, bool checked);
    void setAllChecked(bool checked);
    void setCheckedInDirectory(const QByteArray &webDirectory, bool checked);
    qint64 ownBigPictureCount();

    std::optional<QByteArray> pairAt(qint64 n);
    QList<PictureWithPair> withPairs();

    void appendDuplicate(const QByteArray &url, const PictureRecord &saved, const QByteArray &urlRef,
                         qint64 fetchedWaitingPicture);
    qint64 duplicateCount();
    QList<QByteArray> duplicatePairsOf(qint64 pictureId);
    QList<DuplicatePicture> duplicates();

private:
    StoreSession &m_session;
    WaitingQueue &m_waitingPictures;
};
