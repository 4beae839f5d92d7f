#include "search/views/picturepagemodel.h"

#include "search/views/opensearchview.h"
#include "html/addresslogin.h"

#include <QLocale>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace {
const char *const kHeaders[] = {"Original Name", "Web Directory", "Picture Name", "Disk Directory",
                                "Size",          "Width",         "Height"};
} // namespace

PicturePageModel::PicturePageModel(const OpenSearchView &view, QObject *parent)
    : QAbstractTableModel(parent)
    , m_openView(view)
    , m_view(&view)
{ }

QString PicturePageModel::shortName(const QString &name)
{
    if (name.size() < 20)
        return name;
    return name.left(6) + QStringLiteral("...") + name.right(10);
}

QString PicturePageModel::sizeText(qint64 bytes)
{
    // KB and MB as file managers count them, in the user's own digits.
    return QLocale().formattedDataSize(bytes, bytes < 1024 * 1024 ? 0 : 1, QLocale::DataSizeTraditionalFormat);
}

QString PicturePageModel::captionOf(const PictureRecord &record)
{
    // A saved name may carry a time stamp that set it apart from an
    // earlier file: the name on the web is the one people know.
    const QString original = QUrl::fromPercentEncoding(record.originalName).trimmed();
    return original.isEmpty() ? record.pictureName : original;
}

QString PicturePageModel::toolTipOf(const PictureRecord &record)
{
    QStringList lines{record.pictureName};
    if (captionOf(record) != record.pictureName)
        lines << QStringLiteral("On the web: %1").arg(captionOf(record));
    QString size = sizeText(record.size);
    if (record.width > 0 && record.height > 0)
        size += QStringLiteral(", %1 × %2 pixels").arg(record.width).arg(record.height);
    lines << size << QString::fromUtf8(maskedAddress(record.webDirectory + record.originalName));
    return lines.join(QLatin1Char('\n'));
}

qint64 PicturePageModel::pageCountOf(qint64 pictures, int pageSize)
{
    // Division truncates toward zero, so an empty table still has its page.
    return (pictures - 1) / qMax(1, pageSize) + 1;
}

void PicturePageModel::setPageSize(int pageSize)
{
    pageSize = qMax(1, pageSize);
    if (pageSize == m_pageSize)
        return;
    m_pageSize = pageSize;
    // The page shown starts where it started, as far as the new size allows.
    recount();
    rebuildPageBox();
    showPage(PageCommand::First);
}

void PicturePageModel::setCheckBoxesShown(bool shown)
{
    if (shown == m_checkBoxesShown)
        return;
    m_checkBoxesShown = shown;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
}

void PicturePageModel::showPage(PageCommand command)
{
    const qint64 pages = pageCount();
    switch (command) {
    case PageCommand::First:
        m_currentPage = 1;
        break;
    case PageCommand::Previous:
        if (m_currentPage > 1)
            --m_currentPage;
        break;
    case PageCommand::Next:
        if (m_currentPage < pages)
            ++m_currentPage;
        break;
    case PageCommand::Last:
        m_currentPage = pages;
        break;
    }
    fillPage();
}

bool PicturePageModel::showPageNumber(qint64 page)
{
    // Below 1 is refused like beyond the last page: there is no such page.
    if (page < 1 || page > pageCount())
        return false;
    m_currentPage = page;
    fillPage();
    return true;
}

void PicturePageModel::showSearchPictures()
{
    if (m_filter.active())
        readMatches();
    recount();
    rebuildPageBox();
    showPage(PageCommand::First);
}

void PicturePageModel::showOtherSearch(const OpenSearchView &view)
{
    m_view = &view;
    m_matches.clear();
    showSearchPictures();
}

void PicturePageModel::showOpenSearch()
{
    if (!showsOtherSearch())
        return;
    m_view = &m_openView;
    m_matches.clear();
    if (m_filter.active())
        readMatches();
    recount();
    rebuildPageBox();
    // The run went on meanwhile: following it means being on its last page,
    // where the next picture arrives. One page is shown, so the windows see
    // one return.
    m_currentPage = m_followNewest ? pageCount() : 1;
    fillPage();
}

void PicturePageModel::setFilter(const QString &text)
{
    const PictureFilter filter(text);
    if (filter.text() == m_filter.text())
        return;
    m_filter = filter;
    m_matches.clear();
    showSearchPictures();
}

void PicturePageModel::readMatches()
{
    m_matches = matchingPictures(*m_view, m_filter);
    m_matchesOrder = m_view->pictureOrder();
}

void PicturePageModel::addNewestMatch(const PictureRecord &record)
{
    // Only a picture that passes changes the pages. It comes last, in any
    // order: placing it would mean reading the whole search again.
    if (!m_filter.matches(record))
        return;
    for (const PictureRecord &match : std::as_const(m_matches))
        if (match.id == record.id)
            return;
    const qint64 lastPageBefore = pageCount();
    m_matches.append(record);
    recount();
    const qint64 pages = pageCount();
    if (pages != m_announcedPageCount)
        rebuildPageBox();
    int row = -1;
    if (m_currentPage == pages && m_rows.size() < m_pageSize) {
        row = appendRow(record);
    } else if (m_currentPage < lastPageBefore || !m_followNewest) {
        // The user looks at an earlier page, or keeps to this one.
        return;
    } else {
        m_currentPage = pages;
        fillPage();
        row = rowOfRecord(record.id);
    }
    if (row >= 0)
        Q_EMIT newestPictureAppended(row);
}

