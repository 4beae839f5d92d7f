/*
 * A favourites-organizing dialog that shows a folder tree beside a favourite list and sends the
 * New, Move to and Delete buttons to helpers and FavoritesFolder calls, which change the disk at
 * once. The last mouse press in the tree or the list sets m_listContext, and updateButtons enables
 * Move and Delete from it. Each successful folder move or favourite drop appends a (from, to) pair
 * to m_moves. reject walks those pairs backwards and renames each target to its source; folders
 * created or deleted are not recorded, so they stay.
 */
#include "ui/organizefavoritesdialog.h"

#include "ui/favoritesfolder.h"
#include "platform/userprompts.h"
#include "ui/destinationdialog.h"
#include "ui/favoritefoldertree.h"
#include "ui/favoritelist.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

OrganizeFavoritesDialog::OrganizeFavoritesDialog(const FavoritesFolder &favorites, UserPrompts &prompts,
                                                 QWidget *parent)
    : QDialog(parent)
    , m_favorites(favorites)
    , m_prompts(prompts)
    , m_askName(askWithNewPathDialog(prompts))
    , m_askDestination([&favorites](QWidget *owner) -> std::optional<QString> {
        // The default asker runs a modal DestinationDialog over the given owner;
        // setDestinationAsker can replace it. m_favorites is a reference too, so the
        // FavoritesFolder must outlive the dialog.
        DestinationDialog dialog(favorites, owner);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.destination();
    })
{
    setObjectName(QStringLiteral("Favorite"));
    setWindowTitle(QStringLiteral("Organize"));

    auto *picture = new QLabel(this);
    picture->setPixmap(favoriteImage().pixmap(32, 32));
    auto *about = new QLabel(QStringLiteral("Create, move and delete your favorites and their folders."), this);
    about->setWordWrap(true);

    auto *splitter = new QSplitter(this);
    m_folderTree = new FavoriteFolderTree(favorites, splitter);
    m_folderTree->setObjectName(QStringLiteral("TreeView1"));
    m_favoriteList = new FavoriteList(favorites, 200, splitter);
    m_favoriteList->setObjectName(QStringLiteral("ListView1"));
    // Initial pane widths; the stretch factor gives any extra width to the list, though the dialog
    // size is fixed below.
    splitter->setSizes({161, 250});
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *makeFolder = new QPushButton(QStringLiteral("&New"), this);
    m_move = new QPushButton(QStringLiteral("&Move to "), this);
    m_delete = new QPushButton(QStringLiteral("&Delete"), this);
    // Every change is on the disk already: OK closes, Cancel moves back what
    // was moved.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(makeFolder, &QPushButton::clicked, this, &OrganizeFavoritesDialog::createFolder);
    connect(m_move, &QPushButton::clicked, this, &OrganizeFavoritesDialog::moveFolder);
    connect(m_delete, &QPushButton::clicked, this, &OrganizeFavoritesDialog::deleteSelected);

    // Choosing a folder refills the list and refreshes the buttons. Context changes only on
    // itemPressed, a mouse press, so moving the selection by keyboard keeps the side that was
    // clicked last.
    connect(m_folderTree, &FavoriteFolderTree::folderSelected, m_favoriteList, &FavoriteList::showFolder);
    connect(m_folderTree, &QTreeWidget::itemPressed, this, &OrganizeFavoritesDialog::treeBecomesContext);
    connect(m_folderTree, &FavoriteFolderTree::folderSelected, this, &OrganizeFavoritesDialog::updateButtons);
    connect(m_favoriteList, &QTreeWidget::itemPressed, this, &OrganizeFavoritesDialog::listBecomesContext);
    connect(m_favoriteList, &QTreeWidget::itemSelectionChanged, this, &OrganizeFavoritesDialog::updateButtons);
    // Lets entries dragged from the list land on tree nodes; each drop comes back as
    // favoriteDropped with the target node.
    m_folderTree->acceptFavoriteDrops(m_favoriteList);
    connect(m_folderTree, &FavoriteFolderTree::favoriteDropped, this, &OrganizeFavoritesDialog::favoriteDropped);

    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(about, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {makeFolder, m_move, m_delete})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(splitter, 1);
    column->addLayout(buttons);
    setFixedSize(517, 305);

    // The tree is filled before the first button update, so the update sees its selection; the
    // dialog opens with the tree as context.
    m_folderTree->build();
    treeBecomesContext();
}

void OrganizeFavoritesDialog::treeBecomesContext()
{
    m_listContext = false;
    updateButtons();
}

void OrganizeFavoritesDialog::listBecomesContext()
{
    m_listContext = true;
    updateButtons();
}

// In list context Move is always off, because it only moves folders, and Delete needs a selected
// name. In tree context both need a folder other than the root.
void OrganizeFavoritesDialog::updateButtons()
{
    if (m_listContext) {
        m_move->setEnabled(false);
        m_delete->setEnabled(!m_favoriteList->selectedName().isEmpty());
    } else {
        const bool folderChosen = !m_folderTree->rootSelected();
        m_move->setEnabled(folderChosen);
        m_delete->setEnabled(folderChosen);
    }
}

void OrganizeFavoritesDialog::createFolder()
{
    // No entry goes into m_moves, so Cancel leaves a new folder in place.
    newFavoriteFolder(*m_folderTree, m_favorites, m_prompts, m_askName, this);
}

