#pragma once

#include <QDialog>

class FavoriteFolderTree;
class FavoriteList;
class FavoritesFolder;
class QPushButton;

// "Get from Favorites": chooses a favourite whose address goes into the URL
// box.
class GetUrlDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GetUrlDialog(const FavoritesFolder &favorites, QWidget *parent = nullptr);

    FavoriteFolderTree *folderTree() const { return m_folderTree; }
    FavoriteList *favoriteList() const { return m_favoriteList; }
    QPushButton *okButton() const { return m_ok; }
    // The chosen favourite's file, once the dialog was accepted.
    const QString &chosenFile() const { return m_chosenFile; }

    void acceptSelectedFavorite();

private:
    FavoriteFolderTree *m_folderTree = nullptr;
    FavoriteList *m_favoriteList = nullptr;
    QPushButton *m_ok = nullptr;
    QString m_chosenFile;
};
