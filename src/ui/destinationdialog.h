#pragma once

#include <QDialog>

class FavoriteFolderTree;
class FavoritesFolder;

// "Destination": chooses the folder a favourites folder moves into.
class TDestination : public QDialog
{
    Q_OBJECT

public:
    explicit TDestination(const FavoritesFolder &favorites, QWidget *parent = nullptr);

    FavoriteFolderTree *TreeView1() const { return m_TreeView1; }
    // The chosen folder; the favourites folder when no node is selected.
    QString destination() const;

private:
    FavoriteFolderTree *m_TreeView1 = nullptr;
};
