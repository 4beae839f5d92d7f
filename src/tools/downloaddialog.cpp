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

    auto *RadioGroup1 = new QGroupBox(QStringLiteral(" Pictures "), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    m_thumbnailsOnly = new QRadioButton(QStringLiteral("thumbnails only"), RadioGroup1);
    m_thumbnailsOnly->setObjectName(QStringLiteral("RadioButton2"));
    m_thumbnailsOnly->setChecked(true);
    m_anyPicture = new QRadioButton(QStringLiteral("any picture that meets your requirements"), RadioGroup1);
    m_anyPicture->setObjectName(QStringLiteral("RadioButton1"));
    auto *choices = new QVBoxLayout(RadioGroup1);
    choices->addWidget(m_thumbnailsOnly);
    choices->addWidget(m_anyPicture);

    auto *Button1 = new QPushButton(QStringLiteral("&Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    auto *Button2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &DownloadDialog::startDownload);
    connect(Button2, &QPushButton::clicked, this, &DownloadDialog::cancelDownload);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *column = new QVBoxLayout(this);
    column->addWidget(where);
    column->addWidget(RadioGroup1, 1);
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
