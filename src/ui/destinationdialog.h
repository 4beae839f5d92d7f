#pragma once

#include <QDialog>

class FavoriteFolderTree;
class FavoritesFolder;

// "Destination": chooses the folder a favourites folder moves into.
class DestinationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DestinationDialog(const FavoritesFolder &favorites, QWidget *parent = nullptr);

    FavoriteFolderTree *folderTree() const { return m_folderTree; }
    // The chosen folder; the favourites folder when no node is selected.
    QString destination() const;

private:
    FavoriteFolderTree *m_folderTree = nullptr;
};
