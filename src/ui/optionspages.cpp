// The pages of the Options dialog: its controls, their captions and ranges.
#include "ui/optionsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The host of the maker's home page, which names us in the agent list.
const QString kMakerDomain = QStringLiteral("lumora.brackwell.example");

template <typename W>
W *Named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QSpinBox *Spin(QWidget *parent, const char *name, int minimum, int maximum, int step = 1)
{
    auto *box = Named(new QSpinBox(parent), name);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    // A typed number outside the range comes back to the nearest bound.
    box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return box;
}

QCheckBox *Check(QWidget *parent, const char *name, const QString &caption)
{
    return Named(new QCheckBox(caption, parent), name);
}

QLineEdit *Edit(QWidget *parent, const char *name, bool masked = false)
{
    auto *edit = Named(new QLineEdit(parent), name);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QGroupBox *Group(QWidget *parent, const QString &caption)
{
    return new QGroupBox(caption, parent);
}

QLabel *Text(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// A spin box between its caption and its unit.
QHBoxLayout *SpinRow(QWidget *parent, const QString &caption, QSpinBox *box, const QString &unit = {})
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, parent));
    row->addWidget(box);
    if (!unit.isEmpty())
        row->addWidget(new QLabel(unit, parent));
    row->addStretch();
    return row;
}

QWidget *Page(QWidget *parent, QVBoxLayout *&layout)
{
    auto *page = new QWidget(parent);
    layout = new QVBoxLayout(page);
    return page;
}
} // namespace

QWidget *TForm4::buildNamesPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = Page(this, layout);

    QGroupBox *directory = Group(page, QStringLiteral(" Directory "));
    auto *directoryLayout = new QVBoxLayout(directory);
    m_Edit1 = Edit(directory, "Edit1");
    m_Edit1->setReadOnly(true);
    m_browseButton = Named(new QPushButton(QStringLiteral("Browse..."), directory), "BrowseButton");
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_Edit1);
    folderRow->addWidget(m_browseButton);
    directoryLayout->addLayout(folderRow);
    directoryLayout->addWidget(Text(directory, QStringLiteral("(It is the root directory  where you store your pictures.)")));
    auto *subdirectory = new QFormLayout;
    m_Edit9 = Edit(directory, "Edit9");
    m_Edit9->setPlaceholderText(QStringLiteral("(empty: one named after each search)"));
    subdirectory->addRow(QStringLiteral("Subdirectory"), m_Edit9);
    directoryLayout->addLayout(subdirectory);
    layout->addWidget(directory);

    QGroupBox *names = Group(page, QStringLiteral(" Picture Names "));
    auto *namesLayout = new QVBoxLayout(names);
    m_RadioButton1 = Named(new QRadioButton(QStringLiteral("Save the pictures with original names"), names), "RadioButton1");
    m_RadioButton2 = Named(new QRadioButton(QStringLiteral("Stamp the picture names with time info"), names), "RadioButton2");
    namesLayout->addWidget(m_RadioButton1);
    namesLayout->addWidget(m_RadioButton2);
    layout->addWidget(names);

    QGroupBox *disk = Group(page, QStringLiteral(" Hard Disk "));
    auto *diskLayout = new QGridLayout(disk);
    diskLayout->addWidget(new QLabel(QStringLiteral("Your free hard disk space is :"), disk), 0, 0);
    m_Label8 = Named(new QLabel(disk), "Label8");
    diskLayout->addWidget(m_Label8, 0, 1);
    diskLayout->addWidget(Text(disk, QStringLiteral("(Free hard disk space should be above 10 M.)")), 1, 0, 1, 2);
    layout->addWidget(disk);
    layout->addStretch();
    return page;
}

