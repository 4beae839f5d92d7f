#include "ui/optionsdialog.h"

#include "ui/optionsfigures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

TForm4::TForm4(const SearchParameters &parameters, const SystemSettings &settings, OptionsSession &session,
               qint64 freeBytes, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_parameters(parameters)
    , m_settings(settings)
    , m_session(session)
    , m_chooseFolder([](QWidget *parent, const QString &current) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Pictures Folder"), current);
    })
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Options"));

    m_PageControl1 = new QTabWidget(this);
    m_PageControl1->setObjectName(QStringLiteral("PageControl1"));
    m_PageControl1->addTab(buildNamesPage(), QStringLiteral("  Directory/Picture Names  "));
    m_PageControl1->addTab(buildSearchPage(), QStringLiteral("    Search    "));
    m_PageControl1->addTab(buildConnectionPage(), QStringLiteral("   Connection  "));
    m_PageControl1->addTab(buildLoginPage(), QStringLiteral("     Log in     "));
    m_PageControl1->addTab(buildContentsPage(), QStringLiteral("      Contents       "));
    m_PageControl1->addTab(buildSystemPage(), QStringLiteral("      *System*    "));
    m_PageControl1->addTab(buildThumbnailsPage(), QStringLiteral("    *Thumbnails*     "));
    m_PageControl1->addTab(buildAdvancedPage(), QStringLiteral("  *Advanced*   "));

    m_CheckBox6 = new QCheckBox(QStringLiteral("Show this form before download"), this);
    m_CheckBox6->setObjectName(QStringLiteral("CheckBox6"));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TForm4::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TForm4::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_PageControl1);
    layout->addWidget(m_CheckBox6);
    layout->addWidget(buttons);

    connect(m_browseButton, &QPushButton::clicked, this, &TForm4::browseForRootFolder);

    m_ComboBox1->setEditText(m_settings.agent);
    {
        const QSignalBlocker blockWidth(m_TrackBar1);
        const QSignalBlocker blockHeight(m_TrackBar3);
        m_TrackBar1->setValue(m_settings.tw);
        m_TrackBar3->setValue(m_settings.th);
    }
    const QSize preview = PreviewSizeOnCreation(m_TrackBar1->value(), m_TrackBar3->value());
    m_Panel2->setGeometry(CentredOffset(m_Panel1->width(), preview.width()),
                          CentredOffset(m_Panel1->height(), preview.height()), preview.width(), preview.height());
    showThumbnailCaption();

    fill(freeBytes);

    setFixedSize(sizeHint().expandedTo(QSize(387, 436)));
    const QScreen *desktop = parent ? parent->screen() : screen();
    if (desktop) {
        QRect frame(QPoint(), size());
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
}

TForm4::~TForm4()
{
    m_session.pageIndex = m_PageControl1->currentIndex();
}

void TForm4::fill(qint64 freeBytes)
{
    const SearchParameters &p = m_parameters;
    const SystemSettings &s = m_settings;
    m_SpinEdit10->setValue(p.extendedlevel);
    m_SpinEdit11->setValue(s.a3);
    m_PageControl1->setCurrentIndex(m_session.pageIndex);
    m_Label8->setText(FreeSpaceText(freeBytes));
    m_Edit9->setText(p.subdirectory);
    m_Edit2->setText(p.login_user);
    m_MaskEdit1->setText(p.login_password);
    m_CheckBox3->setChecked(p.proxy_enabled);
    proxyFieldsFollowProxy();
    m_Edit4->setText(p.proxy_address);
    m_Edit5->setText(p.proxy_port);
    m_Edit6->setText(p.proxy_user);
    m_MaskEdit2->setText(p.proxy_password);
    m_SpinEdit2->setValue(p.max_level);
    m_SpinEdit1->setValue(p.size);
    m_SpinEdit6->setValue(p.size1);
    m_SpinEdit3->setValue(p.width);
    m_SpinEdit4->setValue(p.height);
    m_TrackBar2->setValue(p.timeout);
    m_CheckBox1->setChecked(p.jpg);
    m_CheckBox2->setChecked(p.gif);
    m_CheckBox16->setChecked(p.webp);
    m_CheckBox17->setChecked(p.avif);
    m_Edit1->setText(p.root_directory);
    timeoutMoved();
    m_RadioButton1->setChecked(!p.save_mode);
    m_RadioButton2->setChecked(p.save_mode);
    m_SpinEdit5->setValue(p.thread_num);
    m_RadioButton3->setChecked(p.urllink);
    m_RadioButton4->setChecked(!p.urllink);
    m_CheckBox10->setChecked(p.selecttext);
    m_Edit3->setText(p.includestext);
    m_Edit7->setText(p.notincludestext);
    m_SpinEdit7->setValue(s.urlhisnum);
    m_SpinEdit8->setValue(s.searchhisnum);
    m_SpinEdit9->setValue(s.sitehisnum);
    m_CheckBox7->setChecked(s.clearallafterexit);
    keywordFieldsFollowLimitation();
    m_CheckBox8->setChecked(s.isdeletethumb);
    m_CheckBox9->setChecked(s.isdeletepic);
    m_CheckBox6->setChecked(s.isshowoption);
    m_CheckBox12->setChecked(s.a2);
    m_CheckBox13->setChecked(p.ispicfirst);
    m_skipDuplicates->setChecked(p.skipduplicates);
    m_CheckBox14->setChecked(p.ismultithreaddb);
    m_hostSlotsBox->setValue(p.hostslots);
    m_hostDelayBox->setValue(p.hostdelay);
    m_robotsBox->setChecked(p.robots);
}

