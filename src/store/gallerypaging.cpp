#include "store/gallerypaging.h"

#include "store/sqliteerror.h"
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
    const char *name;
    const char *column;
};
constexpr PictureIndex kPictureIndexes[] = {
    {"Listview1_OriginalNameIndex", "OriginalName"},
    {"Listview1_WebDirectoryIndex", "WebDirectory"},
    {"Listview1_PictureNameIndex", "PictureName"},
    {"Listview1_DiskDirectoryIndex", "DiskDirectory"},
    {"Listview1_SizeIndex", "Size"},
    {"Listview1_WidthIndex", "Width"},
    {"Listview1_HeightIndex", "Height"},
};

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
        if (ascending != QLatin1StringView(index.name))
            continue;
        m_order = indexName;
        // Without its index the order is still right, only each page is
        // sorted anew: a store that cannot take the index (a full disk)
        // still sorts.
        try {
            m_session.connection().exec(
                (std::string("CREATE INDEX IF NOT EXISTS ") + index.name + " ON T_Listview1 (" + index.column + ")")
                    .c_str());
        } catch (const SqliteError &) { }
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
            if (m_order == QLatin1StringView(index.name))
                order = std::string(index.column) + ", id";
            else if (m_order == QLatin1StringView(index.name) + kDescending)
                order = std::string(index.column) + " DESC, id DESC";
        }
        const std::string sql =
            std::string("SELECT ") + kPictureColumns + " FROM T_Listview1 ORDER BY " + order + " LIMIT ?2 OFFSET ?1";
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