QWidget *TForm4::buildSearchPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = Page(this, layout);

    QGroupBox *depth = Group(page, QStringLiteral(" Depth "));
    auto *depthLayout = new QGridLayout(depth);
    m_SpinEdit2 = Spin(depth, "SpinEdit2", 1, 10);
    m_SpinEdit10 = Spin(depth, "SpinEdit10", 0, 2);
    depthLayout->addLayout(SpinRow(depth, QStringLiteral("Max Depth"), m_SpinEdit2), 0, 0);
    depthLayout->addLayout(SpinRow(depth, QStringLiteral("Extended Depth"), m_SpinEdit10), 1, 0);
    m_CheckBox11 = Check(depth, "CheckBox11", QStringLiteral("Enabled auto detect"));
    depthLayout->addWidget(m_CheckBox11, 2, 0);
    depthLayout->addWidget(Text(depth, QStringLiteral("If you can not get big pictures,\nclick the button below")), 0, 1, 2, 1);
    auto *bigPictures = Named(new QPushButton(QStringLiteral("Get big pictures"), depth), "BitBtn1");
    depthLayout->addWidget(bigPictures, 2, 1);
    connect(bigPictures, &QPushButton::clicked, this, [this] {
        if (m_SpinEdit10->value() == 0)
            m_SpinEdit10->setValue(1);
    });
    layout->addWidget(depth);

    m_CheckBox13 = Check(page, "CheckBox13", QStringLiteral("Always proccess picture with higher priority"));
    layout->addWidget(m_CheckBox13);
    m_skipDuplicates = Check(page, "SkipDuplicates", QStringLiteral("Do not save a picture whose bytes were saved already"));
    m_skipDuplicates->setToolTip(QStringLiteral("It is recorded as a duplicate of the saved one and counted apart."));
    layout->addWidget(m_skipDuplicates);

    QGroupBox *pictures = Group(page, QStringLiteral(" Pictures "));
    auto *picturesLayout = new QGridLayout(pictures);
    m_CheckBox1 = Check(pictures, "CheckBox1", QStringLiteral("Jpeg"));
    m_CheckBox2 = Check(pictures, "CheckBox2", QStringLiteral("Gif"));
    m_CheckBox15 = Check(pictures, "CheckBox15", QStringLiteral("Png"));
    m_CheckBox15->setChecked(true);
    // Independent of the rule that keeps Jpeg or Gif checked.
    m_CheckBox16 = Check(pictures, "CheckBox16", QStringLiteral("WebP"));
    m_CheckBox17 = Check(pictures, "CheckBox17", QStringLiteral("AVIF"));
    auto *types = new QHBoxLayout;
    types->addWidget(m_CheckBox1);
    types->addWidget(m_CheckBox2);
    types->addWidget(m_CheckBox15);
    types->addWidget(m_CheckBox16);
    types->addWidget(m_CheckBox17);
    types->addStretch();
    picturesLayout->addLayout(types, 0, 0, 1, 2);
    m_SpinEdit1 = Spin(pictures, "SpinEdit1", 0, 100);
    m_SpinEdit6 = Spin(pictures, "SpinEdit6", 200, 1000000, 100);
    m_SpinEdit3 = Spin(pictures, "SpinEdit3", 0, 1000, 5);
    m_SpinEdit4 = Spin(pictures, "SpinEdit4", 0, 1000, 5);
    picturesLayout->addLayout(SpinRow(pictures, QStringLiteral("Size       Min"), m_SpinEdit1, QStringLiteral("KB")), 1, 0);
    picturesLayout->addLayout(SpinRow(pictures, QStringLiteral("Max"), m_SpinEdit6, QStringLiteral("KB")), 1, 1);
    picturesLayout->addLayout(SpinRow(pictures, QStringLiteral("Width    Min"), m_SpinEdit3, QStringLiteral("Pixels")), 2, 0);
    picturesLayout->addLayout(SpinRow(pictures, QStringLiteral("Height   Min"), m_SpinEdit4, QStringLiteral("Pixels")), 3, 0);
    connect(m_CheckBox1, &QCheckBox::clicked, this, &TForm4::JpegClicked);
    connect(m_CheckBox2, &QCheckBox::clicked, this, &TForm4::GifOrPngClicked);
    connect(m_CheckBox15, &QCheckBox::clicked, this, &TForm4::GifOrPngClicked);
    layout->addWidget(pictures);
    layout->addStretch();
    return page;
}