void OrganizeFavoritesDialog::deleteSelected()
{
    if (m_listContext) {
        QTreeWidgetItem *entry = m_favoriteList->currentItem();
        const QString file = m_favoriteList->selectedFile();
        if (!entry || file.isEmpty())
            return;
        m_favorites.deleteFavorite(file);
        // The entry goes only with its file: one that stayed stays shown.
        if (!QFileInfo::exists(file))
            delete entry;
        updateButtons();
        return;
    }
    // A folder delete needs a current node that is not the root; the same check guards moveFolder,
    // since both methods are public and can be called directly.
    QTreeWidgetItem *node = m_folderTree->currentItem();
    if (!node || m_folderTree->rootSelected())
        return;
    const QString folder = m_folderTree->folderOf(node);
    m_favorites.deleteFolder(folder);
    // The node goes only if the folder has gone from the disk. The selection then moves to the
    // parent node, or to the root for a top-level folder, so the tree keeps a current item.
    if (!QFileInfo::exists(folder)) {
        QTreeWidgetItem *parentNode = node->parent();
        delete node;
        m_folderTree->setCurrentItem(parentNode ? parentNode : m_folderTree->rootNode());
    }
}

void OrganizeFavoritesDialog::moveFolder()
{
    QTreeWidgetItem *node = m_folderTree->currentItem();
    // Moving is only for folders, so list context does nothing even when a tree node is current.
    if (m_listContext || !node || m_folderTree->rootSelected())
        return;
    // An empty optional means the person cancelled the asker.
    const std::optional<QString> destination = m_askDestination(this);
    if (!destination)
        return;
    const QString source = m_folderTree->folderOf(node);
    // SamePath and IntoItself warn; AlreadyThere returns without a word, since nothing is to be
    // done; only Allowed goes on to the disk.
    switch (FavoritesFolder::checkFolderMove(source, *destination)) {
    case FavoritesFolder::FolderMove::SamePath:
        m_prompts.warn(*destination + QStringLiteral(" is the folder being moved."));
        return;
    case FavoritesFolder::FolderMove::IntoItself:
        m_prompts.warn(QStringLiteral("Cannot move a folder into itself or into one of its subfolders."));
        return;
    case FavoritesFolder::FolderMove::AlreadyThere:
        return;
    case FavoritesFolder::FolderMove::Allowed:
        break;
    }
    if (!m_favorites.moveFolder(source, *destination)) {
        m_prompts.warn(QStringLiteral("Cannot move %1 to %2").arg(source, *destination));
        return;
    }
    // Records the cleaned source and where it now is. Moving "/fav/News/" into "/fav/Archive"
    // records ("/fav/News", "/fav/Archive/News"); cleaning drops the trailing slash, so fileName
    // is "News" rather than empty.
    m_moves.append({QDir::cleanPath(source),
                    QDir::cleanPath(*destination) + QLatin1Char('/') + QFileInfo(QDir::cleanPath(source)).fileName()});
    // The parent is read first because the node pointer is dangling once deleted.
    QTreeWidgetItem *parentNode = node->parent();
    delete node;
    // The destination shows the folder it took; relisting it may remove the
    // old parent's node, so the destination is what stays selected.
    if (QTreeWidgetItem *destinationNode = m_folderTree->nodeOf(QDir::cleanPath(*destination))) {
        m_folderTree->relist(destinationNode);
        destinationNode->setExpanded(true);
        m_folderTree->setCurrentItem(destinationNode);
    } else {
        // A destination with no node in the tree leaves the selection on the old parent, or the
        // root.
        m_folderTree->setCurrentItem(parentNode ? parentNode : m_folderTree->rootNode());
    }
}

void OrganizeFavoritesDialog::favoriteDropped(QTreeWidgetItem *node)
{
    // The dragged favourite is taken to be the list's selected file; with none, the drop is
    // ignored.
    const QString file = m_favoriteList->selectedFile();
    if (!node || file.isEmpty())
        return;
    switch (m_favorites.moveFavorite(file, m_folderTree->folderOf(node))) {
    case FavoritesFolder::FavoriteMove::ToItself:
        m_prompts.warn(QStringLiteral("You cannot move a URL onto itself."));
        return;
    case FavoritesFolder::FavoriteMove::Moved:
        // The file path is recorded as given and the target as folder plus file name. The list
        // entry goes because the file has left the folder shown.
        m_moves.append(
            {file, QDir::cleanPath(m_folderTree->folderOf(node)) + QLatin1Char('/') + QFileInfo(file).fileName()});
        delete m_favoriteList->currentItem();
        updateButtons();
        return;
    case FavoritesFolder::FavoriteMove::Failed:
        // A failed move gives no warning here and leaves the list as it was.
        return;
    }
}

void OrganizeFavoritesDialog::reject()
{
    QStringList failed;
    // Last move first. Moving A into B, then B into C, records (A, B/A) and (B, C/B); renaming C/B
    // back to B first puts B/A where the earlier pair expects it.
    for (auto move = m_moves.crbegin(); move != m_moves.crend(); ++move) {
        // A move is not undone when something already sits at its old path or the rename fails;
        // its target is kept for a single warning.
        if (QFileInfo::exists(move->first) || !QDir().rename(move->second, move->first))
            failed.append(move->second);
    }
    // Cleared so that a second reject does not try the same renames again.
    m_moves.clear();
    if (!failed.isEmpty())
        m_prompts.warn(QStringLiteral("Could not move back %1").arg(failed.join(QStringLiteral(", "))));
    QDialog::reject();
}
