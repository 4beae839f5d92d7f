#pragma once

#include "store/sqlitestatement.h"
#include "store/storerecords.h"

#include <QList>
#include <QString>

#include <optional>

class StoreSession;

// The picture table as the gallery reads it: a page at a time, in the
// order of one of its columns or in saving order.
class GalleryPaging
{
public:
    explicit GalleryPaging(StoreSession &session);

    // By the name of one of the table's indexes ("Listview1_SizeIndex"); any
    // other name, the empty one included, is saving order.
    void setOrder(const QString &indexName);
    QString order() const { return m_order; }
    // Back to saving order, the statement of the old order dropped (before
    // its file closes).
    void forget();

    QList<PictureRecord> page(qint64 first, int count);
    QList<PictureRecord> after(qint64 id, int count);

private:
    StoreSession &m_session;
    QString m_order;
    SqliteStatement m_pageInOrder; // prepared for m_order on first use
};
