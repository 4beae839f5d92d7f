#pragma once

#include <QDialog>

class FavoriteFolderTree;
class FavoriteList;
class FavoritesFolder;
class QPushButton;

// "Get from Favorites": chooses a favourite whose address goes into the URL
// box.
class TGeturlform : public QDialog
{
    Q_OBJECT

public:
    explicit TGeturlform(const FavoritesFolder &favorites, QWidget *parent = nullptr);

    FavoriteFolderTree *TreeView1() const { return m_TreeView1; }
    FavoriteList *ListView1() const { return m_ListView1; }
    QPushButton *okButton() const { return m_ok; }
    // The chosen favourite's file, once the dialog was accepted.
    const QString &chosenFile() const { return m_chosenFile; }

    void OkClick();

private:
    FavoriteFolderTree *m_TreeView1 = nullptr;
    FavoriteList *m_ListView1 = nullptr;
    QPushButton *m_ok = nullptr;
    QString m_chosenFile;
};
