#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class FavoriteFolderTree;
class FavoritesFolder;
class QLineEdit;
class UserPrompts;

// "New Path": asks for the name of a new favourites folder. "&OK" with a
// name that may not be a folder's is refused with a warning and the dialog
// stays open.
class NewPathDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NewPathDialog(UserPrompts &prompts, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_pathName; }
    QString name() const;

    void accept() override;

private:
    UserPrompts &m_prompts;
    QLineEdit *m_pathName = nullptr;
};

// Asks for a folder name; nothing when cancelled.
using FolderNameAsker = std::function<std::optional<QString>(QWidget *parent)>;
FolderNameAsker askWithNewPathDialog(UserPrompts &prompts);

// The "&New" of the favourites dialogs: a folder of the asked name made in
// the selected folder, with its node; a name already there is told.
void newFavoriteFolder(FavoriteFolderTree &tree, const FavoritesFolder &favorites, UserPrompts &prompts,
                       const FolderNameAsker &askName, QWidget *parent);
