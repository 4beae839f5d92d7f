/*
 * Builds and runs the Options dialog: eight pages named in a list at the side and stacked beside
 * it. They are filled from copies of the search parameters and system settings, and OK writes the
 * controls back into those copies. The constructor builds the pages, ties list and stack together,
 * places the thumbnail preview, measures a fixed size, and only then calls fill() to load the
 * values, before centring the dialog on its screen. accept() settles typed spin-box text and calls
 * takeValues(). The session the caller shares keeps the last page and the auto-detect choice
 * between showings.
 */
#include "ui/optionsdialog.h"

#include "ui/helpwindow.h"
#include "ui/optionsfigures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
// Subtracted from the screen's available size. On a 1920×1040 available area the dialog is capped
// at 1904×984.
const QSize kFrameAllowance(16, 56);
} // namespace

// The flags give a title bar with system menu and close button, and a fixed-size frame on Windows.
// The close button rejects the dialog just as Cancel does.
OptionsDialog::OptionsDialog(const SearchParameters &parameters, const SystemSettings &settings,
                             OptionsSession &session, qint64 freeBytes, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , m_parameters(parameters)
    , m_settings(settings)
    , m_session(session)
    , m_chooseFolder([](QWidget *parent, const QString &current) {
        // The default chooser, a native folder dialog; setFolderChooser can replace it.
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Pictures Folder"), current);
    })
    , m_openHelp([](QWidget *parent, const QString &page) {
        // The help window is parented to the dialog and raised, so it shows above the modal dialog
        // rather than behind it.
        QWidget *help = createHelpWindow(parent, page);
        help->show();
        help->raise();
    })
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Options"));

    // Every page caption in sight at once: a list at the side, its pages
    // stacked beside it. The last three pages hold the program's own
    // settings, the others those each search keeps; a line over the page
    // says which.
    m_pageList = new QListWidget(this);
    m_pageList->setObjectName(QStringLiteral("PageList"));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The build functions called here create the controls that the connections, describeControls
    // and fill use below, so this table must come first. Its order fixes each page's index, which
    // kPageCount and m_session.pageIndex count on.
    const struct
    {
        const char *caption;
        QWidget *page;
        bool program;
    } pages[] = {
        {"Directory/Picture Names", buildNamesPage(), false},
        {"Search", buildSearchPage(), false},
        {"Connection", buildConnectionPage(), false},
        {"Log in", buildLoginPage(), false},
        {"Contents", buildContentsPage(), false},
        {"System", buildSystemPage(), true},
        {"Thumbnails", buildThumbnailsPage(), true},
        {"Advanced", buildAdvancedPage(), true},
    };
    const QString programScope = QStringLiteral("Settings of the program, the same for every search");
    const QString searchScope = QStringLiteral("Settings each search keeps with it");
    // The tooltip set here is also the text the scope line shows for the current page.
    for (const auto &[caption, page, program] : pages) {
        auto *item = new QListWidgetItem(QLatin1String(caption), m_pageList);
        item->setToolTip(program ? programScope : searchScope);
        m_pages->addWidget(page);
    }
    m_pageScope = new QLabel(this);
    m_pageScope->setObjectName(QStringLiteral("PageScope"));
    m_pageScope->setWordWrap(true);
    QFont scopeFont = m_pageScope->font();
    scopeFont.setItalic(true);
    m_pageScope->setFont(scopeFont);
    m_pageList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With scroll bars off, the list must fit every caption: its width is the widest caption plus
    // frames and a 16 px margin, and its height is kPageCount rows.
    m_pageList->setFixedWidth(m_pageList->sizeHintForColumn(0) + 2 * m_pageList->frameWidth() + 16);
    m_pageList->setMinimumHeight(m_pageList->sizeHintForRow(0) * kPageCount + 2 * m_pageList->frameWidth());
    // The list and the stack follow each other both ways. Setting the row that is already current
    // emits nothing, so the pair does not loop.
    connect(m_pageList, &QListWidget::currentRowChanged, m_pages, &QStackedWidget::setCurrentIndex);
    connect(m_pages, &QStackedWidget::currentChanged, m_pageList,
            [this](int page) { m_pageList->setCurrentRow(page); });
    // A null item, as when the list has no current row, blanks the scope line.
    connect(m_pageList, &QListWidget::currentItemChanged, m_pageScope, [this](QListWidgetItem *item) {
        m_pageScope->setText(item ? item->toolTip() + QLatin1Char('.') : QString());
    });

    m_showBeforeDownload = new QCheckBox(QStringLiteral("Show this form before downloading"), this);
    m_showBeforeDownload->setObjectName(QStringLiteral("CheckBox6"));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OptionsDialog::reject);
    QPushButton *help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("HelpButton"));
    help->setToolTip(QStringLiteral("What each option does (F1)"));
    // Help never becomes the default, so Enter keeps pressing OK even while Help has focus.
    help->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &OptionsDialog::showHelp);
    // The platform's standard help key, F1 on most desktops, opens the same page as the Help
    // button.
    auto *helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, this, &OptionsDialog::showHelp);

    // A screen too small for the tallest page scrolls the pages instead of
    // cutting them off.
    auto *pageArea = new QScrollArea(this);
    pageArea->setFrameShape(QFrame::NoFrame);
    // The pages are resized to the area's width; only height overflow scrolls.
    pageArea->setWidgetResizable(true);
    pageArea->setWidget(m_pages);
    auto *pageColumn = new QVBoxLayout;
    pageColumn->addWidget(m_pageScope);
    pageColumn->addWidget(pageArea, 1);
    auto *pagesRow = new QHBoxLayout;
    pagesRow->addWidget(m_pageList);
    pagesRow->addLayout(pageColumn, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pagesRow, 1);
    layout->addWidget(m_showBeforeDownload);
    layout->addWidget(buttons);

    connect(m_browseButton, &QPushButton::clicked, this, &OptionsDialog::browseForRootFolder);
    describeControls();

    m_agent->setEditText(m_settings.agent);
    m_caFile->setText(m_settings.caFile);
    {
        // Signals are held while both sliders are set, so anything listening to them stays quiet;
        // the preview is placed once below from both values.
        const QSignalBlocker blockWidth(m_thumbnailWidth);
        const QSignalBlocker blockHeight(m_thumbnailHeight);
        m_thumbnailWidth->setValue(m_settings.thumbnailWidth);
        m_thumbnailHeight->setValue(m_settings.thumbnailHeight);
    }
    const QSize preview = previewSizeOnCreation(m_thumbnailWidth->value(), m_thumbnailHeight->value());
    m_preview->setGeometry(centredOffset(m_previewFrame->width(), preview.width()),
                           centredOffset(m_previewFrame->height(), preview.height()), preview.width(),
                           preview.height());
    showThumbnailCaption();

    // The size is taken before the values come in, so that no text they
    // bring (a long free space, a wrapped caption) makes one opening taller
    // than the next: every page fits, at every opening the same.
    pageArea->setMinimumSize(m_pages->sizeHint());
    QSize fixed = sizeHint();
    pageArea->setMinimumSize(0, 0);
    fill(freeBytes);

    // The parent's screen is preferred, so the dialog opens on the monitor of the window that
    // called it.
    const QScreen *desktop = parent ? parent->screen() : screen();
    // The window manager's frame is not known before the dialog is shown:
    // room is left for a title bar and borders, so the buttons stay on the
    // screen at a large font.
    if (desktop)
        fixed = fixed.boundedTo(desktop->availableGeometry().size() - kFrameAllowance);
    // Fixed after capping: the dialog cannot be resized, and pages taller than the capped size
    // scroll.
    setFixedSize(fixed);
    if (desktop) {
        // Centred on the available geometry, which excludes task bars and carries the screen's
        // offset on a multi-screen desktop.
        QRect frame(QPoint(), size());
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
}

