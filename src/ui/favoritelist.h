#pragma once

#include <QTreeWidget>

class FavoritesFolder;

// The favourites of one folder, in report style with the one column "Name".
// Entries can be dragged onto a folder of the tree beside it.
class FavoriteList : public QTreeWidget
{
    Q_OBJECT

public:
    FavoriteList(const FavoritesFolder &favorites, int nameWidth, QWidget *parent = nullptr);

    void showFolder(const QString &folder);
    const QString &folder() const { return m_folder; }
    // The selected favourite's display name and file; empty when none.
    QString selectedName() const;
    QString selectedFile() const;

private:
    const FavoritesFolder &m_favorites;
    QString m_folder;
};
