#include "tools/downloaddialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DownloadDialog::DownloadDialog(const QString &address, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                  | Qt::WindowStaysOnTopHint)
    , m_address(address)
{
    setObjectName(QStringLiteral("TForm555"));
    setWindowTitle(QStringLiteral("Download"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the last window but this one still ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Escape and the title bar's close go the way of "&Cancel".
    connect(this, &QDialog::finished, this, &QObject::deleteLater);

    // Which address the choice is about, since several may be open.
    auto *where = new QLabel(fontMetrics().elidedText(address, Qt::ElideMiddle, 320), this);
    where->setObjectName(QStringLiteral("startAddress"));
    where->setToolTip(address);

    auto *pictureKindGroup = new QGroupBox(QStringLiteral(" Pictures "), this);
    pictureKindGroup->setObjectName(QStringLiteral("RadioGroup1"));
    m_thumbnailsOnly = new QRadioButton(QStringLiteral("thumbnails only"), pictureKindGroup);
    m_thumbnailsOnly->setObjectName(QStringLiteral("RadioButton2"));
    m_thumbnailsOnly->setChecked(true);
    m_anyPicture = new QRadioButton(QStringLiteral("any picture that meets your requirements"), pictureKindGroup);
    m_anyPicture->setObjectName(QStringLiteral("RadioButton1"));
    auto *choices = new QVBoxLayout(pictureKindGroup);
    choices->addWidget(m_thumbnailsOnly);
    choices->addWidget(m_anyPicture);

    auto *okButton = new QPushButton(QStringLiteral("&Ok"), this);
    okButton->setObjectName(QStringLiteral("Button1"));
    okButton->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("Button2"));
    connect(okButton, &QPushButton::clicked, this, &DownloadDialog::startDownload);
    connect(cancelButton, &QPushButton::clicked, this, &DownloadDialog::cancelDownload);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *column = new QVBoxLayout(this);
    column->addWidget(where);
    column->addWidget(pictureKindGroup, 1);
    column->addLayout(buttons);
    // The design's client size, larger only where the fonts need it.
    resize(QSize(224, 158).expandedTo(sizeHint()));
}

void DownloadDialog::startDownload()
{
    const bool thumbnails = m_thumbnailsOnly->isChecked();
    // Gone before the search starts: a search's own questions must not
    // stand behind a dialog that stays on top.
    hide();
    Q_EMIT downloadChosen(m_address, thumbnails);
    close();
}

void DownloadDialog::cancelDownload()
{
    close();
}