OptionsDialog::~OptionsDialog()
{
    // Recorded on every close, Cancel included, so the next showing opens on the same page.
    m_session.pageIndex = m_pages->currentIndex();
}

void OptionsDialog::fill(qint64 freeBytes)
{
    const SearchParameters &p = m_parameters;
    const SystemSettings &s = m_settings;
    m_extendedDepth->setValue(p.bigPictureLevels);
    m_picturesPerPage->setValue(s.picturesPerPage);
    // The clamp keeps the stored index within 0 to 7; an out-of-range value of 9 opens the last
    // page. The session's default of 1 opens "Search".
    m_pageList->setCurrentRow(std::clamp(m_session.pageIndex, 0, kPageCount - 1));
    m_freeSpace->setText(freeSpaceText(freeBytes));
    m_subdirectory->setText(p.subdirectory);
    m_loginUser->setText(p.loginUser);
    m_loginPassword->setText(p.loginPassword);
    m_useProxy->setChecked(p.proxyEnabled);
    // Applied right after the box is set, so the proxy fields' enabled state matches
    // p.proxyEnabled from the first sight.
    proxyFieldsFollowProxy();
    m_proxyAddress->setText(p.proxyAddress);
    m_proxyPort->setText(p.proxyPort);
    m_proxyUser->setText(p.proxyUser);
    m_proxyPassword->setText(p.proxyPassword);
    m_maxDepth->setValue(p.maxLevel);
    m_minSize->setValue(p.minPictureSize);
    m_maxSize->setValue(p.maxPictureSize);
    m_thumbnailMax->setValue(p.maxThumbnailSize);
    m_minWidth->setValue(p.minWidth);
    m_minHeight->setValue(p.minHeight);
    m_timeout->setValue(p.timeout);
    m_jpeg->setChecked(p.jpg);
    m_gif->setChecked(p.gif);
    m_webp->setChecked(p.webp);
    m_avif->setChecked(p.avif);
    m_rootDirectory->setText(p.picturesFolder);
    // The label beside the slider shows its number, for example "30" for a slider at 30.
    timeoutMoved();
    // One stored flag drives both radio buttons; original names means timeStampedNames is false.
    m_originalNames->setChecked(!p.timeStampedNames);
    m_timeStampedNames->setChecked(p.timeStampedNames);
    m_maxThreads->setValue(p.slotCount);
    m_allUrls->setChecked(p.allSites);
    m_withinTheSite->setChecked(!p.allSites);
    m_textLimitation->setChecked(p.filterByText);
    m_includeText->setText(p.includedText);
    m_excludeText->setText(p.excludedText);
    m_urlHistoryMax->setValue(s.urlHistoryLength);
    m_searchHistoryMax->setValue(s.searchHistoryLength);
    m_siteHistoryMax->setValue(s.siteHistoryLength);
    m_clearHistoryOnExit->setChecked(s.clearHistoryOnExit);
    // Like the proxy fields, the keyword fields are enabled only while the text limitation is
    // checked.
    keywordFieldsFollowLimitation();
    m_deleteThumbnails->setChecked(s.deleteThumbnails);
    m_deleteIncludedPictures->setChecked(s.deleteIncludedPictures);
    m_showBeforeDownload->setChecked(s.showOptionsBeforeDownload);
    m_javascript->setChecked(p.scripts);
    m_picturesFirst->setChecked(p.picturesFirst);
    m_skipDuplicates->setChecked(p.skipDuplicates);
    m_multiThreadDatabase->setChecked(p.multiThreadDatabase);
    m_hostSlotsBox->setValue(p.hostSlots);
    m_hostDelayBox->setValue(p.hostDelay);
    m_robotsBox->setChecked(p.robots);
}

