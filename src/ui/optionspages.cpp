// The pages of the Options dialog: its controls, their captions and ranges.
#include "ui/optionsdialog.h"

#include "search/controller/controller.h"
#include "ui/boundedspinbox.h"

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

// Gives the widget the object name that describeControls later looks it up by with findChild, so a
// name such as "Edit1" must match its entry in the tips table there. It returns the same pointer
// with its own type W, so a call can be wrapped around a constructor and still be stored in a
// typed member.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Builds every spin box of the dialog, so the range given here is also what describeControls later
// reads back to write the range line of each spin box's tooltip. The step is 1 unless a caller
// passes another, as the size and delay boxes do.
QSpinBox *Spin(QWidget *parent, const char *name, int minimum, int maximum, int step = 1)
{
    // A typed number outside the range comes back to the nearest bound.
    auto *box = named(new BoundedSpinBox(parent), name);
    // Setting the range also pulls the box's value inside it, so a box made with Spin(parent,
    // name, 2, 8) starts at 2, not at 0.
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    // Qt's default mode would restore the previous value instead; with this mode a typed 12 in a
    // box ranging 2 to 8 becomes 8.
    box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return box;
}

// A check box with its caption, named for lookup like every other control built here.
QCheckBox *check(QWidget *parent, const char *name, const QString &caption)
{
    return named(new QCheckBox(caption, parent), name);
}

// With masked set, the line edit shows placeholders instead of the characters typed; the text it
// holds is unchanged, only hidden on screen.
QLineEdit *Edit(QWidget *parent, const char *name, bool masked = false)
{
    auto *edit = named(new QLineEdit(parent), name);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// A control that has nothing to act on yet: shown for what it will be, off,
// with the reason in its tooltip.
template <typename W>
W *notAvailable(W *widget, const QString &reason)
{
    // Disabling a group box disables every child in it as well, which is why the Advanced page can
    // pass a whole group here. The tooltip, though, is set only on the widget passed, so that page
    // copies it to children by hand. The same pointer comes back so the call can wrap a
    // construction.
    widget->setEnabled(false);
    widget->setToolTip(reason);
    return widget;
}

// The caption is used exactly as given, so the spaces around each group's title stay part of the
// drawn title.
QGroupBox *group(QWidget *parent, const QString &caption)
{
    return new QGroupBox(caption, parent);
}

// Word wrap lets the long explanations break inside their group instead of widening the dialog.
QLabel *text(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// A spin box between its caption and its unit.
QHBoxLayout *SpinRow(QWidget *parent, const QString &caption, QSpinBox *box, const QString &unit = {})
{
    // The row is created without a parent; it becomes owned when the caller adds it with
    // addLayout.
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, parent));
    row->addWidget(box);
    // With no unit, for example Max Depth, the row holds only the caption and the box.
    if (!unit.isEmpty())
        row->addWidget(new QLabel(unit, parent));
    // The stretch takes the spare width, so caption, box and unit stay packed at the left edge.
    row->addStretch();
    return row;
}

// The layout is handed back through the reference so each build*Page can fill the page; passing
// the page to the QVBoxLayout constructor already installs it as the page's layout.
QWidget *newPage(QWidget *parent, QVBoxLayout *&layout)
{
    auto *page = new QWidget(parent);
    layout = new QVBoxLayout(page);
    return page;
}
} // namespace