void TForm4::accept()
{
    takeValues();
    QDialog::accept();
}

void TForm4::takeValues()
{
    SearchParameters &p = m_parameters;
    SystemSettings &s = m_settings;
    s.agent = m_ComboBox1->currentText();
    m_session.autoDetect = m_CheckBox11->isChecked();
    p.subdirectory = StoredSubdirectory(m_Edit9->text());
    p.extendedlevel = m_SpinEdit10->value();
    s.isshowoption = m_CheckBox6->isChecked();

    p.max_level = m_SpinEdit2->value();
    p.jpg = m_CheckBox1->isChecked();
    p.gif = m_CheckBox2->isChecked();
    p.webp = m_CheckBox16->isChecked();
    p.avif = m_CheckBox17->isChecked();
    p.size = m_SpinEdit1->value();
    p.size1 = m_SpinEdit6->value();
    p.width = m_SpinEdit3->value();
    p.height = m_SpinEdit4->value();
    s.a3 = m_SpinEdit11->value();
    p.timeout = m_TrackBar2->value();
    p.root_directory = m_Edit1->text();
    p.save_mode = !m_RadioButton1->isChecked();

    // Blank fields turn the login off but keep the previous name and
    // password, which the next showing offers again.
    if (m_Edit2->text().trimmed().isEmpty() && m_MaskEdit1->text().trimmed().isEmpty()) {
        p.login_enabled = false;
    } else {
        p.login_enabled = true;
        p.login_user = m_Edit2->text();
        p.login_password = m_MaskEdit1->text();
    }

    p.proxy_enabled = m_CheckBox3->isChecked();
    p.proxy_address = m_Edit4->text();
    p.proxy_port = m_Edit5->text();
    p.proxy_user = m_Edit6->text();
    p.proxy_password = m_MaskEdit2->text();

    p.thread_num = m_SpinEdit5->value();
    p.urllink = m_RadioButton3->isChecked();
    p.selecttext = m_CheckBox10->isChecked();
    p.includestext = m_Edit3->text();
    p.notincludestext = m_Edit7->text();

    s.urlhisnum = m_SpinEdit7->value();
    s.searchhisnum = m_SpinEdit8->value();
    s.sitehisnum = m_SpinEdit9->value();
    s.clearallafterexit = m_CheckBox7->isChecked();
    s.isdeletethumb = m_CheckBox8->isChecked();
    s.isdeletepic = m_CheckBox9->isChecked();
    s.tw = m_TrackBar1->value();
    s.th = m_TrackBar3->value();
    s.a2 = m_CheckBox12->isChecked();
    p.ispicfirst = m_CheckBox13->isChecked();
    p.skipduplicates = m_skipDuplicates->isChecked();
    p.ismultithreaddb = m_CheckBox14->isChecked();
    p.hostslots = m_hostSlotsBox->value();
    p.hostdelay = m_hostDelayBox->value();
    p.robots = m_robotsBox->isChecked();
}

void TForm4::keywordFieldsFollowLimitation()
{
    const bool on = m_CheckBox10->isChecked();
    m_Edit3->setEnabled(on);
    m_Edit7->setEnabled(on);
}

void TForm4::proxyFieldsFollowProxy()
{
    const bool on = m_CheckBox3->isChecked();
    for (QLineEdit *field : {m_Edit4, m_Edit5, m_Edit6, m_MaskEdit2})
        field->setEnabled(on);
}

// At least one of Jpeg and Gif stays checked: a search for no picture type
// would fetch pages and keep nothing.
void TForm4::JpegClicked()
{
    if (!m_CheckBox1->isChecked() && !m_CheckBox2->isChecked())
        m_CheckBox1->setChecked(true);
}

void TForm4::GifOrPngClicked()
{
    if (!m_CheckBox1->isChecked())
        m_CheckBox2->setChecked(true);
}

void TForm4::browseForRootFolder()
{
    // The folder is only ever chosen, never typed: a chosen folder exists
    // and is absolute, where a typed one could be anything.
    const QString chosen = m_chooseFolder ? m_chooseFolder(this, m_Edit1->text()) : QString();
    if (!chosen.isEmpty())
        m_Edit1->setText(QDir::cleanPath(chosen));
}

void TForm4::timeoutMoved()
{
    m_Label16->setText(QString::number(m_TrackBar2->value()));
}

void TForm4::thumbnailWidthMoved()
{
    const int width = PreviewWidthAfterMove(m_TrackBar1->value());
    m_Panel2->setGeometry(CentredOffset(m_Panel1->width(), width), m_Panel2->y(), width, m_Panel2->height());
    showThumbnailCaption();
}

void TForm4::thumbnailHeightMoved()
{
    const int height = PreviewHeightAfterMove(m_TrackBar3->value());
    m_Panel2->setGeometry(m_Panel2->x(), CentredOffset(m_Panel1->height(), height), m_Panel2->width(), height);
    showThumbnailCaption();
}

void TForm4::showThumbnailCaption()
{
    m_thumbnailGroup->setTitle(
        QStringLiteral(" Thumbnail Size:%1*%2").arg(m_TrackBar1->value()).arg(m_TrackBar3->value()));
}
