/*
 * Shows the favourites folder as a tree of folder nodes. Each node keeps its path in FolderRole
 * and, in ListedRole, whether its subfolders have been read. Reading is lazy: building lists the
 * root and its children, and each change of current item lists that node and its children. The
 * same change swaps the open and closed icons and emits folderSelected. Drops are taken only from
 * the widget given to acceptFavoriteDrops and are reported as favoriteDropped.
 */
#include "ui/favoritefoldertree.h"

#include "ui/favoritesfolder.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QStyle>

namespace {
// Item data roles: the node's folder path, and a flag set once its subfolders are read so they are
// never added twice.
enum Role
{
    FolderRole = Qt::UserRole,
    ListedRole
};

// Uses the icon theme's image by name, or the style's standard pixmap when the theme has none.
QIcon themeIcon(const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

QIcon closedFolderImage()
{
    return themeIcon("folder", QStyle::SP_DirClosedIcon);
}

QIcon openFolderImage()
{
    return themeIcon("folder-open", QStyle::SP_DirOpenIcon);
}
} // namespace

QIcon favoriteImage()
{
    return themeIcon("text-html", QStyle::SP_FileLinkIcon);
}

FavoriteFolderTree::FavoriteFolderTree(const FavoritesFolder &favorites, QWidget *parent)
    : QTreeWidget(parent)
    , m_favorites(favorites)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::currentItemChanged, this, &FavoriteFolderTree::selectionMoved);
}

void FavoriteFolderTree::build()
{
    clear();
    QTreeWidgetItem *root = newNode(nullptr, kRootText, m_favorites.rootPath());
    addTopLevelItem(root);
    listAhead(root);
    root->setExpanded(true);
    // Making the root current fires currentItemChanged, so folderSelected is emitted for the root
    // once the tree is built.
    setCurrentItem(root);
}

QTreeWidgetItem *FavoriteFolderTree::newNode(QTreeWidgetItem *parent, const QString &name, const QString &folder)
{
    auto *node = parent ? new QTreeWidgetItem(parent, {name}) : new QTreeWidgetItem(QStringList{name});
    node->setData(0, FolderRole, folder);
    node->setIcon(0, closedFolderImage());
    return node;
}

QString FavoriteFolderTree::folderOf(const QTreeWidgetItem *node) const
{
    return node ? node->data(0, FolderRole).toString() : m_favorites.rootPath();
}

QString FavoriteFolderTree::selectedFolder() const
{
    return folderOf(currentItem());
}

bool FavoriteFolderTree::rootSelected() const
{
    return m_favorites.isRoot(selectedFolder());
}

QTreeWidgetItem *FavoriteFolderTree::childNamed(const QTreeWidgetItem *node, const QString &name)
{
    for (int i = 0; node && i < node->childCount(); ++i) {
        if (node->child(i)->text(0) == name)
            return node->child(i);
    }
    return nullptr;
}

QTreeWidgetItem *FavoriteFolderTree::addFolderNode(QTreeWidgetItem *parent, const QString &name)
{
    if (!parent)
        parent = rootNode();
    // The path comes from the parent's stored folder. For example, parent "/fav/News" and name
    // "Sport" give "/fav/News/Sport".
    QTreeWidgetItem *node = newNode(parent, name, folderOf(parent) + QLatin1Char('/') + name);
    // A folder just made has nothing in it to list.
    node->setData(0, ListedRole, true);
    return node;
}

QTreeWidgetItem *FavoriteFolderTree::nodeOf(const QString &folder) const
{
    // Breadth-first search over nodes already created, matching the stored path exactly. A folder
    // not listed yet gives null.
    QList<QTreeWidgetItem *> waiting{rootNode()};
    while (!waiting.isEmpty()) {
        QTreeWidgetItem *node = waiting.takeFirst();
        if (!node)
            continue;
        if (folderOf(node) == folder)
            return node;
        for (int i = 0; i < node->childCount(); ++i)
            waiting.append(node->child(i));
    }
    return nullptr;
}

void FavoriteFolderTree::list(QTreeWidgetItem *node)
{
    // Once listed, a node is read again only after relist clears its flag.
    if (node->data(0, ListedRole).toBool())
        return;
    node->setData(0, ListedRole, true);
    const QString folder = folderOf(node);
    for (const QString &name : m_favorites.subfolderNames(folder))
        newNode(node, name, folder + QLatin1Char('/') + name);
}

void FavoriteFolderTree::relist(QTreeWidgetItem *node)
{
    if (!node || !node->data(0, ListedRole).toBool())
        return;
    // Deletes the old children with their subtrees, then reads two levels again so a moved-in
    // folder appears with its own subfolders.
    qDeleteAll(node->takeChildren());
    node->setData(0, ListedRole, false);
    listAhead(node);
}

void FavoriteFolderTree::listAhead(QTreeWidgetItem *node)
{
    // Listing the children too gives each child its own children, so its expand arrow shows
    // whether it has subfolders.
    list(node);
    for (int i = 0; i < node->childCount(); ++i)
        list(node->child(i));
}

void FavoriteFolderTree::selectionMoved(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (previous)
        previous->setIcon(0, closedFolderImage());
    if (current) {
        current->setIcon(0, openFolderImage());
        listAhead(current);
    }
    Q_EMIT folderSelected(folderOf(current));
}

void FavoriteFolderTree::acceptFavoriteDrops(QWidget *list)
{
    m_dragSource = list;
    setAcceptDrops(true);
    setDropIndicatorShown(true);
}

bool FavoriteFolderTree::isFavoriteDrag(const QDropEvent *event) const
{
    return m_dragSource && event->source() == m_dragSource;
}

void FavoriteFolderTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (isFavoriteDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FavoriteFolderTree::dragMoveEvent(QDragMoveEvent *event)
{
    // Accepting only over a node means a drop on blank space is refused.
    if (isFavoriteDrag(event) && itemAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FavoriteFolderTree::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *node = itemAt(event->position().toPoint());
    if (!isFavoriteDrag(event) || !node) {
        event->ignore();
        return;
    }
    // The list moves nothing itself: the file's move is ours to make.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    Q_EMIT favoriteDropped(node);
}
