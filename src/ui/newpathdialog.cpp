/*
 * Asks for a new favourites folder name and makes that folder under the selected tree node.
 * NewPathDialog keeps itself open while the name fails FavoritesFolder::isValidFolderName.
 * askWithNewPathDialog wraps it as a FolderNameAsker that gives no value on cancel.
 * newFavoriteFolder takes any such asker, checks the name against the node's children and the
 * disk, creates the folder, then adds and expands its node.
 */
#include "ui/newpathdialog.h"

#include "ui/favoritesfolder.h"
#include "platform/userprompts.h"
#include "ui/favoritefoldertree.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewPathDialog::NewPathDialog(UserPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("newpath"));
    setWindowTitle(QStringLiteral("New Path"));
    auto *label = new QLabel(QStringLiteral("Path Name:"), this);
    m_pathName = new QLineEdit(this);
    m_pathName->setObjectName(QStringLiteral("Edit1"));
    label->setBuddy(m_pathName);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &NewPathDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NewPathDialog::reject);
    auto *column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addWidget(m_pathName);
    column->addWidget(buttons);
    resize(300, sizeHint().height());
}

QString NewPathDialog::name() const
{
    return m_pathName->text();
}

void NewPathDialog::accept()
{
    if (!FavoritesFolder::isValidFolderName(name())) {
        m_prompts.warn(FavoritesFolder::kBadNameMessage);
        // Focus goes back to the field, so the refused name can be corrected without closing the
        // dialog.
        m_pathName->setFocus();
        return;
    }
    QDialog::accept();
}

FolderNameAsker askWithNewPathDialog(UserPrompts &prompts)
{
    // prompts is captured by reference, so the UserPrompts object must outlive the returned asker.
    return [&prompts](QWidget *parent) -> std::optional<QString> {
        NewPathDialog dialog(prompts, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.name();
    };
}

void newFavoriteFolder(FavoriteFolderTree &tree, const FavoritesFolder &favorites, UserPrompts &prompts,
                       const FolderNameAsker &askName, QWidget *parent)
{
    const std::optional<QString> name = askName(parent);
    if (!name)
        return;
    // With no item selected, the new folder goes under the root node.
    QTreeWidgetItem *node = tree.currentItem() ? tree.currentItem() : tree.rootNode();
    const QString folder = tree.folderOf(node);
    // A name taken on the disk counts too, though no node shows it.
    if (FavoriteFolderTree::childNamed(node, *name) || QFileInfo::exists(folder + QLatin1Char('/') + *name)) {
        prompts.warn(*name + QStringLiteral(" already exists."));
        return;
    }
    // The folder is made on disk before its node is added, so a failed create leaves the tree
    // unchanged.
    if (!favorites.createFolder(folder, *name)) {
        prompts.warn(QStringLiteral("Cannot create ") + folder + QLatin1Char('/') + *name);
        return;
    }
    tree.addFolderNode(node, *name);
    // The parent is expanded so the new child is in sight.
    node->setExpanded(true);
}