void PicturePageModel::storedTicksChanged()
{
    if (m_filter.active())
        readMatches();
}

void PicturePageModel::forgetMatch(qint64 id)
{
    m_matches.removeIf([id](const PictureRecord &match) { return match.id == id; });
}

template <typename Pick>
void PicturePageModel::setMatchesChecked(Pick &&pick, bool checked)
{
    for (PictureRecord &match : m_matches)
        if (pick(match))
            match.ticked = checked ? 1 : 0;
}

void PicturePageModel::addNewestPicture(const PictureRecord &record)
{
    if (showsOtherSearch())
        return;
    if (m_filter.active()) {
        addNewestMatch(record);
        return;
    }
    // The store commits in groups and announces the pictures afterwards, so
    // the count may already include pictures announced after this one: the
    // page is read once for the whole group (the later pictures of the
    // group are then found in it, or belong to an earlier page), and a row
    // is appended without reading only for the one picture that is new.
    const qint64 coveredBefore = m_rowsCover;
    recount();
    const qint64 pages = pageCount();
    if (pages != m_announcedPageCount)
        rebuildPageBox();
    // Someone reading an earlier page stays on it: only the page box tells
    // of the new pictures. On the last page, a picture that opens a new one
    // is followed only while the newest is tracked; otherwise the page is
    // completed where it stands.
    const qint64 lastPageBefore = std::max<qint64>(1, pageCountOf(coveredBefore, m_pageSize));
    if (m_currentPage < lastPageBefore)
        return;
    if (!m_followNewest && pages > m_currentPage && m_view->pictureOrder().isEmpty()) {
        if (m_rows.size() < m_pageSize)
            fillPage();
        else
            m_rowsCover = m_pictureCount;
        const int row = rowOfRecord(record.id);
        if (row >= 0)
            Q_EMIT newestPictureAppended(row);
        return;
    }
    int row = rowOfRecord(record.id);
    if (row < 0 && m_pictureCount != coveredBefore) {
        if (m_pictureCount == coveredBefore + 1 && m_currentPage == pages && m_rows.size() < m_pageSize) {
            row = appendRow(record);
            m_rowsCover = m_pictureCount;
        } else if (showsTheTail(coveredBefore)) {
            // Only the group's pictures are read, by key: reading the page
            // again skipped every picture before it, so the list's cost grew
            // with the search (a fifth of a 100,000-picture crawl's time).
            const int count = int(m_pictureCount - coveredBefore);
            const QList<PictureRecord> added = m_rows.isEmpty() ? m_view->picturePage(coveredBefore, count)
                                                                : m_view->picturesAfter(m_rows.last().id, count);
            if (m_currentPage == pages) {
                if (!added.isEmpty()) {
                    const int first = int(m_rows.size());
                    beginInsertRows({}, first, first + int(added.size()) - 1);
                    m_rows.append(added);
                    endInsertRows();
                }
            } else {
                // The group began a new page: it shows the group's last
                // pictures, the earlier ones completed the page before.
                m_currentPage = pages;
                showRows(added.mid((pages - 1) * m_pageSize - coveredBefore));
            }
            m_rowsCover = m_pictureCount;
            row = rowOfRecord(record.id);
        } else {
            // A new page, or the user looks at another one: the last page.
            m_currentPage = pages;
            fillPage();
            row = rowOfRecord(record.id);
        }
    }
    if (row >= 0)
        Q_EMIT newestPictureAppended(row);
}

int PicturePageModel::appendRow(const PictureRecord &record)
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(record);
    endInsertRows();
    return row;
}

bool PicturePageModel::showsTheTail(qint64 coveredBefore) const
{
    // In saving order the new pictures follow the shown rows when those are
    // the last page as it was before them, whole.
    const qint64 lastPageBefore = std::max<qint64>(1, (coveredBefore + m_pageSize - 1) / m_pageSize);
    return m_view->pictureOrder().isEmpty() && m_currentPage == lastPageBefore
        && m_rows.size() == coveredBefore - (lastPageBefore - 1) * m_pageSize;
}

void PicturePageModel::clear()
{
    // Another search looked at keeps its pages; the open one's are read
    // anew when it is shown again.
    if (showsOtherSearch())
        return;
    m_matches.clear();
    m_matchesOrder = m_view->pictureOrder();
    recount();
    m_rowsCover = m_pictureCount;
    m_currentPage = 1;
    beginResetModel();
    m_rows.clear();
    endResetModel();
    rebuildPageBox();
}

const PictureRecord *PicturePageModel::recordAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

int PicturePageModel::rowOfRecord(qint64 id) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].id == id)
            return row;
    return -1;
}