// Builds the directory, naming and disk space controls and stores them in the dialog's members;
// like each build*Page it returns a page that the caller still has to place in the dialog.
QWidget *OptionsDialog::buildNamesPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = newPage(this, layout);

    QGroupBox *directory = group(page, QStringLiteral(" Directory "));
    auto *directoryLayout = new QVBoxLayout(directory);
    m_rootDirectory = Edit(directory, "Edit1");
    // The root folder cannot be typed; the tooltip set in describeControls points the user to
    // Browse... instead.
    m_rootDirectory->setReadOnly(true);
    m_browseButton = named(new QPushButton(QStringLiteral("Browse..."), directory), "BrowseButton");
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_rootDirectory);
    folderRow->addWidget(m_browseButton);
    directoryLayout->addLayout(folderRow);
    directoryLayout->addWidget(
        text(directory, QStringLiteral("(It is the root directory where you store your pictures.)")));
    auto *subdirectory = new QFormLayout;
    m_subdirectory = Edit(directory, "Edit9");
    // The placeholder only shows while the field is empty, so an empty value is described on
    // screen without storing any text.
    m_subdirectory->setPlaceholderText(QStringLiteral("(empty: one named after each search)"));
    subdirectory->addRow(QStringLiteral("Subdirectory"), m_subdirectory);
    directoryLayout->addLayout(subdirectory);
    layout->addWidget(directory);

    QGroupBox *names = group(page, QStringLiteral(" Picture Names "));
    auto *namesLayout = new QVBoxLayout(names);
    // Both radio buttons share the names group as parent, and Qt makes radio buttons with one
    // parent exclude each other, so exactly one naming choice can be ticked once one is set.
    m_originalNames =
        named(new QRadioButton(QStringLiteral("Save the pictures with original names"), names), "RadioButton1");
    m_timeStampedNames =
        named(new QRadioButton(QStringLiteral("Stamp the picture names with time info"), names), "RadioButton2");
    namesLayout->addWidget(m_originalNames);
    namesLayout->addWidget(m_timeStampedNames);
    layout->addWidget(names);

    QGroupBox *disk = group(page, QStringLiteral(" Hard Disk "));
    auto *diskLayout = new QGridLayout(disk);
    diskLayout->addWidget(new QLabel(QStringLiteral("Your free hard disk space is:"), disk), 0, 0);
    // The label starts with no text; freeSpaceText produces the form of figure meant for it, such
    // as "1.4 MB".
    m_freeSpace = named(new QLabel(disk), "Label8");
    diskLayout->addWidget(m_freeSpace, 0, 1);
    // The hint spans both columns of row 1, under the caption and the figure.
    diskLayout->addWidget(text(disk, QStringLiteral("(Free hard disk space should be above 10 MB.)")), 1, 0, 1, 2);
    layout->addWidget(disk);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::buildSearchPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = newPage(this, layout);

    QGroupBox *depth = group(page, QStringLiteral(" Depth "));
    auto *depthLayout = new QGridLayout(depth);
    // Max Depth runs 1 to 10, so a search always follows at least one level; Extended Depth may be
    // 0, which per its tooltip means only thumbnails that link a picture directly.
    m_maxDepth = Spin(depth, "SpinEdit2", 1, 10);
    m_extendedDepth = Spin(depth, "SpinEdit10", 0, 10);
    m_extendedDepth->setToolTip(QStringLiteral("How many pages deep Get big size pictures looks behind a thumbnail "
                                               "whose link leads to a page (1: the page it links, where galleries "
                                               "show the photo; 0: only thumbnails that link a picture)."));
    depthLayout->addLayout(SpinRow(depth, QStringLiteral("Max Depth"), m_maxDepth), 0, 0);
    depthLayout->addLayout(SpinRow(depth, QStringLiteral("Extended Depth"), m_extendedDepth), 1, 0);
    m_autoDetect = check(depth, "CheckBox11", QStringLiteral("Enable auto detect"));
    notAvailable(m_autoDetect,
                 QStringLiteral("Not available yet: the depth is not detected by itself. "
                                "Set Max Depth and Extended Depth above."));
    depthLayout->addWidget(m_autoDetect, 2, 0);
    depthLayout->addWidget(
        text(depth, QStringLiteral("If you cannot get big pictures, look one page further behind thumbnails:")), 0, 1,
        2, 1);
    auto *bigPictures = named(new QPushButton(QStringLiteral("Set Extended Depth to 1"), depth), "BitBtn1");
    depthLayout->addWidget(bigPictures, 2, 1);
    // The button only lifts 0 to 1. A value of 3 stays 3, which is what its tooltip in
    // describeControls promises by saying it changes nothing else.
    connect(bigPictures, &QPushButton::clicked, this, [this] {
        if (m_extendedDepth->value() == 0)
            m_extendedDepth->setValue(1);
    });
    layout->addWidget(depth);

    m_picturesFirst = check(page, "CheckBox13", QStringLiteral("Always process pictures with higher priority"));
    layout->addWidget(m_picturesFirst);
    m_skipDuplicates =
        check(page, "SkipDuplicates", QStringLiteral("Do not save a picture whose bytes were saved already"));
    m_skipDuplicates->setToolTip(QStringLiteral("It is recorded as a duplicate of the saved one and counted apart."));
    layout->addWidget(m_skipDuplicates);

    QGroupBox *pictures = group(page, QStringLiteral(" Pictures "));
    auto *picturesLayout = new QGridLayout(pictures);
    m_jpeg = check(pictures, "CheckBox1", QStringLiteral("JPEG"));
    m_gif = check(pictures, "CheckBox2", QStringLiteral("GIF"));
    m_png = check(pictures, "CheckBox15", QStringLiteral("PNG"));
    // PNG is shown ticked and then disabled, so the user sees it as always saved and cannot untick
    // it.
    m_png->setChecked(true);
    notAvailable(m_png, QStringLiteral("PNG pictures are always saved: they have no switch of their own yet."));
    // Independent of the rule that keeps Jpeg or Gif checked.
    m_webp = check(pictures, "CheckBox16", QStringLiteral("WebP"));
    m_avif = check(pictures, "CheckBox17", QStringLiteral("AVIF"));
    auto *types = new QHBoxLayout;
    types->addWidget(m_jpeg);
    types->addWidget(m_gif);
    types->addWidget(m_png);
    types->addWidget(m_webp);
    types->addWidget(m_avif);
    types->addStretch();
    picturesLayout->addLayout(types, 0, 0, 1, 2);
    // Min size tops out at 100 KB while max size starts at 200 KB, so the two limits can never
    // cross whatever the user types.
    m_minSize = Spin(pictures, "SpinEdit1", 0, 100);
    m_maxSize = Spin(pictures, "SpinEdit6", 200, 1000000, 100);
    m_minWidth = Spin(pictures, "SpinEdit3", 0, 1000, 5);
    m_minHeight = Spin(pictures, "SpinEdit4", 0, 1000, 5);
    // Thumbnail Max runs 1 to 100000 KB in steps of 10; its own tooltip keeps it apart from the
    // big picture limits above.
    m_thumbnailMax = Spin(pictures, "ThumbnailMax", 1, 100000, 10);
    m_thumbnailMax->setToolTip(QStringLiteral("The most a thumbnail may weigh in a thumbnails search. The other "
                                              "size limits are for the big pictures."));
    // The spaces padding the captions line up the Min boxes of the size, width and height rows by
    // eye.
    picturesLayout->addLayout(SpinRow(pictures, QStringLiteral("Size       Min"), m_minSize, QStringLiteral("KB")), 1,
                              0);
    picturesLayout->addLayout(SpinRow(pictures, QStringLiteral("Max"), m_maxSize, QStringLiteral("KB")), 1, 1);
    picturesLayout->addLayout(SpinRow(pictures, QStringLiteral("Width    Min"), m_minWidth, QStringLiteral("Pixels")),
                              2, 0);
    picturesLayout->addLayout(SpinRow(pictures, QStringLiteral("Height   Min"), m_minHeight, QStringLiteral("Pixels")),
                              3, 0);
    picturesLayout->addLayout(SpinRow(pictures, QStringLiteral("Thumbnail Max"), m_thumbnailMax, QStringLiteral("KB")),
                              2, 1);
    // The handlers are tied to clicked, which Qt emits only for a user's action and not for
    // setChecked, so a handler that ticks the other type box does not set off the other handler in
    // turn.
    connect(m_jpeg, &QCheckBox::clicked, this, &OptionsDialog::jpegClicked);
    connect(m_gif, &QCheckBox::clicked, this, &OptionsDialog::gifOrPngClicked);
    connect(m_png, &QCheckBox::clicked, this, &OptionsDialog::gifOrPngClicked);
    layout->addWidget(pictures);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::buildConnectionPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = newPage(this, layout);

    QGroupBox *threads = group(page, QStringLiteral(" Threads "));
    auto *threadsLayout = new QGridLayout(threads);
    // Max Threads runs 2 to 8; the mosaic button below sets it inside that range.
    m_maxThreads = Spin(threads, "SpinEdit5", 2, 8);
    threadsLayout->addLayout(SpinRow(threads, QStringLiteral("Max Threads"), m_maxThreads), 0, 0, 1, 2);
    threadsLayout->addWidget(
        text(threads, QStringLiteral("If your downloaded pictures show mosaic, fewer threads at once may help:")), 1,
        0);
    auto *mosaic = named(new QPushButton(QStringLiteral("Set Max Threads to 3"), threads), "SpeedButton3");
    threadsLayout->addWidget(mosaic, 1, 1);
    // Sets 3 whatever the current value; when it is already 3 the spin box emits no change.
    connect(mosaic, &QPushButton::clicked, this, [this] { m_maxThreads->setValue(3); });
    layout->addWidget(threads);

    QGroupBox *server = group(page, QStringLiteral(" Server "));
    auto *serverLayout = new QGridLayout(server);
    m_timeout = named(new QSlider(Qt::Horizontal, server), "TrackBar2");
    // The timeout runs 10 to 300 seconds. A fresh slider holds 0, so this call moves it to 10; the
    // valueChanged connection is made only further down, so this first move never reaches
    // timeoutMoved.
    m_timeout->setRange(10, 300);
    // Arrow keys move the slider 2 seconds, Page Up and Page Down move it 1.
    m_timeout->setSingleStep(2);
    m_timeout->setPageStep(1);
    // The label showing the seconds starts empty; timeoutMoved receives each later change of the
    // slider through the connection below.
    m_timeoutValue = named(new QLabel(server), "Label16");
    serverLayout->addWidget(new QLabel(QStringLiteral("Timeout "), server), 0, 0);
    serverLayout->addWidget(m_timeout, 0, 1);
    serverLayout->addWidget(m_timeoutValue, 0, 2);
    serverLayout->addWidget(new QLabel(QStringLiteral("Sec"), server), 0, 3);
    serverLayout->addWidget(
        text(server,
             QStringLiteral("(A request ends when the web site sends nothing for Timeout,\n"
                            "or its answer comes slower than 1024 bytes a second over that long.)")),
        1, 0, 1, 4);
    // Made after setRange, so the clamp to 10 done during construction does not call timeoutMoved.
    connect(m_timeout, &QSlider::valueChanged, this, &OptionsDialog::timeoutMoved);
    layout->addWidget(server);

    QGroupBox *politeness = group(page, QStringLiteral(" Politeness "));
    auto *politenessLayout = new QVBoxLayout(politeness);
    // At its minimum of 0 the box shows "As many as threads" in place of the number, since Qt
    // shows the special value text whenever the value equals the minimum.
    m_hostSlotsBox = Spin(politeness, "HostSlots", 0, 8);
    m_hostSlotsBox->setSpecialValueText(QStringLiteral("As many as threads"));
    politenessLayout->addLayout(SpinRow(politeness, QStringLiteral("Requests at once to one host"), m_hostSlotsBox));
    // The wait runs from 0 to 600000 ms, ten minutes, in steps of 100 ms.
    m_hostDelayBox = Spin(politeness, "HostDelay", 0, 600000, 100);
    politenessLayout->addLayout(
        SpinRow(politeness, QStringLiteral("Wait between requests to one host"), m_hostDelayBox, QStringLiteral("ms")));
    m_robotsBox = check(politeness, "Robots", QStringLiteral("Obey robots.txt (on by default)"));
    politenessLayout->addWidget(m_robotsBox);
    politenessLayout->addWidget(text(politeness,
                                     QStringLiteral("By default every thread may ask the same host, "
                                                    "without waiting, and each host's robots.txt is obeyed. "
                                                    "A server that answers 429 or 503 with Retry-After "
                                                    "is always left alone for that time.")));
    layout->addWidget(politeness);

    // A site signed by an authority of its own (a company's, a home
    // server's) is trusted once its authority's certificate is named here.
    QGroupBox *certificates = group(page, QStringLiteral(" HTTPS "));
    auto *certificatesLayout = new QFormLayout(certificates);
    // A free text path with no browse button; an empty field shows the placeholder saying only the
    // system's authorities are used.
    m_caFile = Edit(certificates, "CaCertificate");
    m_caFile->setPlaceholderText(QStringLiteral("none: the system's authorities only"));
    m_caFile->setToolTip(
        QStringLiteral("A PEM file of certificate authorities to trust (lumora --ca-certificate FILE)"));
    certificatesLayout->addRow(QStringLiteral("CA Certificate:"), m_caFile);
    layout->addWidget(certificates);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::buildLoginPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = newPage(this, layout);

    auto *login = new QFormLayout;
    m_loginUser = Edit(page, "Edit2");
    // Both password fields of this page are built masked; the user name fields are not.
    m_loginPassword = Edit(page, "MaskEdit1", true);
    login->addRow(QStringLiteral("User Name:"), m_loginUser);
    login->addRow(QStringLiteral("Password:"), m_loginPassword);
    layout->addLayout(login);

    m_useProxy = check(page, "CheckBox3", QStringLiteral("Use a proxy server"));
    // The proxy fields are updated only on a user's click, through proxyFieldsFollowProxy; ticking
    // the box in code does not call it.
    connect(m_useProxy, &QCheckBox::clicked, this, &OptionsDialog::proxyFieldsFollowProxy);
    layout->addWidget(m_useProxy);

    QGroupBox *proxy = group(page, QStringLiteral(" Proxy Server "));
    auto *proxyLayout = new QFormLayout(proxy);
    m_proxyAddress = Edit(proxy, "Edit4");
    // The port is a plain line edit, so any text can be typed here; nothing on this page limits it
    // to digits.
    m_proxyPort = Edit(proxy, "Edit5");
    m_proxyUser = Edit(proxy, "Edit6");
    m_proxyPassword = Edit(proxy, "MaskEdit2", true);
    proxyLayout->addRow(QStringLiteral("Address:"), m_proxyAddress);
    proxyLayout->addRow(QStringLiteral("Port:"), m_proxyPort);
    proxyLayout->addRow(QStringLiteral("User Name:"), m_proxyUser);
    proxyLayout->addRow(QStringLiteral("Password:"), m_proxyPassword);
    layout->addWidget(proxy);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::buildContentsPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = newPage(this, layout);

    QGroupBox *url = group(page, QStringLiteral(" URL "));
    auto *urlLayout = new QHBoxLayout(url);
    // These two radio buttons share the URL group as parent, so they exclude each other but not
    // the naming buttons of the Names page.
    m_allUrls = named(new QRadioButton(QStringLiteral("All URLs"), url), "RadioButton3");
    m_withinTheSite = named(new QRadioButton(QStringLiteral("Within the site"), url), "RadioButton4");
    // Pictures come from any host either way: the choice is the pages'.
    m_allUrls->setToolTip(QStringLiteral("Follow pages on every site the links lead to"));
    m_withinTheSite->setToolTip(QStringLiteral("Follow only pages of the start site (the default); pictures are taken "
                                               "from any host either way"));
    urlLayout->addWidget(m_allUrls);
    urlLayout->addWidget(m_withinTheSite);
    layout->addWidget(url);

    m_textLimitation = check(page, "CheckBox10", QStringLiteral("Enable text limitation"));
    // As with the proxy box, the keyword fields follow the check box only on a user's click.
    connect(m_textLimitation, &QCheckBox::clicked, this, &OptionsDialog::keywordFieldsFollowLimitation);
    // Only a thumbnail search reads the text of its links.
    const QString thumbnailsOnly =
        QStringLiteral("For thumbnail searches (Get Thumbnails) only: the text of each "
                       "link on the start page is tested. Other searches follow every link.");
    m_textLimitation->setToolTip(thumbnailsOnly);
    layout->addWidget(m_textLimitation);

    // The group caption and its tooltip repeat the limit to thumbnail searches, so it is seen
    // without hovering the check box.
    QGroupBox *keywords = group(page, QStringLiteral(" Keywords (thumbnail searches only) "));
    keywords->setToolTip(thumbnailsOnly);
    auto *keywordsLayout = new QFormLayout(keywords);
    m_includeText = Edit(keywords, "Edit3");
    m_excludeText = Edit(keywords, "Edit7");
    keywordsLayout->addRow(QStringLiteral("Include"), m_includeText);
    keywordsLayout->addRow(QStringLiteral("Exclude"), m_excludeText);
    keywordsLayout->addRow(text(keywords, QStringLiteral("(Separate the keywords above with spaces.)")));
    layout->addWidget(keywords);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::buildSystemPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = newPage(this, layout);

    QGroupBox *history = group(page, QStringLiteral(" History  "));
    auto *historyLayout = new QVBoxLayout(history);
    // URL history keeps 6 to 30 entries and site history 6 to 10; the site history box is disabled
    // just below.
    m_urlHistoryMax = Spin(history, "SpinEdit7", 6, 30);
    m_siteHistoryMax = Spin(history, "SpinEdit9", 6, 10);
    historyLayout->addLayout(SpinRow(history, QStringLiteral("URL history max number"), m_urlHistoryMax));
    historyLayout->addLayout(SpinRow(history, QStringLiteral("Site history max number"), m_siteHistoryMax));
    notAvailable(m_siteHistoryMax,
                 QStringLiteral("Not available yet: the site history is not shown anywhere, "
                                "so it has no length to keep."));
    m_clearHistoryOnExit = check(history, "CheckBox7", QStringLiteral("Clear all history on exit"));
    historyLayout->addWidget(m_clearHistoryOnExit);
    layout->addWidget(history);

    QGroupBox *mySearch = group(page, QStringLiteral(" My Search  "));
    auto *mySearchLayout = new QVBoxLayout(mySearch);
    // My Search keeps 10 to 30 entries.
    m_searchHistoryMax = Spin(mySearch, "SpinEdit8", 10, 30);
    mySearchLayout->addLayout(SpinRow(mySearch, QStringLiteral("Max Number"), m_searchHistoryMax));
    layout->addWidget(mySearch);

    QGroupBox *deletion = group(page, QStringLiteral(" Delete Pictures "));
    auto *deletionLayout = new QVBoxLayout(deletion);
    m_deleteThumbnails =
        check(deletion, "CheckBox8", QStringLiteral("Delete thumbnails before downloading big pictures"));
    m_deleteIncludedPictures =
        check(deletion, "CheckBox9", QStringLiteral("Delete All Included Pictures When Deleting My Search Items"));
    // Disabled with a tooltip that says what happens in its place: the Delete All Included
    // Pictures box below decides.
    notAvailable(m_deleteThumbnails,
                 QStringLiteral("Not available yet: a thumbnail whose big picture is saved is "
                                "deleted when the box below is checked, and unticked otherwise."));
    deletionLayout->addWidget(m_deleteThumbnails);
    deletionLayout->addWidget(m_deleteIncludedPictures);
    layout->addWidget(deletion);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::buildThumbnailsPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = newPage(this, layout);

    // Pictures per gallery page run 10 to 500 in steps of 10.
    m_picturesPerPage = Spin(page, "SpinEdit11", 10, 500, 10);
    layout->addLayout(SpinRow(page, QStringLiteral("Max"), m_picturesPerPage, QStringLiteral("pictures on each page")));

    m_thumbnailGroup = named(group(page, QStringLiteral("  Thumbnail Size  ")), "ThumbnailSizeGroup");
    auto *sizeLayout = new QGridLayout(m_thumbnailGroup);
    m_thumbnailWidth = named(new QSlider(Qt::Horizontal, m_thumbnailGroup), "TrackBar1");
    m_thumbnailHeight = named(new QSlider(Qt::Vertical, m_thumbnailGroup), "TrackBar3");
    // The 40 to 170 range matches the formula of scaled in optionsfigures.cpp, which subtracts 40
    // and divides by the span of 130. With previewWidthAfterMove, position 40 gives 81 and 170
    // gives 191; position 105 gives 65 * 110 / 130 = 55, so 136.
    for (QSlider *slider : {m_thumbnailWidth, m_thumbnailHeight})
        slider->setRange(40, 170);
    // Downward grows the height, as the preview grows downward.
    m_thumbnailHeight->setInvertedAppearance(true);
    // With inverted controls, the arrow keys and wheel move the same way as the inverted drawing,
    // so a step down grows the height.
    m_thumbnailHeight->setInvertedControls(true);

    // The preview is placed by hand inside its frame, and may stand over its
    // edges: no layout.
    m_previewFrame = named(new QFrame(m_thumbnailGroup), "Panel1");
    // The cast holds because the object was created as a QFrame on the line above.
    static_cast<QFrame *>(m_previewFrame)->setFrameShape(QFrame::Panel);
    static_cast<QFrame *>(m_previewFrame)->setFrameShadow(QFrame::Sunken);
    // The frame is fixed at 201 by 153. previewSizeOnCreation at the top position 170 gives 144 +
    // 81 = 225 wide, more than the frame, and 80 + 73 = 153 high, an exact fit; centredOffset(201,
    // 225) is then (201 - 225) / 2 = -12, so the preview overlaps both side edges.
    m_previewFrame->setFixedSize(201, 153);
    // The preview is a child of the frame with no layout, so it keeps whatever geometry is given
    // to it and is clipped at the frame's edges.
    m_preview = named(new QFrame(m_previewFrame), "Panel2");
    static_cast<QFrame *>(m_preview)->setFrameShape(QFrame::Box);
    // Filling with the Base role paints the preview solid, so it reads as a block against the
    // sunken frame.
    m_preview->setAutoFillBackground(true);
    m_preview->setBackgroundRole(QPalette::Base);

    // Each slider as long as the side of the frame it sizes.
    m_thumbnailWidth->setFixedWidth(m_previewFrame->width());
    m_thumbnailHeight->setFixedHeight(m_previewFrame->height());
    sizeLayout->addWidget(m_thumbnailWidth, 0, 1);
    sizeLayout->addWidget(m_thumbnailHeight, 1, 0);
    sizeLayout->addWidget(m_previewFrame, 1, 1);
    // The empty third column takes the spare width, so the frame keeps its fixed size at the left.
    sizeLayout->setColumnStretch(2, 1);
    connect(m_thumbnailWidth, &QSlider::valueChanged, this, &OptionsDialog::thumbnailWidthMoved);
    connect(m_thumbnailHeight, &QSlider::valueChanged, this, &OptionsDialog::thumbnailHeightMoved);
    layout->addWidget(m_thumbnailGroup);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::buildAdvancedPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = newPage(this, layout);

    QGroupBox *agent = group(page, QStringLiteral(" Agent "));
    auto *agentLayout = new QFormLayout(agent);
    // The combo box is editable, so the user agent can be any typed text as well as one of the
    // listed names.
    m_agent = named(new QComboBox(agent), "ComboBox1");
    m_agent->setEditable(true);
    // A typed agent is taken as it is, never added to the list.
    m_agent->setInsertPolicy(QComboBox::NoInsert);
    QStringList agents;
    // The first three entries each pair a name with the maker's host in the form "name (host)".
    for (const char *name : {"Lumora-Snaprill", "Lumora", "Snaprill"})
        agents << QStringLiteral("%1 (%2)").arg(QLatin1String(name), kMakerDomain);
    for (const char *name :
         {"Mozilla/Mozilla/4.0 (compatible)", "Mozilla/Mozilla/3.0 (compatible)", "Mozilla/Mozilla/2.0 (compatible)",
          "Mozilla/Mozilla/1.0 (compatible)", "Internet Explorer 6.0", "Internet Explorer 5.0", "Internet Explorer 4.0",
          "Internet Explorer 3.0", "Internet Explorer 2.0", "Netscape 7.0", "Netscape 6.0", "Netscape 5.0",
          "Netscape 4.0", "Netscape 3.0", "Netscape 2.0"})
        agents << QLatin1String(name);
    // The list goes in in order, so the first of the three named entries is the combo box's first
    // item.
    m_agent->addItems(agents);
    agentLayout->addRow(QStringLiteral("Name"), m_agent);
    layout->addWidget(agent);

    QGroupBox *javascript = group(page, QStringLiteral(" Javascript "));
    auto *javascriptLayout = new QVBoxLayout(javascript);
    m_javascript = check(javascript, "CheckBox12", QStringLiteral("Enable Javascript Interpreter"));
    // An empty reason means scripts can run: the check box gets the tooltip on their cost. Any
    // other reason disables the whole group, check box included, and that reason becomes the
    // group's tooltip.
    const QString noScripts = Controller::scriptsUnavailableReason();
    if (noScripts.isEmpty())
        m_javascript->setToolTip(
            QStringLiteral("Each page is opened in a browser engine and its scripts run before it is read, so "
                           "pictures that scripts put on the page are found. Pages are read several times more "
                           "slowly, and the engine takes a few hundred MB of memory while the search runs."));
    else
        notAvailable(javascript, noScripts);
    javascriptLayout->addWidget(m_javascript);
    // The cost is said where the choice is made, not only in a tooltip.
    auto *scriptsCost = named(text(javascript,
                                   QStringLiteral("Slower: pages are read several times more slowly, and "
                                                  "the browser engine takes a few hundred MB of memory "
                                                  "while the search runs.")),
                              "ScriptsCost");
    javascriptLayout->addWidget(scriptsCost);
    // When scripts cannot run, the reason is also shown as text inside the group, under the cost.
    if (!noScripts.isEmpty())
        javascriptLayout->addWidget(named(text(javascript, noScripts), "ScriptsUnavailable"));
    layout->addWidget(javascript);

    QGroupBox *system = group(page, QStringLiteral(" Set the parameters below as the system parameters "));
    auto *systemLayout = new QVBoxLayout(system);
    // Five checkable rows, all unchecked, one for each named group of settings.
    auto *pages = named(new QListWidget(system), "CheckListBox1");
    for (const char *name : {"Directory/Picture Names", "Search", "Connection", "Log in", "Contents"}) {
        auto *item = new QListWidgetItem(QLatin1String(name), pages);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The rows must exist before this line, since the height is taken from row 0. It fits five
    // rows plus the two frame edges and 4 pixels: with rows 20 high and a frame 1 wide, 100 + 2 +
    // 4 = 106.
    pages->setMaximumHeight(pages->sizeHintForRow(0) * 5 + 2 * pages->frameWidth() + 4);
    // Disabling the group greys the list and its check boxes too, since they are its children.
    notAvailable(system,
                 QStringLiteral("Not available yet: every setting is kept for the program and for each "
                                "new search alike."));
    // The list gets the same reason as its group.
    pages->setToolTip(system->toolTip());
    systemLayout->addWidget(pages);
    // A whole grey group says why in sight, not only in a tooltip.
    systemLayout->addWidget(text(system, system->toolTip()));
    layout->addWidget(system);

    QGroupBox *database = group(page, QStringLiteral("Database access threads "));
    auto *databaseLayout = new QVBoxLayout(database);
    m_multiThreadDatabase = check(database, "CheckBox14", QStringLiteral("Enable multi-thread"));
    // As on the system group, disabling the whole group also disables the check box inside it,
    // which then gets the group's reason as its own tooltip.
    notAvailable(database, QStringLiteral("Not available yet: the search store is always written by one thread."));
    m_multiThreadDatabase->setToolTip(database->toolTip());
    databaseLayout->addWidget(m_multiThreadDatabase);
    databaseLayout->addWidget(text(database, database->toolTip()));
    layout->addWidget(database);
    layout->addStretch();
    return page;
}

