#pragma once

#include "ui/newpathdialog.h"

#include <QByteArray>
#include <QDialog>

class FavoriteFolderTree;
class FavoritesFolder;
class QLineEdit;
class QPushButton;
class UserPrompts;

// "Add To Favorites": keeps the current search's start address as a
// favourite, named after the search, in a folder chosen in the tree.
class AddToFavoriteDialog : public QDialog
{
    Q_OBJECT

public:
    AddToFavoriteDialog(const FavoritesFolder &favorites, UserPrompts &prompts, const QString &pageTitle,
                        const QByteArray &address, QWidget *parent = nullptr);

    void setFolderNameAsker(FolderNameAsker ask) { m_askName = std::move(ask); }

    QLineEdit *nameEdit() const { return m_title; }
    FavoriteFolderTree *folderTree() const { return m_folderTree; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *newButton() const { return m_new; }
    // After "&Ok": the name the favourite got, and its file.
    const QString &savedName() const { return m_savedName; }
    const QString &savedFile() const { return m_savedFile; }

    void createFolder();
    void saveFavorite();

private:
    const FavoritesFolder &m_favorites;
    UserPrompts &m_prompts;
    QByteArray m_address;
    FolderNameAsker m_askName;
    QLineEdit *m_title = nullptr;
    FavoriteFolderTree *m_folderTree = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_new = nullptr;
    QString m_savedName;
    QString m_savedFile;
};
