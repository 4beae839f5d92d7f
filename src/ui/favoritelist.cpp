/*
 * Lists the favourites of one folder by display name, with the shortcut suffix dropped, and maps
 * the selected entry back to its file. showFolder clears and refills the list and remembers the
 * folder, which selectedFile later joins with the name.
 */
#include "ui/favoritelist.h"

#include "ui/favoritesfolder.h"
#include "ui/favoritefoldertree.h"

FavoriteList::FavoriteList(const FavoritesFolder &favorites, int nameWidth, QWidget *parent)
    : QTreeWidget(parent)
    , m_favorites(favorites)
{
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("Name")});
    setColumnWidth(0, nameWidth);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

void FavoriteList::showFolder(const QString &folder)
{
    m_folder = folder;
    clear();
    const QIcon image = favoriteImage();
    for (const QString &name : m_favorites.favoriteNames(folder)) {
        auto *entry = new QTreeWidgetItem(this, {name});
        entry->setIcon(0, image);
    }
}

QString FavoriteList::selectedName() const
{
    const QList<QTreeWidgetItem *> chosen = selectedItems();
    // Selection is single, so the first selected item is the only one.
    return chosen.isEmpty() ? QString() : chosen.first()->text(0);
}

QString FavoriteList::selectedFile() const
{
    const QString name = selectedName();
    // For example, folder "/fav/News" and name "Site" give "/fav/News/Site" followed by the
    // shortcut suffix.
    return name.isEmpty() ? QString() : FavoritesFolder::favoriteFile(m_folder, name);
}