// Finds controls by the object names given in the build*Page functions, so it has to run after
// they, and the OK, Cancel and page list widgets named in the table, have been created; a name
// with no widget is passed over. It also has to run only once, since each run adds another range
// line to every spin box's tooltip.
void OptionsDialog::describeControls()
{
    // A control that cannot act keeps the reason it was given.
    const std::pair<const char *, const char *> tips[] = {
        {"Edit1", "The folder your pictures are saved in; choose it with Browse..."},
        {"BrowseButton", "Choose the folder your pictures are saved in"},
        {"Edit9", "The folder inside it for this search's pictures; empty: one named after each search"},
        {"RadioButton1", "Keep each picture's name from the web site (a number is added when the name is taken)"},
        {"RadioButton2", "Add the date and time of saving to each picture's name"},
        {"SpinEdit2", "How many links deep the search follows pages from the start page"},
        {"BitBtn1", "Sets Extended Depth to 1 when it is 0; changes nothing else"},
        {"CheckBox13", "Fetch the pictures found before the pages still waiting"},
        {"CheckBox1", "Save JPEG pictures (JPEG or GIF stays ticked)"},
        {"CheckBox2", "Save GIF pictures (JPEG or GIF stays ticked)"},
        {"CheckBox16", "Save WebP pictures"},
        {"CheckBox17", "Save AVIF pictures"},
        {"SpinEdit1", "Smaller pictures are not saved"},
        {"SpinEdit6", "Larger pictures are not saved"},
        {"SpinEdit3", "Narrower pictures are not saved"},
        {"SpinEdit4", "Lower pictures are not saved"},
        {"SpinEdit5", "How many requests the search makes at once"},
        {"SpeedButton3", "Sets Max Threads to 3; changes nothing else"},
        {"TrackBar2", "How long a request may go without an answer, in seconds"},
        {"HostSlots", "How many requests one host gets at once"},
        {"HostDelay", "How long to wait between two requests to the same host"},
        {"Robots", "Leave alone what a site's robots.txt asks robots to leave alone"},
        {"Edit2", "The user name the start site asks for, if it asks for one"},
        {"MaskEdit1", "The password the start site asks for, if it asks for one"},
        {"CheckBox3", "Go to the web through the proxy server below"},
        {"Edit4", "The proxy server's name or address (tick Use a proxy server to fill it in)"},
        {"Edit5", "The proxy server's port (tick Use a proxy server to fill it in)"},
        {"Edit6", "The user name the proxy server asks for (tick Use a proxy server to fill it in)"},
        {"MaskEdit2", "The password the proxy server asks for (tick Use a proxy server to fill it in)"},
        {"Edit3", "Follow only links whose text holds one of these words (tick Enable text limitation to fill it in)"},
        {"Edit7",
         "Do not follow links whose text holds one of these words (tick Enable text limitation to fill it in)"},
        {"SpinEdit7", "How many addresses the URL box remembers"},
        {"CheckBox7", "Forget the addresses and searches when the program closes"},
        {"SpinEdit8", "How many searches My Search History keeps; the oldest go first"},
        {"CheckBox9", "Deleting a search from My Search History deletes its picture files too"},
        {"SpinEdit11", "How many pictures each page of the gallery shows"},
        {"TrackBar1", "The width of the thumbnails in the gallery"},
        {"TrackBar3", "The height of the thumbnails in the gallery"},
        {"ComboBox1",
         "The name the search gives web sites for itself (its user agent); type one of your own if you like"},
        {"CheckBox6", "Show Options before every new search, to check the settings first"},
        {"OkButton", "Keep these options"},
        {"CancelButton", "Leave the options as they were"},
        {"PageList", "The pages of options; click one to show it"},
    };
    // Each entry is a pair of object name and tooltip, both plain C strings.
    for (const auto &[name, tip] : tips) {
        // findChild searches all descendants, not just direct children, so controls inside group
        // boxes and pages are found.
        QWidget *control = findChild<QWidget *>(QLatin1String(name));
        // A control that already has a tooltip keeps it: for example the PNG box keeps the reason
        // given by notAvailable, and Extended Depth keeps the one set when it was built.
        if (control && control->toolTip().isEmpty())
            control->setToolTip(QString::fromUtf8(tip));
    }
    // A number typed beyond the range is brought to the nearer end: the
    // tooltip says where the ends are.
    for (QSpinBox *box : findChildren<QSpinBox *>()) {
        // Every spin box found gets its own range, read from its current minimum and maximum; a
        // suffix is added only if the box has one, since units such as KB are separate labels
        // beside the box.
        const QString range = QStringLiteral("From %1 to %2%3; a number beyond is brought to the nearer end.")
                                  .arg(box->minimum())
                                  .arg(box->maximum())
                                  .arg(box->suffix());
        QString tip = box->toolTip();
        // Joins the existing tip and the range on separate lines, adding a full stop only when the
        // tip lacks one. "How many requests one host gets at once" becomes that text plus ".", a
        // line break, then "From 0 to 8; ...". A tip already ending in "." only gets the line
        // break, and a box with no tip gets the range alone.
        if (!tip.isEmpty())
            tip += tip.endsWith(QLatin1Char('.')) ? QStringLiteral("\n") : QStringLiteral(".\n");
        box->setToolTip(tip + range);
    }
}
