#pragma once

#include "ui/newpathdialog.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <utility>

class FavoriteFolderTree;
class FavoriteList;
class FavoritesFolder;
class QPushButton;
class QTreeWidgetItem;
class UserPrompts;

// "Organize": makes, moves and deletes favourites folders and deletes and
// moves favourites. Every change is made on the disk at once; Cancel moves
// back what was moved.
class OrganizeFavoritesDialog : public QDialog
{
    Q_OBJECT

public:
    OrganizeFavoritesDialog(const FavoritesFolder &favorites, UserPrompts &prompts, QWidget *parent = nullptr);

    // Asks for the folder a folder moves into; nothing when cancelled.
    using DestinationAsker = std::function<std::optional<QString>(QWidget *parent)>;
    void setDestinationAsker(DestinationAsker ask) { m_askDestination = std::move(ask); }
    void setFolderNameAsker(FolderNameAsker ask) { m_askName = std::move(ask); }

    FavoriteFolderTree *folderTree() const { return m_folderTree; }
    FavoriteList *favoriteList() const { return m_favoriteList; }
    QPushButton *moveButton() const { return m_move; }
    QPushButton *deleteButton() const { return m_delete; }

    // Which side the buttons act on: the one clicked last.
    void treeBecomesContext();
    void listBecomesContext();

    void createFolder();
    void moveFolder();
    void deleteSelected();
    // A favourite of the list dropped on a folder node.
    void favoriteDropped(QTreeWidgetItem *node);

    // Cancel takes back the moves made since the dialog opened, the last
    // first; folders made or deleted stay as they are.
    void reject() override;

private:
    void updateButtons();

    const FavoritesFolder &m_favorites;
    UserPrompts &m_prompts;
    FolderNameAsker m_askName;
    DestinationAsker m_askDestination;
    FavoriteFolderTree *m_folderTree = nullptr;
    FavoriteList *m_favoriteList = nullptr;
    QPushButton *m_move = nullptr;
    QPushButton *m_delete = nullptr;
    bool m_listContext = false;
    // Each move made: where it came from and where it went.
    QList<std::pair<QString, QString>> m_moves;
};