QWidget *TForm4::buildConnectionPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = Page(this, layout);

    QGroupBox *threads = Group(page, QStringLiteral(" Threads "));
    auto *threadsLayout = new QGridLayout(threads);
    m_SpinEdit5 = Spin(threads, "SpinEdit5", 2, 8);
    threadsLayout->addLayout(SpinRow(threads, QStringLiteral("Max Threads"), m_SpinEdit5), 0, 0, 1, 2);
    threadsLayout->addWidget(Text(threads, QStringLiteral("If there are mosaic in your downloaded \npictures, click the right button.")), 1, 0);
    auto *mosaic = Named(new QPushButton(QStringLiteral("Avoid mosaic"), threads), "SpeedButton3");
    threadsLayout->addWidget(mosaic, 1, 1);
    connect(mosaic, &QPushButton::clicked, this, [this] { m_SpinEdit5->setValue(3); });
    layout->addWidget(threads);

    QGroupBox *server = Group(page, QStringLiteral(" Server "));
    auto *serverLayout = new QGridLayout(server);
    m_TrackBar2 = Named(new QSlider(Qt::Horizontal, server), "TrackBar2");
    m_TrackBar2->setRange(10, 300);
    m_TrackBar2->setSingleStep(2);
    m_TrackBar2->setPageStep(1);
    m_Label16 = Named(new QLabel(server), "Label16");
    serverLayout->addWidget(new QLabel(QStringLiteral("Timeout "), server), 0, 0);
    serverLayout->addWidget(m_TrackBar2, 0, 1);
    serverLayout->addWidget(m_Label16, 0, 2);
    serverLayout->addWidget(new QLabel(QStringLiteral("Sec"), server), 0, 3);
    serverLayout->addWidget(Text(server, QStringLiteral("(If the web site you access does not response within Timeout,\n"
                                                        "the connnection of the thread will be interrupted.)")),
                            1, 0, 1, 4);
    connect(m_TrackBar2, &QSlider::valueChanged, this, &TForm4::timeoutMoved);
    layout->addWidget(server);

    QGroupBox *politeness = Group(page, QStringLiteral(" Politeness "));
    auto *politenessLayout = new QVBoxLayout(politeness);
    m_hostSlotsBox = Spin(politeness, "HostSlots", 0, 8);
    m_hostSlotsBox->setSpecialValueText(QStringLiteral("As many as threads"));
    politenessLayout->addLayout(SpinRow(politeness, QStringLiteral("Requests at once to one host"), m_hostSlotsBox));
    m_hostDelayBox = Spin(politeness, "HostDelay", 0, 600000, 100);
    politenessLayout->addLayout(
        SpinRow(politeness, QStringLiteral("Wait between requests to one host"), m_hostDelayBox, QStringLiteral("ms")));
    m_robotsBox = Check(politeness, "Robots", QStringLiteral("Obey robots.txt (off by default)"));
    politenessLayout->addWidget(m_robotsBox);
    politenessLayout->addWidget(Text(politeness, QStringLiteral("By default every thread may ask the same host, "
                                                                "without waiting, and robots.txt is not read. "
                                                                "A server that answers 429 or 503 with Retry-After "
                                                                "is always left alone for that time.")));
    layout->addWidget(politeness);
    layout->addStretch();
    return page;
}

QWidget *TForm4::buildLoginPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = Page(this, layout);

    auto *login = new QFormLayout;
    m_Edit2 = Edit(page, "Edit2");
    m_MaskEdit1 = Edit(page, "MaskEdit1", true);
    login->addRow(QStringLiteral("User Name:"), m_Edit2);
    login->addRow(QStringLiteral("Password:"), m_MaskEdit1);
    layout->addLayout(login);

    m_CheckBox3 = Check(page, "CheckBox3", QStringLiteral("Utilize Proxy Server"));
    connect(m_CheckBox3, &QCheckBox::clicked, this, &TForm4::proxyFieldsFollowProxy);
    layout->addWidget(m_CheckBox3);

    QGroupBox *proxy = Group(page, QStringLiteral(" Proxy Server "));
    auto *proxyLayout = new QFormLayout(proxy);
    m_Edit4 = Edit(proxy, "Edit4");
    m_Edit5 = Edit(proxy, "Edit5");
    m_Edit6 = Edit(proxy, "Edit6");
    m_MaskEdit2 = Edit(proxy, "MaskEdit2", true);
    proxyLayout->addRow(QStringLiteral("Address:"), m_Edit4);
    proxyLayout->addRow(QStringLiteral("Port:"), m_Edit5);
    proxyLayout->addRow(QStringLiteral("User Name:"), m_Edit6);
    proxyLayout->addRow(QStringLiteral("Password:"), m_MaskEdit2);
    layout->addWidget(proxy);
    layout->addStretch();
    return page;
}

