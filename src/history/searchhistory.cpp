/*
 * Keeps the searches below "My Search" as a two-level Qt item model and mirrors them to his.dat as
 * icon and name line pairs. Single changes go through appendSearch, removeSearchNode, setNodeImage
 * or setNodeText, which wrap the vector change in the model's insert, remove or dataChanged calls
 * and set m_changed; saveSearchHistoryIfChanged later writes the file. loadSearchHistory replaces
 * the whole list inside a model reset. m_current and m_selected are plain pointers into
 * m_searches, so a removal first passes the node to forget, and a reload drops those that point at
 * searches.
 */
#include "history/searchhistory.h"

#include <algorithm>

#include "history/crlftextfile.h"
#include "history/hisdatfile.h"
#include "platform/filesaver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

SearchHistory::SearchHistory(QObject *parent)
    : QAbstractItemModel(parent)
    , m_removeStore([](const QString &path) { QFile::remove(path); })
    , m_mySearch(std::make_unique<SearchHistoryNode>(SearchHistoryNode::Kind::MySearchRoot, QStringLiteral("My Search"),
                                                     kMySearchImage))
    , m_deleted(std::make_unique<SearchHistoryNode>(SearchHistoryNode::Kind::DeletedRoot, QStringLiteral("Delete"),
                                                    kDeletedImage))
{ }

SearchHistory::~SearchHistory() = default;

void SearchHistory::setStoreImageReader(std::function<std::optional<int>(const QString &storePath)> reader)
{
    m_readStoreImage = std::move(reader);
}

void SearchHistory::setStoreRemover(std::function<void(const QString &)> remover)
{
    m_removeStore = std::move(remover);
}

SearchHistoryNode *SearchHistory::searchAt(int i) const
{
    // Out-of-range indexes, negative ones included, give null.
    return (i >= 0 && i < searchCount()) ? m_searches[size_t(i)].get() : nullptr;
}

SearchHistoryNode *SearchHistory::lastSearch() const
{
    return m_searches.empty() ? nullptr : m_searches.back().get();
}

int SearchHistory::searchIndexOf(const SearchHistoryNode *node) const
{
    for (int i = 0; i < searchCount(); ++i) {
        if (m_searches[size_t(i)].get() == node)
            return i;
    }
    return -1;
}

bool SearchHistory::hasSearchNamed(const QString &name) const
{
    for (const auto &node : m_searches) {
        if (node->text() == name)
            return true;
    }
    return false;
}

