#include "store/gallerypaging.h"
#include "store/storelog.h"

#include "store/sqliteerror.h"
#include "store/storenames.h"
#include "store/storesession.h"

#include <string>

namespace {
// The picture table's indexes and the column each orders by. The column
// names are ours; a name from outside only selects an entry here. An index
// is made when the list is first sorted by its column, not with the table:
// keeping all seven while a crawl fills the table was a tenth of its
// processor time, for sorts most searches never see. Stores of earlier
// versions keep what they have.
struct PictureIndex
{
    StoredName index;
    StoredName column;
};
constexpr PictureIndex kPictureIndexes[] = {
    {StoreNames::kPicturesByOriginalName, StoreNames::kOriginalName},
    {StoreNames::kPicturesByWebDirectory, StoreNames::kWebDirectory},
    {StoreNames::kPicturesByPictureName, StoreNames::kPictureName},
    {StoreNames::kPicturesByDiskDirectory, StoreNames::kDiskDirectory},
    {StoreNames::kPicturesBySize, StoreNames::kSize},
    {StoreNames::kPicturesByWidth, StoreNames::kWidth},
    {StoreNames::kPicturesByHeight, StoreNames::kHeight},
};

QLatin1StringView nameOf(const PictureIndex &index)
{
    return QLatin1StringView(index.index.stored.data(), qsizetype(index.index.stored.size()));
}

// The descending order of an index is the index read backwards: no index
// of its own.
const QLatin1StringView kDescending("Descend");
} // namespace

GalleryPaging::GalleryPaging(StoreSession &session)
    : m_session(session)
{ }

void GalleryPaging::setOrder(const QString &indexName)
{
    m_order.clear();
    const bool descending = indexName.endsWith(kDescending);
    const QString ascending = descending ? indexName.chopped(kDescending.size()) : indexName;
    for (const PictureIndex &index : kPictureIndexes) {
        if (ascending != nameOf(index))
            continue;
        m_order = indexName;
        // Without its index the order is still right, only each page is
        // sorted anew: a store that cannot take the index (a full disk)
        // still sorts.
        try {
            m_session.connection().exec(("CREATE INDEX IF NOT EXISTS " + std::string(index.index.stored) + " ON "
                                         + std::string(StoreNames::kPictures.stored) + " ("
                                         + std::string(index.column.stored) + ")")
                                            .c_str());
        } catch (const SqliteError &error) {
            qCWarning(lcStore) << "sorting without an index:" << error.what();
        }
    }
    m_pageInOrder = SqliteStatement();
}

void GalleryPaging::forget()
{
    m_pageInOrder = SqliteStatement();
    m_order.clear();
}

QList<PictureRecord> GalleryPaging::page(qint64 first, int count)
{
    QList<PictureRecord> page;
    if (first < 0 || count <= 0)
        return page;
    if (!m_pageInOrder.isValid()) {
        std::string order = "id";
        for (const PictureIndex &index : kPictureIndexes) {
            if (m_order == nameOf(index))
                order = std::string(index.column.stored) + ", id";
            else if (m_order == nameOf(index) + kDescending)
                order = std::string(index.column.stored) + " DESC, id DESC";
        }
        const std::string sql = std::string("SELECT ") + kPictureColumns + " FROM "
            + std::string(StoreNames::kPictures.stored) + " ORDER BY " + order + " LIMIT ?2 OFFSET ?1";
        m_pageInOrder = m_session.connection().prepare(QByteArrayView(sql.data(), qsizetype(sql.size())));
    }
    StatementReset reset(m_pageInOrder);
    m_pageInOrder.bind(1, first).bind(2, count);
    while (m_pageInOrder.step())
        page.append(readPictureRow(m_pageInOrder));
    return page;
}

QList<PictureRecord> GalleryPaging::after(qint64 id, int count)
{
    QList<PictureRecord> pictures;
    if (count <= 0)
        return pictures;
    SqliteStatement &s = m_session.statement(PicturesAfterSql);
    StatementReset reset(s);
    s.bind(1, id).bind(2, count);
    while (s.step())
        pictures.append(readPictureRow(s));
    return pictures;
}
