/*
 * Lets the user pick a favourite from a folder tree beside a favourite list. Selecting a folder
 * fills the list and disables Ok; selecting a favourite enables Ok. Ok or a double-click records
 * the selected file in m_chosenFile and accepts, and callers read chosenFile after exec.
 */
#include "ui/geturldialog.h"

#include "ui/favoritefoldertree.h"
#include "ui/favoritelist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

GetUrlDialog::GetUrlDialog(const FavoritesFolder &favorites, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Geturlform"));
    setWindowTitle(QStringLiteral("Get from Favorites"));
    auto *hint = new QLabel(QStringLiteral("Double-click the favorite you want, or select it and click Ok"), this);
    hint->setWordWrap(true);

    auto *splitter = new QSplitter(this);
    m_folderTree = new FavoriteFolderTree(favorites, splitter);
    m_folderTree->setObjectName(QStringLiteral("TreeView1"));
    m_favoriteList = new FavoriteList(favorites, 150, splitter);
    m_favoriteList->setObjectName(QStringLiteral("ListView1"));
    // The tree starts 113 pixels wide and the list gets the rest of the 427-pixel dialog; the
    // stretch factor gives any extra width to the list.
    splitter->setSizes({113, 427 - 113});
    splitter->setStretchFactor(1, 1);

    m_ok = new QPushButton(QStringLiteral("&Ok"), this);
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    connect(m_ok, &QPushButton::clicked, this, &GetUrlDialog::acceptSelectedFavorite);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(m_folderTree, &FavoriteFolderTree::folderSelected, m_favoriteList, &FavoriteList::showFolder);
    connect(m_folderTree, &FavoriteFolderTree::folderSelected, this, [this] { m_ok->setEnabled(false); });
    connect(m_favoriteList, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_ok->setEnabled(!m_favoriteList->selectedName().isEmpty()); });
    connect(m_favoriteList, &QTreeWidget::itemDoubleClicked, this, &GetUrlDialog::acceptSelectedFavorite);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *column = new QVBoxLayout(this);
    column->addWidget(hint);
    column->addWidget(splitter, 1);
    column->addLayout(buttons);
    resize(427, 273);
    // Built last, after the connections, so any folderSelected it emits already reaches the list
    // and the Ok button.
    m_folderTree->build();
}

void GetUrlDialog::acceptSelectedFavorite()
{
    m_chosenFile = m_favoriteList->selectedFile();
    // With nothing selected the dialog stays open and the chosen file stays empty.
    if (!m_chosenFile.isEmpty())
        accept();
}
