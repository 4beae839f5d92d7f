#pragma once

#include "settings/settingsrecords.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QListWidget;
class QStackedWidget;
class QWidget;

// What the Options dialog keeps from one showing to the next while the
// program runs; neither is ever stored.
struct OptionsSession
{
    int pageIndex = 1; // the "Search" page
    bool autoDetect = false;
};

// The Options dialog: shows the two settings records and, on OK, computes
// their new values. It changes nothing by itself; the caller takes the
// records after an accepted showing. Controls carry their form names as
// object names. The pages are named in a list at the side ("PageList") and
// stacked beside it ("PageControl1").
class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPageCount = 8;

    // freeBytes: the free space of the pictures' drive.
    OptionsDialog(const SearchParameters &parameters, const SystemSettings &settings, OptionsSession &session,
                  qint64 freeBytes, QWidget *parent = nullptr);
    ~OptionsDialog() override;

    // The records as OK left them; the records shown until then.
    const SearchParameters &searchParameters() const { return m_parameters; }
    const SystemSettings &systemSettings() const { return m_settings; }

    void accept() override;

    // Asks the user for the pictures folder, starting at current; empty when
    // the user cancels. The dialog's own asks through a folder dialog.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &current)>;
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    // Opens a help page by its file name ("options.html"). The dialog's own
    // opens the help window over the dialog, which is modal.
    using HelpOpener = std::function<void(QWidget *parent, const QString &page)>;
    void setHelpOpener(HelpOpener opener) { m_openHelp = std::move(opener); }
    static constexpr const char *kHelpPage = "options.html";

private:
    // Building, one function per page.
    QWidget *buildNamesPage();
    QWidget *buildSearchPage();
    QWidget *buildConnectionPage();
    QWidget *buildLoginPage();
    QWidget *buildContentsPage();
    QWidget *buildSystemPage();
    QWidget *buildThumbnailsPage();
    QWidget *buildAdvancedPage();

    void fill(qint64 freeBytes);
    // A tooltip for every control: what it sets, a spin box its range.
    void describeControls();
    void showHelp();
    void takeValues();

    // The rules the controls keep among themselves.
    void keywordFieldsFollowLimitation();
    void proxyFieldsFollowProxy();
    void jpegClicked();
    void gifOrPngClicked();
    void browseForRootFolder();
    void timeoutMoved();
    void thumbnailWidthMoved();
    void thumbnailHeightMoved();
    void showThumbnailCaption();

    SearchParameters m_parameters;
    SystemSettings m_settings;
    OptionsSession &m_session;
    FolderChooser m_chooseFolder;
    HelpOpener m_openHelp;
    QLabel *m_pageScope = nullptr;

    QListWidget *m_pageList = nullptr;
    QStackedWidget *m_pages = nullptr;
    QCheckBox *m_showBeforeDownload = nullptr;

    QLineEdit *m_rootDirectory = nullptr;
    QPushButton *m_browseButton = nullptr;
    QLineEdit *m_subdirectory = nullptr;
    QRadioButton *m_originalNames = nullptr;
    QRadioButton *m_timeStampedNames = nullptr;
    QLabel *m_freeSpace = nullptr;

    QSpinBox *m_maxDepth = nullptr;
    QSpinBox *m_extendedDepth = nullptr;
    QCheckBox *m_autoDetect = nullptr;
    QCheckBox *m_picturesFirst = nullptr;
    QCheckBox *m_skipDuplicates = nullptr;
    QCheckBox *m_jpeg = nullptr;
    QCheckBox *m_gif = nullptr;
    QCheckBox *m_png = nullptr;
    QCheckBox *m_webp = nullptr;
    QCheckBox *m_avif = nullptr;
    QSpinBox *m_minSize = nullptr;
    QSpinBox *m_maxSize = nullptr;
    QSpinBox *m_thumbnailMax = nullptr;
    QSpinBox *m_minWidth = nullptr;
    QSpinBox *m_minHeight = nullptr;

    QSpinBox *m_maxThreads = nullptr;
    QSlider *m_timeout = nullptr;
    QLabel *m_timeoutValue = nullptr;

    QLineEdit *m_loginUser = nullptr;
    QLineEdit *m_loginPassword = nullptr;
    QCheckBox *m_useProxy = nullptr;
    QLineEdit *m_proxyAddress = nullptr;
    QLineEdit *m_proxyPort = nullptr;
    QLineEdit *m_proxyUser = nullptr;
    QLineEdit *m_proxyPassword = nullptr;

    QRadioButton *m_allUrls = nullptr;
    QRadioButton *m_withinTheSite = nullptr;
    QCheckBox *m_textLimitation = nullptr;
    QLineEdit *m_includeText = nullptr;
    QLineEdit *m_excludeText = nullptr;

    QSpinBox *m_urlHistoryMax = nullptr;
    QSpinBox *m_siteHistoryMax = nullptr;
    QCheckBox *m_clearHistoryOnExit = nullptr;
    QSpinBox *m_searchHistoryMax = nullptr;
    QCheckBox *m_deleteThumbnails = nullptr;
    QCheckBox *m_deleteIncludedPictures = nullptr;

    QSpinBox *m_picturesPerPage = nullptr;
    QGroupBox *m_thumbnailGroup = nullptr;
    QSlider *m_thumbnailWidth = nullptr;
    QSlider *m_thumbnailHeight = nullptr;
    QWidget *m_previewFrame = nullptr;
    QWidget *m_preview = nullptr;

    QComboBox *m_agent = nullptr;
    QLineEdit *m_caFile = nullptr;
    QCheckBox *m_javascript = nullptr;
    QCheckBox *m_multiThreadDatabase = nullptr;

    QSpinBox *m_hostSlotsBox = nullptr;
    QSpinBox *m_hostDelayBox = nullptr;
    QCheckBox *m_robotsBox = nullptr;
};