void OptionsDialog::accept()
{
    // A number still being typed is brought into its range, in sight,
    // before it is taken.
    for (QAbstractSpinBox *box : findChildren<QAbstractSpinBox *>())
        box->interpretText();
    takeValues();
    QDialog::accept();
}

void OptionsDialog::takeValues()
{
    SearchParameters &p = m_parameters;
    SystemSettings &s = m_settings;
    s.agent = m_agent->currentText();
    s.caFile = m_caFile->text().trimmed();
    // The auto-detect choice goes to the session, not to either record, so it lasts only while the
    // program runs.
    m_session.autoDetect = m_autoDetect->isChecked();
    p.subdirectory = storedSubdirectory(m_subdirectory->text());
    p.bigPictureLevels = m_extendedDepth->value();
    s.showOptionsBeforeDownload = m_showBeforeDownload->isChecked();

    p.maxLevel = m_maxDepth->value();
    p.jpg = m_jpeg->isChecked();
    p.gif = m_gif->isChecked();
    p.webp = m_webp->isChecked();
    p.avif = m_avif->isChecked();
    p.minPictureSize = m_minSize->value();
    p.maxPictureSize = m_maxSize->value();
    p.maxThumbnailSize = m_thumbnailMax->value();
    p.minWidth = m_minWidth->value();
    p.minHeight = m_minHeight->value();
    s.picturesPerPage = m_picturesPerPage->value();
    p.timeout = m_timeout->value();
    p.picturesFolder = m_rootDirectory->text();
    // Time-stamped names are stored as the opposite of the original-names radio button.
    p.timeStampedNames = !m_originalNames->isChecked();

    // Blank fields turn the login off but keep the previous name and
    // password, which the next showing offers again.
    if (m_loginUser->text().trimmed().isEmpty() && m_loginPassword->text().trimmed().isEmpty()) {
        p.loginEnabled = false;
    } else {
        p.loginEnabled = true;
        p.loginUser = m_loginUser->text();
        p.loginPassword = m_loginPassword->text();
    }

    p.proxyEnabled = m_useProxy->isChecked();
    // The proxy fields are kept even with the proxy off, so turning it back on later restores
    // them.
    p.proxyAddress = m_proxyAddress->text();
    p.proxyPort = m_proxyPort->text();
    p.proxyUser = m_proxyUser->text();
    p.proxyPassword = m_proxyPassword->text();

    p.slotCount = m_maxThreads->value();
    // Only the all-URLs button is read; within-the-site is taken as its opposite.
    p.allSites = m_allUrls->isChecked();
    p.filterByText = m_textLimitation->isChecked();
    p.includedText = m_includeText->text();
    p.excludedText = m_excludeText->text();

    s.urlHistoryLength = m_urlHistoryMax->value();
    s.searchHistoryLength = m_searchHistoryMax->value();
    s.siteHistoryLength = m_siteHistoryMax->value();
    s.clearHistoryOnExit = m_clearHistoryOnExit->isChecked();
    s.deleteThumbnails = m_deleteThumbnails->isChecked();
    s.deleteIncludedPictures = m_deleteIncludedPictures->isChecked();
    s.thumbnailWidth = m_thumbnailWidth->value();
    s.thumbnailHeight = m_thumbnailHeight->value();
    p.scripts = m_javascript->isChecked();
    p.picturesFirst = m_picturesFirst->isChecked();
    p.skipDuplicates = m_skipDuplicates->isChecked();
    p.multiThreadDatabase = m_multiThreadDatabase->isChecked();
    p.hostSlots = m_hostSlotsBox->value();
    p.hostDelay = m_hostDelayBox->value();
    p.robots = m_robotsBox->isChecked();
}

