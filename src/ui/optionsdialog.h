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
class QTabWidget;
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
// object names.
class TForm4 : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPageCount = 8;

    // freeBytes: the free space of the pictures' drive.
    TForm4(const SearchParameters &parameters, const SystemSettings &settings, OptionsSession &session,
           qint64 freeBytes, QWidget *parent = nullptr);
    ~TForm4() override;

    // The records as OK left them; the records shown until then.
    const SearchParameters &searchParameters() const { return m_parameters; }
    const SystemSettings &systemSettings() const { return m_settings; }

    void accept() override;

    // Asks the user for the pictures folder, starting at current; empty when
    // the user cancels. The dialog's own asks through a folder dialog.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &current)>;
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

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
    void takeValues();

    // The rules the controls keep among themselves.
    void keywordFieldsFollowLimitation();
    void proxyFieldsFollowProxy();
    void JpegClicked();
    void GifOrPngClicked();
    void browseForRootFolder();
    void timeoutMoved();
    void thumbnailWidthMoved();
    void thumbnailHeightMoved();
    void showThumbnailCaption();

    SearchParameters m_parameters;
    SystemSettings m_settings;
    OptionsSession &m_session;
    FolderChooser m_chooseFolder;

    QTabWidget *m_PageControl1 = nullptr;
    QCheckBox *m_CheckBox6 = nullptr;

    QLineEdit *m_Edit1 = nullptr;
    QPushButton *m_browseButton = nullptr;
    QLineEdit *m_Edit9 = nullptr;
    QRadioButton *m_RadioButton1 = nullptr;
    QRadioButton *m_RadioButton2 = nullptr;
    QLabel *m_Label8 = nullptr;

    QSpinBox *m_SpinEdit2 = nullptr;
    QSpinBox *m_SpinEdit10 = nullptr;
    QCheckBox *m_CheckBox11 = nullptr;
    QCheckBox *m_CheckBox13 = nullptr;
    QCheckBox *m_skipDuplicates = nullptr;
    QCheckBox *m_CheckBox1 = nullptr;
    QCheckBox *m_CheckBox2 = nullptr;
    QCheckBox *m_CheckBox15 = nullptr;
    QCheckBox *m_CheckBox16 = nullptr;
    QCheckBox *m_CheckBox17 = nullptr;
    QSpinBox *m_SpinEdit1 = nullptr;
    QSpinBox *m_SpinEdit6 = nullptr;
    QSpinBox *m_SpinEdit3 = nullptr;
    QSpinBox *m_SpinEdit4 = nullptr;

    QSpinBox *m_SpinEdit5 = nullptr;
    QSlider *m_TrackBar2 = nullptr;
    QLabel *m_Label16 = nullptr;

    QLineEdit *m_Edit2 = nullptr;
    QLineEdit *m_MaskEdit1 = nullptr;
    QCheckBox *m_CheckBox3 = nullptr;
    QLineEdit *m_Edit4 = nullptr;
    QLineEdit *m_Edit5 = nullptr;
    QLineEdit *m_Edit6 = nullptr;
    QLineEdit *m_MaskEdit2 = nullptr;

    QRadioButton *m_RadioButton3 = nullptr;
    QRadioButton *m_RadioButton4 = nullptr;
    QCheckBox *m_CheckBox10 = nullptr;
    QLineEdit *m_Edit3 = nullptr;
    QLineEdit *m_Edit7 = nullptr;

    QSpinBox *m_SpinEdit7 = nullptr;
    QSpinBox *m_SpinEdit9 = nullptr;
    QCheckBox *m_CheckBox7 = nullptr;
    QSpinBox *m_SpinEdit8 = nullptr;
    QCheckBox *m_CheckBox8 = nullptr;
    QCheckBox *m_CheckBox9 = nullptr;

    QSpinBox *m_SpinEdit11 = nullptr;
    QGroupBox *m_thumbnailGroup = nullptr;
    QSlider *m_TrackBar1 = nullptr;
    QSlider *m_TrackBar3 = nullptr;
    QWidget *m_Panel1 = nullptr;
    QWidget *m_Panel2 = nullptr;

    QComboBox *m_ComboBox1 = nullptr;
    QCheckBox *m_CheckBox12 = nullptr;
    QCheckBox *m_CheckBox14 = nullptr;

    QSpinBox *m_hostSlotsBox = nullptr;
    QSpinBox *m_hostDelayBox = nullptr;
    QCheckBox *m_robotsBox = nullptr;
};
