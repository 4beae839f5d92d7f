/*
 * Builds the "Destination" dialog: a favourites folder tree above Ok and Cancel buttons. Once the
 * dialog closes, the caller reads the chosen folder through destination().
 */
#include "ui/destinationdialog.h"

#include "ui/favoritefoldertree.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DestinationDialog::DestinationDialog(const FavoritesFolder &favorites, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Destination"));
    setWindowTitle(QStringLiteral("Destination"));
    m_folderTree = new FavoriteFolderTree(favorites, this);
    m_folderTree->setObjectName(QStringLiteral("TreeView1"));
    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_folderTree);
    column->addLayout(buttons);
    resize(371, 274);
    // Built only after the widgets are placed. Building selects the root, so destination() gives
    // the favourites folder until the user picks another node.
    m_folderTree->build();
}

QString DestinationDialog::destination() const
{
    return m_folderTree->selectedFolder();
}
