/*
 * Saves a page address as a favourite. The person edits the suggested name and picks a folder in
 * the tree, which the constructor fills last. New makes a folder through newFavoriteFolder and
 * asks for its name through m_askName, which a caller can swap with setFolderNameAsker. OK cleans
 * the name and writes the favourite; only a successful write closes the dialog and fills savedName
 * and savedFile.
 */
#include "ui/addtofavoritedialog.h"

#include "ui/favoritesfolder.h"
#include "platform/userprompts.h"
#include "ui/favoritefoldertree.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddToFavoriteDialog::AddToFavoriteDialog(const FavoritesFolder &favorites, UserPrompts &prompts,
                                         const QString &pageTitle, const QByteArray &address, QWidget *parent)
    : QDialog(parent)
    , m_favorites(favorites)
    , m_prompts(prompts)
    , m_address(address)
    , m_askName(askWithNewPathDialog(prompts))
{
    setObjectName(QStringLiteral("AddToFavorite"));
    setWindowTitle(QStringLiteral("Add To Favorites"));

    auto *nameLabel = new QLabel(QStringLiteral("Name:"), this);
    m_title = new QLineEdit(pageTitle, this);
    m_title->setObjectName(QStringLiteral("Edit1"));
    nameLabel->setBuddy(m_title);
    auto *treeLabel = new QLabel(QStringLiteral("Create in:"), this);
    m_folderTree = new FavoriteFolderTree(favorites, this);
    m_folderTree->setObjectName(QStringLiteral("TreeView1"));
    treeLabel->setBuddy(m_folderTree);

    m_ok = new QPushButton(QStringLiteral("&Ok"), this);
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_new = new QPushButton(QStringLiteral("&New"), this);
    connect(m_ok, &QPushButton::clicked, this, &AddToFavoriteDialog::saveFavorite);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_new, &QPushButton::clicked, this, &AddToFavoriteDialog::createFolder);
    // A favourite needs a name to have a file.
    auto nameGiven = [this] { m_ok->setEnabled(!m_title->text().trimmed().isEmpty()); };
    connect(m_title, &QLineEdit::textChanged, this, nameGiven);
    // Run once here, so OK starts disabled when the page title given is blank.
    nameGiven();

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_new);
    buttons->addStretch();
    auto *grid = new QGridLayout(this);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_title, 1, 0);
    grid->addWidget(treeLabel, 2, 0);
    grid->addWidget(m_folderTree, 3, 0);
    grid->addLayout(buttons, 0, 1, 4, 1);
    setFixedSize(406, 302);

    m_folderTree->build();
}

void AddToFavoriteDialog::createFolder()
{
    newFavoriteFolder(*m_folderTree, m_favorites, m_prompts, m_askName, this);
}

void AddToFavoriteDialog::saveFavorite()
{
    // The file is made from the cleaned name, not the typed one, and the warning below names the
    // same path.
    const QString name = FavoritesFolder::cleanFavoriteName(m_title->text());
    const QString file = m_favorites.addFavorite(m_folderTree->selectedFolder(), name, m_address);
    // An empty path means the write failed: the person is warned with the file that was tried, and
    // the dialog stays open for another folder or name.
    if (file.isEmpty()) {
        m_prompts.warn(QStringLiteral("Cannot write ")
                       + FavoritesFolder::favoriteFile(m_folderTree->selectedFolder(), name));
        return;
    }
    // Set before accept, so a caller reading them after exec sees this favourite.
    m_savedName = name;
    m_savedFile = file;
    accept();
}