void PicturePageModel::setRowChecked(int row, bool checked)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].ticked = checked ? 1 : 0;
    const qint64 id = m_rows[row].id;
    setMatchesChecked([id](const PictureRecord &match) { return match.id == id; }, checked);
    Q_EMIT dataChanged(index(row, 0), index(row, 0));
}

void PicturePageModel::setAllRowsChecked(bool checked)
{
    for (int row = 0; row < m_rows.size(); ++row)
        setRowChecked(row, checked);
}

void PicturePageModel::setRowsCheckedInDirectory(const QByteArray &webDirectory, bool checked)
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].webDirectory == webDirectory)
            setRowChecked(row, checked);
}

void PicturePageModel::rowDeleted(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    forgetMatch(m_rows[row].id);
    recount();
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    if (m_rows.isEmpty()) {
        rebuildPageBox();
        showPage(PageCommand::Last);
    }
}

void PicturePageModel::pictureRetired(qint64 id, bool deleted)
{
    if (showsOtherSearch())
        return;
    const int row = rowOfRecord(id);
    if (!deleted) {
        setMatchesChecked([id](const PictureRecord &match) { return match.id == id; }, false);
        setRowChecked(row, false);
        return;
    }
    forgetMatch(id);
    // The thumbnail came before every picture the run adds: the rows read
    // so far cover one picture fewer, whether or not its row is shown.
    m_rowsCover = qMax<qint64>(0, m_rowsCover - 1);
    if (row >= 0)
        rowDeleted(row);
    else
        recount();
}

void PicturePageModel::recount()
{
    m_pictureCount = m_filter.active() ? m_matches.size() : m_view->pictureCount();
}

void PicturePageModel::rebuildPageBox()
{
    m_announcedPageCount = pageCount();
    Q_EMIT pageBoxRebuilt(pageCount(), pagingBarShown());
}

void PicturePageModel::fillPage()
{
    if (m_filter.active() && m_matchesOrder != m_view->pictureOrder())
        readMatches();
    recount();
    const qint64 pages = pageCount();
    int rows = 0;
    if (m_currentPage >= 1)
        rows = m_currentPage == pages ? int(m_pictureCount - (pages - 1) * m_pageSize) : m_pageSize;
    m_rowsCover = m_pictureCount;
    const qint64 first = (m_currentPage - 1) * m_pageSize;
    if (rows <= 0)
        showRows({});
    else if (m_filter.active())
        showRows(m_matches.mid(first, rows));
    else
        showRows(m_view->picturePage(first, rows));
}

void PicturePageModel::showRows(const QList<PictureRecord> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
    Q_EMIT pageShown(m_currentPage);
}

int PicturePageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PicturePageModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PicturePageModel::data(const QModelIndex &index, int role) const
{
    const PictureRecord *record = index.isValid() ? recordAt(index.row()) : nullptr;
    if (!record)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case OriginalName:
            return QString::fromUtf8(record->originalName);
        case WebDirectory:
            return QString::fromUtf8(record->webDirectory);
        case PictureName:
            return record->pictureName;
        case DiskDirectory:
            return record->diskDirectory;
        case Size:
            return sizeText(record->size);
        case Width:
            return QString::number(record->width);
        case Height:
            return QString::number(record->height);
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == WebDirectory)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::DecorationRole:
        if (index.column() == OriginalName) {
            // A stored number of no known type keeps the first icon.
            return m_decorations[std::max(0, pictureTypeIndex(record->type))];
        }
        return {};
    case Qt::CheckStateRole:
        if (index.column() == OriginalName && m_checkBoxesShown)
            return int(record->ticked == 1 ? Qt::Checked : Qt::Unchecked);
        return {};
    case FilePathRole:
        return record->filePath();
    case ShortNameRole:
        return shortName(record->pictureName);
    case CaptionRole:
        return captionOf(*record);
    case Qt::ToolTipRole:
        return toolTipOf(*record);
    case CheckedRole:
        return record->ticked == 1;
    case RecordIdRole:
        return record->id;
    case WebDirectoryRole:
        return record->webDirectory;
    case AddressRole:
        return QString::fromUtf8(maskedAddress(record->webDirectory + record->originalName));
    }
    return {};
}

QVariant PicturePageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kHeaders[section]);
    if (role == Qt::TextAlignmentRole && section == WebDirectory)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags PicturePageModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
    if (m_checkBoxesShown)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QMimeData *PicturePageModel::mimeData(const QModelIndexList &indexes) const
{
    const PictureRecord *record = indexes.isEmpty() ? nullptr : recordAt(indexes.first().row());
    if (!record)
        return nullptr;
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(record->filePath())});
    if (!m_checkBoxesShown)
        data->setData(pictureRowsMimeType(), QByteArray::number(record->id));
    return data;
}

bool PicturePageModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || !recordAt(index.row()) || !m_checkBoxesShown)
        return false;
    Q_EMIT checkRequested(index.row(), value.toInt() == Qt::Checked);
    return true;
}
