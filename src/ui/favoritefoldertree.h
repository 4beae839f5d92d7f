#pragma once

#include <QTreeWidget>

class FavoritesFolder;

// The folder tree of the favourites dialogs: one root node "Favorites" for
// the favourites folder, each node a folder. It is read from the disk two
// levels ahead of what is shown, so every node shows whether it can be
// opened: on showing the root and its children are listed, and on a change
// of selection the chosen node and its children.
class FavoriteFolderTree : public QTreeWidget
{
    Q_OBJECT

public:
    static inline const QString kRootText = QStringLiteral("Favorites");

    FavoriteFolderTree(const FavoritesFolder &favorites, QWidget *parent = nullptr);

    // Builds the tree anew from the disk, the root selected and expanded.
    void build();
    QTreeWidgetItem *rootNode() const { return topLevelItem(0); }
    // The folder of a node; the favourites folder for none.
    QString folderOf(const QTreeWidgetItem *node) const;
    // The selected node's folder, the favourites folder when none is.
    QString selectedFolder() const;
    bool rootSelected() const;
    // The child of node whose text is name, if any.
    static QTreeWidgetItem *childNamed(const QTreeWidgetItem *node, const QString &name);
    // Adds a child for a folder just created.
    QTreeWidgetItem *addFolderNode(QTreeWidgetItem *parent, const QString &name);
    // Finds the node of a folder among the nodes listed so far.
    QTreeWidgetItem *nodeOf(const QString &folder) const;
    // Reads a node's folders again, for a folder moved into it.
    void relist(QTreeWidgetItem *node);
    // Takes favourites dragged from this list; a drop on a node reports it.
    void acceptFavoriteDrops(QWidget *list);

Q_SIGNALS:
    void favoriteDropped(QTreeWidgetItem *node);
    // The selected folder changed (also when the tree is built).
    void folderSelected(const QString &folder);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool isFavoriteDrag(const QDropEvent *event) const;
    QTreeWidgetItem *newNode(QTreeWidgetItem *parent, const QString &name, const QString &folder);
    void list(QTreeWidgetItem *node);
    void listAhead(QTreeWidgetItem *node);
    void selectionMoved(QTreeWidgetItem *current, QTreeWidgetItem *previous);

    const FavoritesFolder &m_favorites;
    QWidget *m_dragSource = nullptr;
};

// The picture of a favourite in the dialogs' lists.
QIcon favoriteImage();