QWidget *TForm4::buildContentsPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = Page(this, layout);

    QGroupBox *url = Group(page, QStringLiteral(" URL "));
    auto *urlLayout = new QHBoxLayout(url);
    m_RadioButton3 = Named(new QRadioButton(QStringLiteral("All URLs"), url), "RadioButton3");
    m_RadioButton4 = Named(new QRadioButton(QStringLiteral("Within The Web"), url), "RadioButton4");
    urlLayout->addWidget(m_RadioButton3);
    urlLayout->addWidget(m_RadioButton4);
    layout->addWidget(url);

    m_CheckBox10 = Check(page, "CheckBox10", QStringLiteral("Enable Text Limitation"));
    connect(m_CheckBox10, &QCheckBox::clicked, this, &TForm4::keywordFieldsFollowLimitation);
    layout->addWidget(m_CheckBox10);

    QGroupBox *keywords = Group(page, QStringLiteral(" Keywords "));
    auto *keywordsLayout = new QFormLayout(keywords);
    m_Edit3 = Edit(keywords, "Edit3");
    m_Edit7 = Edit(keywords, "Edit7");
    keywordsLayout->addRow(QStringLiteral("Include"), m_Edit3);
    keywordsLayout->addRow(QStringLiteral("Exclude"), m_Edit7);
    keywordsLayout->addRow(Text(keywords, QStringLiteral("(Every two keywords above should be divided by SPACE.) ")));
    layout->addWidget(keywords);
    layout->addStretch();
    return page;
}

QWidget *TForm4::buildSystemPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = Page(this, layout);

    QGroupBox *history = Group(page, QStringLiteral(" History  "));
    auto *historyLayout = new QVBoxLayout(history);
    m_SpinEdit7 = Spin(history, "SpinEdit7", 6, 30);
    m_SpinEdit9 = Spin(history, "SpinEdit9", 6, 10);
    historyLayout->addLayout(SpinRow(history, QStringLiteral("URL History Max Number"), m_SpinEdit7));
    historyLayout->addLayout(SpinRow(history, QStringLiteral("Site History  Max Number"), m_SpinEdit9));
    m_CheckBox7 = Check(history, "CheckBox7", QStringLiteral("Clear All History After Exit"));
    historyLayout->addWidget(m_CheckBox7);
    layout->addWidget(history);

    QGroupBox *mySearch = Group(page, QStringLiteral(" My Search  "));
    auto *mySearchLayout = new QVBoxLayout(mySearch);
    m_SpinEdit8 = Spin(mySearch, "SpinEdit8", 10, 30);
    mySearchLayout->addLayout(SpinRow(mySearch, QStringLiteral("Max Number"), m_SpinEdit8));
    layout->addWidget(mySearch);

    QGroupBox *deletion = Group(page, QStringLiteral(" Delete Pictures "));
    auto *deletionLayout = new QVBoxLayout(deletion);
    m_CheckBox8 = Check(deletion, "CheckBox8", QStringLiteral("Delete Thumbnails Before Downloading Big Size Pictures"));
    m_CheckBox9 = Check(deletion, "CheckBox9", QStringLiteral("Delete All Included Pictures When Deleting My Search Items"));
    deletionLayout->addWidget(m_CheckBox8);
    deletionLayout->addWidget(m_CheckBox9);
    layout->addWidget(deletion);
    layout->addStretch();
    return page;
}

