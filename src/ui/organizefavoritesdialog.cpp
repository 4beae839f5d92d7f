#include "ui/organizefavoritesdialog.h"

#include "history/favoritesfolder.h"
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

TFavorite::TFavorite(const FavoritesFolder &favorites, UserPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_favorites(favorites)
    , m_prompts(prompts)
    , m_askName(AskWithNewPathDialog(prompts))
    , m_askDestination([&favorites](QWidget *owner) -> std::optional<QString> {
        TDestination dialog(favorites, owner);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.destination();
    })
{
    setObjectName(QStringLiteral("Favorite"));
    setWindowTitle(QStringLiteral("Organize"));

    auto *picture = new QLabel(this);
    picture->setPixmap(FavoriteImage().pixmap(32, 32));
    auto *about = new QLabel(
        QStringLiteral("Favorite Manager for your creating, deleting the path or file of favorite."), this);
    about->setWordWrap(true);

    auto *splitter = new QSplitter(this);
    m_TreeView1 = new FavoriteFolderTree(favorites, splitter);
    m_TreeView1->setObjectName(QStringLiteral("TreeView1"));
    m_ListView1 = new FavoriteList(favorites, 200, splitter);
    m_ListView1->setObjectName(QStringLiteral("ListView1"));
    splitter->setSizes({161, 250});
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *makeFolder = new QPushButton(QStringLiteral("&New"), this);
    m_move = new QPushButton(QStringLiteral("&Move to "), this);
    m_delete = new QPushButton(QStringLiteral("&Delete"), this);
    // Every change is on the disk already: both only close.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(makeFolder, &QPushButton::clicked, this, &TFavorite::NewClick);
    connect(m_move, &QPushButton::clicked, this, &TFavorite::MoveClick);
    connect(m_delete, &QPushButton::clicked, this, &TFavorite::DeleteClick);

    connect(m_TreeView1, &FavoriteFolderTree::folderSelected, m_ListView1, &FavoriteList::showFolder);
    connect(m_TreeView1, &QTreeWidget::itemPressed, this, &TFavorite::treeBecomesContext);
    connect(m_TreeView1, &FavoriteFolderTree::folderSelected, this, &TFavorite::updateButtons);
    connect(m_ListView1, &QTreeWidget::itemPressed, this, &TFavorite::listBecomesContext);
    connect(m_ListView1, &QTreeWidget::itemSelectionChanged, this, &TFavorite::updateButtons);
    m_TreeView1->acceptFavoriteDrops(m_ListView1);
    connect(m_TreeView1, &FavoriteFolderTree::favoriteDropped, this, &TFavorite::favoriteDropped);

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

    m_TreeView1->build();
    treeBecomesContext();
}

void TFavorite::treeBecomesContext()
{
    m_listContext = false;
    updateButtons();
}

void TFavorite::listBecomesContext()
{
    m_listContext = true;
    updateButtons();
}

void TFavorite::updateButtons()
{
    if (m_listContext) {
        m_move->setEnabled(false);
        m_delete->setEnabled(!m_ListView1->selectedName().isEmpty());
    } else {
        const bool folderChosen = !m_TreeView1->rootSelected();
        m_move->setEnabled(folderChosen);
        m_delete->setEnabled(folderChosen);
    }
}

void TFavorite::NewClick()
{
    NewFavoriteFolder(*m_TreeView1, m_favorites, m_prompts, m_askName, this);
}

void TFavorite::DeleteClick()
{
    if (m_listContext) {
        QTreeWidgetItem *entry = m_ListView1->currentItem();
        const QString file = m_ListView1->selectedFile();
        if (!entry || file.isEmpty())
            return;
        m_favorites.deleteFavorite(file);
        // The entry goes only with its file: one that stayed stays shown.
        if (!QFileInfo::exists(file))
            delete entry;
        updateButtons();
        return;
    }
    QTreeWidgetItem *node = m_TreeView1->currentItem();
    if (!node || m_TreeView1->rootSelected())
        return;
    const QString folder = m_TreeView1->folderOf(node);
    m_favorites.deleteFolder(folder);
    if (!QFileInfo::exists(folder)) {
        QTreeWidgetItem *parentNode = node->parent();
        delete node;
        m_TreeView1->setCurrentItem(parentNode ? parentNode : m_TreeView1->rootNode());
    }
}

void TFavorite::MoveClick()
{
    QTreeWidgetItem *node = m_TreeView1->currentItem();
    if (m_listContext || !node || m_TreeView1->rootSelected())
        return;
    const std::optional<QString> destination = m_askDestination(this);
    if (!destination)
        return;
    const QString source = m_TreeView1->folderOf(node);
    switch (FavoritesFolder::checkFolderMove(source, *destination)) {
    case FavoritesFolder::FolderMove::SamePath:
        m_prompts.warn(*destination + QStringLiteral(" are same!"));
        return;
    case FavoritesFolder::FolderMove::IntoItself:
        m_prompts.warn(QStringLiteral("Can not copy a sub diretory to its parent directory!"));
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
    QTreeWidgetItem *parentNode = node->parent();
    delete node;
    // The destination shows the folder it took; relisting it may remove the
    // old parent's node, so the destination is what stays selected.
    if (QTreeWidgetItem *destinationNode = m_TreeView1->nodeOf(QDir::cleanPath(*destination))) {
        m_TreeView1->relist(destinationNode);
        destinationNode->setExpanded(true);
        m_TreeView1->setCurrentItem(destinationNode);
    } else {
        m_TreeView1->setCurrentItem(parentNode ? parentNode : m_TreeView1->rootNode());
    }
}

void TFavorite::favoriteDropped(QTreeWidgetItem *node)
{
    const QString file = m_ListView1->selectedFile();
    if (!node || file.isEmpty())
        return;
    switch (m_favorites.moveFavorite(file, m_TreeView1->folderOf(node))) {
    case FavoritesFolder::FavoriteMove::ToItself:
        m_prompts.warn(QStringLiteral("You can not move URL to itself!"));
        return;
    case FavoritesFolder::FavoriteMove::Moved:
        delete m_ListView1->currentItem();
        updateButtons();
        return;
    case FavoritesFolder::FavoriteMove::Failed:
        return;
    }
}
