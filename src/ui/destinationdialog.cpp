#include "ui/destinationdialog.h"

#include "ui/favoritefoldertree.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TDestination::TDestination(const FavoritesFolder &favorites, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Destination"));
    setWindowTitle(QStringLiteral("Destination"));
    m_TreeView1 = new FavoriteFolderTree(favorites, this);
    m_TreeView1->setObjectName(QStringLiteral("TreeView1"));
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
    column->addWidget(m_TreeView1);
    column->addLayout(buttons);
    resize(371, 274);
    m_TreeView1->build();
}

QString TDestination::destination() const
{
    return m_TreeView1->selectedFolder();
}