QWidget *TForm4::buildThumbnailsPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = Page(this, layout);

    m_SpinEdit11 = Spin(page, "SpinEdit11", 10, 500, 10);
    layout->addLayout(SpinRow(page, QStringLiteral("Max"), m_SpinEdit11, QStringLiteral("pictures on each page")));

    m_thumbnailGroup = Named(Group(page, QStringLiteral("  Thumbnail Size  ")), "ThumbnailSizeGroup");
    auto *sizeLayout = new QGridLayout(m_thumbnailGroup);
    m_TrackBar1 = Named(new QSlider(Qt::Horizontal, m_thumbnailGroup), "TrackBar1");
    m_TrackBar3 = Named(new QSlider(Qt::Vertical, m_thumbnailGroup), "TrackBar3");
    for (QSlider *slider : {m_TrackBar1, m_TrackBar3})
        slider->setRange(40, 170);
    // Downward grows the height, as the preview grows downward.
    m_TrackBar3->setInvertedAppearance(true);
    m_TrackBar3->setInvertedControls(true);

    // The preview is placed by hand inside its frame, and may stand over its
    // edges: no layout.
    m_Panel1 = Named(new QFrame(m_thumbnailGroup), "Panel1");
    static_cast<QFrame *>(m_Panel1)->setFrameShape(QFrame::Panel);
    static_cast<QFrame *>(m_Panel1)->setFrameShadow(QFrame::Sunken);
    m_Panel1->setFixedSize(201, 153);
    m_Panel2 = Named(new QFrame(m_Panel1), "Panel2");
    static_cast<QFrame *>(m_Panel2)->setFrameShape(QFrame::Box);
    m_Panel2->setAutoFillBackground(true);
    m_Panel2->setBackgroundRole(QPalette::Base);

    // Each slider as long as the side of the frame it sizes.
    m_TrackBar1->setFixedWidth(m_Panel1->width());
    m_TrackBar3->setFixedHeight(m_Panel1->height());
    sizeLayout->addWidget(m_TrackBar1, 0, 1);
    sizeLayout->addWidget(m_TrackBar3, 1, 0);
    sizeLayout->addWidget(m_Panel1, 1, 1);
    sizeLayout->setColumnStretch(2, 1);
    connect(m_TrackBar1, &QSlider::valueChanged, this, &TForm4::thumbnailWidthMoved);
    connect(m_TrackBar3, &QSlider::valueChanged, this, &TForm4::thumbnailHeightMoved);
    layout->addWidget(m_thumbnailGroup);
    layout->addStretch();
    return page;
}

QWidget *TForm4::buildAdvancedPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = Page(this, layout);

    QGroupBox *agent = Group(page, QStringLiteral(" Agent "));
    auto *agentLayout = new QFormLayout(agent);
    m_ComboBox1 = Named(new QComboBox(agent), "ComboBox1");
    m_ComboBox1->setEditable(true);
    // A typed agent is taken as it is, never added to the list.
    m_ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    QStringList agents;
    for (const char *name : {"Lumora-Snaprill", "Lumora", "Snaprill"})
        agents << QStringLiteral("%1 (%2)").arg(QLatin1String(name), kMakerDomain);
    for (const char *name : {"Mozilla/Mozilla/4.0 (compatible)", "Mozilla/Mozilla/3.0 (compatible)",
                             "Mozilla/Mozilla/2.0 (compatible)", "Mozilla/Mozilla/1.0 (compatible)",
                             "Internet Explorer 6.0", "Internet Explorer 5.0", "Internet Explorer 4.0",
                             "Internet Explorer 3.0", "Internet Explorer 2.0", "Netscape 7.0", "Netscape 6.0",
                             "Netscape 5.0", "Netscape 4.0", "Netscape 3.0", "Netscape 2.0"})
        agents << QLatin1String(name);
    m_ComboBox1->addItems(agents);
    agentLayout->addRow(QStringLiteral("Name"), m_ComboBox1);
    layout->addWidget(agent);

    QGroupBox *javascript = Group(page, QStringLiteral(" Javascript "));
    javascript->setEnabled(false);
    auto *javascriptLayout = new QVBoxLayout(javascript);
    m_CheckBox12 = Check(javascript, "CheckBox12", QStringLiteral("Enable Javascript Intepretor"));
    javascriptLayout->addWidget(m_CheckBox12);
    layout->addWidget(javascript);

    QGroupBox *system = Group(page, QStringLiteral(" Set the parameters below as the system parameters "));
    auto *systemLayout = new QVBoxLayout(system);
    auto *pages = Named(new QListWidget(system), "CheckListBox1");
    for (const char *name : {"Directory/Picture Names", "Search", "Connection", "Log in", "Contents"}) {
        auto *item = new QListWidgetItem(QLatin1String(name), pages);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    pages->setMaximumHeight(pages->sizeHintForRow(0) * 5 + 2 * pages->frameWidth() + 4);
    systemLayout->addWidget(pages);
    layout->addWidget(system);

    QGroupBox *database = Group(page, QStringLiteral("Database access threads "));
    auto *databaseLayout = new QVBoxLayout(database);
    m_CheckBox14 = Check(database, "CheckBox14", QStringLiteral("Enable multi-thread"));
    databaseLayout->addWidget(m_CheckBox14);
    layout->addWidget(database);
    layout->addStretch();
    return page;
}
