#pragma once

#include "store/storerecords.h"

#include <QList>
#include <QString>

#include <optional>

class SearchStore;

// The open search as the front ends may read it: its pictures in the
// current index order, its pairs and the sizes of its waiting tables.
// Nothing here writes; errors of reading answer empty.
class OpenSearchView
{
public:
    explicit OpenSearchView(SearchStore &store)
        : m_store(store)
    { }

    bool isOpen() const;
    QString path() const;
    qint64 pictureCount() const;
    qint64 waitingPageCount() const;
    qint64 waitingPictureCount() const;
    // Position k counts from 0 in the current order.
    std::optional<PictureRecord> pictureAt(qint64 k) const;
    QList<PictureRecord> picturePage(qint64 first, int count) const;
    // In saving order, up to count pictures saved after the one with this id.
    QList<PictureRecord> picturesAfter(qint64 id, int count) const;
    QList<PictureWithPair> picturesWithPairs() const;
    // The index the pictures are ordered by; empty for saving order.
    QString pictureOrder() const;
    QList<FailedAddress> failures() const;
    // Where every address the search found has ended, over all its runs.
    LedgerFigures ledger() const;

private:
    SearchStore &m_store;
};
