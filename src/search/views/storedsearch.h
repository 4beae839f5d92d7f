#pragma once

#include "store/searchstore.h"

#include <QString>

#include <optional>

// A search of the history read from its own store file, beside whatever
// search the controller has open and without touching the settings: for
// listing searches and their pictures, and ticking thumbnails.
class StoredSearch
{
public:
    // What the history list shows of a search; empty when its store cannot
    // be read (busy in another program, or damaged).
    struct Summary
    {
        QString counters; // pages:pictures->saved:failed, "-" without a record
        QString startAddress;
        qint64 pictureCount = 0;
    };
    static std::optional<Summary> summaryOf(const QString &storePath);
    // The history icon of the search in a store, from its parameter record:
    // its kind, and stopped while addresses wait, finished otherwise. Empty
    // when the file is no search store or holds no record.
    static std::optional<int> historyImageOf(const QString &storePath);

    // Throws with the store's own words when the file cannot be opened.
    explicit StoredSearch(const QString &storePath);

    QList<PictureWithPair> pictures() { return m_store.picturesWithPairs(); }
    qint64 pictureCount() { return m_store.pictureCount(); }
    qint64 ownBigPictureCount() { return m_store.ownBigPictureCount(); }
    QList<FailedAddress> failures() { return m_store.failures(); }
    LedgerFigures ledger() { return m_store.ledger(); }
    void setChecked(qint64 pictureId, bool checked) { m_store.setPictureChecked(pictureId, checked); }
    void setAllChecked(bool checked) { m_store.setAllPicturesChecked(checked); }
    void setCheckedInDirectory(const QByteArray &webDirectory, bool checked)
    {
        m_store.setPicturesCheckedInDirectory(webDirectory, checked);
    }

private:
    SearchStore m_store;
};