bool SearchHistory::isWorkspaceFileName(const QString &name)
{
    // Each workspace file is matched as the name itself and as name + ".dat": "HIS" counts,
    // because "HIS.dat" equals "his.dat" ignoring case.
    for (const QString &file : {kFileName, kSearchLockFileName}) {
        if (name.compare(file, Qt::CaseInsensitive) == 0
            || (name + QStringLiteral(".dat")).compare(file, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool SearchHistory::searchNameTaken(const QString &name) const
{
    if (hasSearchNamed(name) || isWorkspaceFileName(name))
        return true;
    if (m_mysearchFolder.isEmpty())
        return false;
    // Letter case counts for nothing here: the workspace may sit on a file
    // system that ignores it, where "cats.dat" is the file "Cats.dat".
    const QString store = name + QStringLiteral(".dat");
    const QStringList entries =
        QDir(m_mysearchFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // For the name "Cats" the store is "Cats.dat": "cats.dat" and "cats.dat-wal" make it
        // taken, "cats.dat2" does not, since the next character must be '-' or nothing.
        if (entry.startsWith(store, Qt::CaseInsensitive)
            && (entry.size() == store.size() || entry.at(store.size()) == u'-')) // -wal, -shm, -journal
            return true;
    }
    return false;
}

QStringList SearchHistory::searchNames() const
{
    QStringList names;
    for (const auto &node : m_searches)
        names.append(node->text());
    return names;
}

QString SearchHistory::storePathOf(const SearchHistoryNode *node) const
{
    // A '/' in the name would put the store in another folder, so such a name gets no store path.
    if (!node || node->isRoot() || node->text().contains(u'/') || isWorkspaceFileName(node->text()))
        return QString();
    return m_mysearchFolder + node->text() + QStringLiteral(".dat");
}

QString SearchHistory::loadSearchHistory()
{
    beginResetModel();
    // The searches are about to be freed, so pointers to them are dropped; roots stay, since
    // m_mySearch and m_deleted are not recreated.
    if (m_current && searchIndexOf(m_current) >= 0)
        m_current = nullptr;
    if (m_selected && !m_selected->isRoot())
        m_selected = nullptr;
    m_searches.clear();

    HisDatReading reading;
    QFile file(filePath());
    const bool opened = file.open(QIODevice::ReadOnly);
    if (opened) {
        // Accepts icons from kFirstSearchImage through kFirstSearchImage + 8, that is 12 to 20.
        reading = readHisDat(file.readAll(), kFirstSearchImage, 9);
        file.close();
    }
    // One damaged file must not hide every search: their stores and
    // pictures are still there, and each store knows its own search.
    QString note;
    QList<HisDatEntry> entries = reading.entries;
    // Reached only when the file opened; a missing file leaves an empty history and no note.
    if (opened && (reading.damaged || reading.blank)) {
        const QList<HisDatEntry> found = searchesFromStores(
            m_mysearchFolder, m_readStoreImage, [](const QString &name) { return isWorkspaceFileName(name); });
        // A damaged file is always replaced, even by an empty list; a blank one only when a store
        // was found, so a new empty history stays in place.
        if (reading.damaged || !found.isEmpty()) {
            const QString aside = keepFileAside(filePath(), QDateTime::currentDateTime());
            note = QStringLiteral("The search history %1 was %2. ")
                       .arg(filePath(), reading.blank ? QStringLiteral("empty") : QStringLiteral("damaged"));
            note += aside.isEmpty() ? QStringLiteral("It could not be kept aside. ")
                                    : QStringLiteral("It is kept as %1. ").arg(aside);
            note += QStringLiteral("The history was rebuilt from the %1 searches found in %2.")
                        .arg(found.size())
                        .arg(m_mysearchFolder);
            entries = found;
        }
    }
    for (const HisDatEntry &entry : entries) {
        int image = entry.imageIndex;
        // No search runs while the history is read: one that still says
        // so was cut off by a crash and can be continued.
        if ((image - kFirstSearchImage) % 3 == 1)
            --image;
        m_searches.push_back(std::make_unique<SearchHistoryNode>(SearchHistoryNode::Kind::Search, entry.name, image));
        // Keeps the newest entries: with capacity 18 and 20 entries read, the first two are erased
        // as the 19th and 20th arrive.
        if (searchCount() > m_capacity)
            m_searches.erase(m_searches.begin());
    }
    endResetModel();
    // Cleared before the save so the rebuilt tree counts as saved; a failed save sets it again so
    // saveSearchHistoryIfChanged retries.
    m_changed = false;
    if (!note.isEmpty() && !saveSearchHistory())
        m_changed = true;
    return note;
}

bool SearchHistory::saveSearchHistory(QString *error) const
{
    QList<QByteArray> lines;
    for (const auto &node : m_searches) {
        // The pair order readHisDat expects: icon line, then name line.
        lines.append(QByteArray::number(node->imageIndex()));
        lines.append(node->text().toUtf8());
    }
    if (m_saver)
        return m_saver->replaceNowSyncLater(filePath(), crlfText(lines), error);
    return writeCrlfLines(filePath(), lines, error);
}

bool SearchHistory::saveSearchHistoryIfChanged(QString *error)
{
    if (!m_changed)
        return true;
    if (!saveSearchHistory(error))
        return false;
    m_changed = false;
    return true;
}

SearchHistoryNode *SearchHistory::addSearchNode(const QString &name, int imageIndex)
{
    // The store path is taken before removeSearchNode frees the node; the oldest search loses its
    // store here, unlike in trimToCapacity or loadSearchHistory.
    if (searchCount() >= m_capacity && searchCount() > 0) {
        SearchHistoryNode *oldest = searchAt(0);
        const QString storePath = storePathOf(oldest);
        removeStoreFile(storePath);
        removeSearchNode(oldest);
    }
    SearchHistoryNode *node = appendSearch(name, imageIndex);
    m_current = node;
    m_changed = true;
    Q_EMIT searchAdded(node);
    return node;
}

void SearchHistory::trimToCapacity()
{
    // Walks from the oldest and steps over the current search: with capacity 2 and searches A, B
    // (current), C, D it removes A and C and keeps B and D. A negative capacity counts as 0.
    for (int row = 0; searchCount() > std::max(m_capacity, 0) && row < searchCount();) {
        SearchHistoryNode *node = searchAt(row);
        if (node == m_current)
            ++row;
        else
            removeSearchNode(node);
    }
}

SearchHistoryNode *SearchHistory::appendSearch(const QString &name, int imageIndex)
{
    const QModelIndex rootIndex = indexOfNode(m_mySearch.get());
    // The new row goes under "My Search" at index searchCount(), taken before the push.
    beginInsertRows(rootIndex, searchCount(), searchCount());
    m_searches.push_back(std::make_unique<SearchHistoryNode>(SearchHistoryNode::Kind::Search, name, imageIndex));
    endInsertRows();
    return m_searches.back().get();
}

void SearchHistory::setNodeImage(SearchHistoryNode *node, int imageIndex)
{
    const int row = searchIndexOf(node);
    // Nodes outside m_searches, the roots included, are left alone, and an unchanged value sends
    // no signal.
    if (row < 0 || node->m_imageIndex == imageIndex)
        return;
    node->m_imageIndex = imageIndex;
    m_changed = true;
    const QModelIndex at = indexOfNode(node);
    Q_EMIT dataChanged(at, at, {ImageIndexRole, Qt::DecorationRole});
}

void SearchHistory::setNodeText(SearchHistoryNode *node, const QString &text)
{
    const int row = searchIndexOf(node);
    if (row < 0 || node->m_text == text)
        return;
    node->m_text = text;
    m_changed = true;
    const QModelIndex at = indexOfNode(node);
    Q_EMIT dataChanged(at, at, {Qt::DisplayRole});
}

void SearchHistory::removeSearchNode(SearchHistoryNode *node)
{
    const int row = searchIndexOf(node);
    if (row < 0)
        return;
    // forget runs before the row goes, so a view hears of a lost selection while the node still
    // exists.
    forget(node);
    beginRemoveRows(indexOfNode(m_mySearch.get()), row, row);
    m_searches.erase(m_searches.begin() + row);
    endRemoveRows();
    m_changed = true;
}

void SearchHistory::forget(const SearchHistoryNode *node)
{
    if (m_current == node)
        m_current = nullptr;
    if (m_selected == node) {
        m_selected = nullptr;
        Q_EMIT selectedNodeChanged(nullptr);
    }
}

void SearchHistory::removeStoreFile(const QString &storePath) const
{
    if (!storePath.isEmpty() && m_removeStore)
        m_removeStore(storePath);
}

void SearchHistory::setSelectedNode(SearchHistoryNode *node)
{
    if (node == m_selected)
        return;
    m_selected = node;
    Q_EMIT selectedNodeChanged(node);
}

QModelIndex SearchHistory::indexOfNode(const SearchHistoryNode *node) const
{
    if (!node)
        return {};
    // Roots are rows 0 and 1 of the top level, and each index carries its node as internal
    // pointer, which nodeAt reads back.
    if (node == m_mySearch.get())
        return createIndex(0, 0, m_mySearch.get());
    if (node == m_deleted.get())
        return createIndex(1, 0, m_deleted.get());
    const int row = searchIndexOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<SearchHistoryNode *>(node));
}

SearchHistoryNode *SearchHistory::nodeAt(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<SearchHistoryNode *>(index.internalPointer()) : nullptr;
}

QModelIndex SearchHistory::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid()) {
        if (row == 0)
            return createIndex(0, 0, m_mySearch.get());
        if (row == 1)
            return createIndex(1, 0, m_deleted.get());
        return {};
    }
    // Only "My Search" has children.
    if (nodeAt(parent) != m_mySearch.get() || row >= searchCount())
        return {};
    return createIndex(row, 0, m_searches[size_t(row)].get());
}

QModelIndex SearchHistory::parent(const QModelIndex &child) const
{
    const SearchHistoryNode *node = nodeAt(child);
    if (!node || node->isRoot())
        return {};
    // Any search's parent is "My Search", row 0.
    return createIndex(0, 0, m_mySearch.get());
}

int SearchHistory::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return 2;
    if (parent.column() != 0)
        return 0;
    return nodeAt(parent) == m_mySearch.get() ? searchCount() : 0;
}

int SearchHistory::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant SearchHistory::data(const QModelIndex &index, int role) const
{
    const SearchHistoryNode *node = nodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->text();
    case ImageIndexRole:
        return node->imageIndex();
    case Qt::ToolTipRole:
        // A search's name may be elided; the store names the file it lives in.
        if (node->kind() == SearchHistoryNode::Kind::Search)
            return node->text() + QLatin1Char('\n') + storePathOf(node);
        if (node->kind() == SearchHistoryNode::Kind::DeletedRoot)
            return QStringLiteral("Drop a search here to delete it (its pictures go to the trash), or a picture "
                                  "to move it to the trash. A deleted search cannot be brought back.");
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags SearchHistory::flags(const QModelIndex &index) const
{
    const SearchHistoryNode *node = nodeAt(index);
    if (!node)
        return Qt::NoItemFlags;
    // Labels are not editable: a search's name is also its store's name.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only searches can be dragged, and only "Deleted" accepts drops.
    if (node->kind() == SearchHistoryNode::Kind::Search)
        f |= Qt::ItemIsDragEnabled;
    if (node->kind() == SearchHistoryNode::Kind::DeletedRoot)
        f |= Qt::ItemIsDropEnabled;
    return f;
}