void OptionsDialog::showHelp()
{
    // A HelpOpener set to empty through setHelpOpener makes Help do nothing.
    if (m_openHelp)
        m_openHelp(this, QLatin1String(kHelpPage));
}

void OptionsDialog::keywordFieldsFollowLimitation()
{
    const bool on = m_textLimitation->isChecked();
    m_includeText->setEnabled(on);
    m_excludeText->setEnabled(on);
}

void OptionsDialog::proxyFieldsFollowProxy()
{
    const bool on = m_useProxy->isChecked();
    for (QLineEdit *field : {m_proxyAddress, m_proxyPort, m_proxyUser, m_proxyPassword})
        field->setEnabled(on);
}

// At least one of Jpeg and Gif stays checked: a search for no picture type
// would fetch pages and keep nothing.
void OptionsDialog::jpegClicked()
{
    // Only Jpeg and Gif count here; WebP and AVIF being checked does not let both of these go off.
    if (!m_jpeg->isChecked() && !m_gif->isChecked())
        m_jpeg->setChecked(true);
}

void OptionsDialog::gifOrPngClicked()
{
    // With Jpeg off, unchecking Gif puts its check straight back, so at least one of the two stays
    // on.
    if (!m_jpeg->isChecked())
        m_gif->setChecked(true);
}

void OptionsDialog::browseForRootFolder()
{
    // The folder is only ever chosen, never typed: a chosen folder exists
    // and is absolute, where a typed one could be anything.
    const QString chosen = m_chooseFolder ? m_chooseFolder(this, m_rootDirectory->text()) : QString();
    // An empty result, as when the chooser is cancelled, leaves the field as it was. cleanPath
    // drops a trailing separator and turns native separators to '/', so "C:\Pics\" becomes
    // "C:/Pics".
    if (!chosen.isEmpty())
        m_rootDirectory->setText(QDir::cleanPath(chosen));
}

void OptionsDialog::timeoutMoved()
{
    m_timeoutValue->setText(QString::number(m_timeout->value()));
}

void OptionsDialog::thumbnailWidthMoved()
{
    // Only the width and the horizontal position change; the preview keeps its vertical place and
    // its height.
    const int width = previewWidthAfterMove(m_thumbnailWidth->value());
    m_preview->setGeometry(centredOffset(m_previewFrame->width(), width), m_preview->y(), width, m_preview->height());
    showThumbnailCaption();
}

void OptionsDialog::thumbnailHeightMoved()
{
    // Only the height and the vertical position change; the preview keeps its horizontal place and
    // its width.
    const int height = previewHeightAfterMove(m_thumbnailHeight->value());
    m_preview->setGeometry(m_preview->x(), centredOffset(m_previewFrame->height(), height), m_preview->width(), height);
    showThumbnailCaption();
}

void OptionsDialog::showThumbnailCaption()
{
    // Sliders at 120 and 90 give the title " Thumbnail Size:120*90".
    m_thumbnailGroup->setTitle(
        QStringLiteral(" Thumbnail Size:%1*%2").arg(m_thumbnailWidth->value()).arg(m_thumbnailHeight->value()));
}
