/*
 * Shows the program's icon, name and version and a link to the home page it is given, with a
 * single OK button that accepts the dialog. The layout is measured once, and the window is fixed
 * at that size.
 */
#include "ui/aboutdialog.h"

#include "ui/icons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

AboutDialog::AboutDialog(const QString &homePage, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));

    auto *icon = new QLabel(this);
    icon->setPixmap(appIcon().pixmap(48, 48));
    auto *product = new QLabel(QStringLiteral("<b>Lumora</b>"), this);
    product->setObjectName(QStringLiteral("ProductName"));
    auto *version = new QLabel(QStringLiteral("<b>Version %1</b> (SR 100)").arg(QStringLiteral(LUMORA_VERSION)), this);
    version->setObjectName(QStringLiteral("Version"));
    // The address is HTML-escaped before it goes into both the href and the link text, so a
    // character such as & or a quote cannot break the anchor markup.
    auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(homePage.toHtmlEscaped()), this);
    link->setObjectName(QStringLiteral("HomePage"));
    // The desktop's browser opens it; a failure to start one is not told.
    link->setOpenExternalLinks(true);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    // The icon spans the three text rows, and the button box takes the fourth row across both
    // columns.
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(product, 0, 1);
    grid->addWidget(version, 1, 1);
    grid->addWidget(link, 2, 1);
    grid->addWidget(buttons, 3, 0, 1, 2);
    setFixedSize(sizeHint());
}
