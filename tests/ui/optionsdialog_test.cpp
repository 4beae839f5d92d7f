#include "platform/registry.h"
#include "platform/secretstore.h"
#include "search/controller/controller.h"
#include "settings/passwordvault.h"
#include "support/controllertestaccess.h"
#include "support/controllerparts.h"
#include "support/readonlyfolder.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"
#include "ui/mainmenu.h"
#include "ui/mainwindow.h"
#include "ui/optionscommand.h"
#include "ui/optionsdialog.h"
#include "ui/optionsfigures.h"
#include "ui/programwindows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(OptionsFigures, FreeSpaceIsWholeMegabytesAndRoundedDownTenths)
{
    const std::pair<qint64, const char *> cases[] = {
        {1572864, "1.4 MB"},
        {1572866, "1.5 MB"},
        {1048575, "0.9 MB"},
        {0, "0.0 MB"},
        {1048576, "1.0 MB"},
        {qint64(250) * 1048576 + 943718, "250.8 MB"},
        // An unknown free space (QStorageInfo's -1) is shown as none.
        {-1, "0.0 MB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(freeSpaceText(bytes), QLatin1String(text)) << bytes;
}

TEST(OptionsFigures, SubdirectoryKeepsItsSpacesOrFallsBackToOneNamedAfterEachSearch)
{
    const std::pair<const char *, const char *> cases[] = {
        {"  cats  ", "  cats  "},
        {"cats and dogs", "cats and dogs"},
        {"", ""},
        {"   ", ""},
        {"a\"b", ""},
        {"a*b", ""},
        {"a/b", ""},
        {"c:", ""},
        {"<a", ""},
        {"a>", ""},
        {"a?", ""},
        {"a\\b", ""},
        {"a|b", ""},
        {"..x", "..x"},
        {".", ""},
        {" .. ", ""},
        {"...", "..."},
    };
    for (const auto &[typed, stored] : cases)
        EXPECT_EQ(storedSubdirectory(QLatin1String(typed)), QLatin1String(stored)) << typed;
}

class OptionsDialogTest : public ::testing::Test, protected ControllerParts
{
protected:
    void SetUp() override { controller.startUp(sandbox.dataHome()); }

    std::unique_ptr<OptionsDialog> open(qint64 freeBytes = 0)
    {
        return std::make_unique<OptionsDialog>(controller.searchParameters(), controller.systemSettings(), session,
                                               freeBytes);
    }
    template <typename W>
    static W *control(const OptionsDialog &dialog, const char *name)
    {
        W *widget = dialog.findChild<W *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void press(const OptionsDialog &dialog, const char *button)
    {
        control<QPushButton>(dialog, button)->click();
    }

    OptionsSession session;
};

// Every control changed away from its default, OK, then a new start reads
// the settings back: each field holds the control's value and no other
// field moved.
TEST_F(OptionsDialogTest, OkStoresEveryControlsValue)
{
    SearchParameters p = controller.searchParameters();
    SystemSettings s = controller.systemSettings();
    {
        auto dialog = open();
        auto spin = [&](const char *name, int value) { control<QSpinBox>(*dialog, name)->setValue(value); };
        auto tick = [&](const char *name, bool on) { control<QCheckBox>(*dialog, name)->setChecked(on); };
        auto type = [&](const char *name, const char *text) {
            control<QLineEdit>(*dialog, name)->setText(QString::fromUtf8(text));
        };
        control<QComboBox>(*dialog, "ComboBox1")->setCurrentIndex(3);
        s.agent = QStringLiteral("Mozilla/Mozilla/4.0 (compatible)");
        type("Edit9", " my cats ");
        p.subdirectory = QStringLiteral(" my cats ");
        spin("SpinEdit10", 2), p.bigPictureLevels = 2;
        tick("CheckBox6", true), s.showOptionsBeforeDownload = true;
        spin("SpinEdit2", 7), p.maxLevel = 7;
        tick("CheckBox1", false), p.jpg = false;
        tick("CheckBox16", false), p.webp = false;
        tick("CheckBox17", false), p.avif = false;
        spin("SpinEdit1", 12), p.minPictureSize = 12;
        spin("SpinEdit6", 60000), p.maxPictureSize = 60000;
        const QString chosen = sandbox.path() + QStringLiteral("/chosen");
        QString offered;
        dialog->setFolderChooser([&](QWidget *, const QString &current) {
            offered = current;
            return chosen + QStringLiteral("/");
        });
        press(*dialog, "BrowseButton");
        EXPECT_EQ(offered, p.picturesFolder); // the chooser starts at the folder shown
        p.picturesFolder = chosen;
        spin("SpinEdit3", 35), p.minWidth = 35;
        spin("SpinEdit4", 45), p.minHeight = 45;
        spin("SpinEdit11", 120), s.picturesPerPage = 120;
        control<QSlider>(*dialog, "TrackBar2")->setValue(64), p.timeout = 64;
        control<QRadioButton>(*dialog, "RadioButton1")->setChecked(true), p.timeStampedNames = false;
        type("Edit2", "ann"), p.loginUser = QStringLiteral("ann");
        type("MaskEdit1", " s3cret"), p.loginPassword = QStringLiteral(" s3cret");
        p.loginEnabled = true;
        tick("CheckBox3", true), p.proxyEnabled = true;
        type("Edit4", "proxy.test"), p.proxyAddress = QStringLiteral("proxy.test");
        type("Edit5", "3128"), p.proxyPort = QStringLiteral("3128");
        type("Edit6", "bob"), p.proxyUser = QStringLiteral("bob");
        type("MaskEdit2", "pw|2"), p.proxyPassword = QStringLiteral("pw|2");
        spin("SpinEdit5", 4), p.slotCount = 4;
        control<QRadioButton>(*dialog, "RadioButton3")->setChecked(true), p.allSites = true;
        tick("CheckBox10", true), p.filterByText = true;
        type("Edit3", "red blue"), p.includedText = QStringLiteral("red blue");
        type("Edit7", "ads"), p.excludedText = QStringLiteral("ads");
        spin("SpinEdit7", 25), s.urlHistoryLength = 25;
        spin("SpinEdit8", 11), s.searchHistoryLength = 11;
        spin("SpinEdit9", 9), s.siteHistoryLength = 9;
        tick("CheckBox7", true), s.clearHistoryOnExit = true;
        tick("CheckBox8", false), s.deleteThumbnails = false;
        tick("CheckBox9", false), s.deleteIncludedPictures = false;
        control<QSlider>(*dialog, "TrackBar1")->setValue(60), s.thumbnailWidth = 60;
        control<QSlider>(*dialog, "TrackBar3")->setValue(150), s.thumbnailHeight = 150;
        if (Controller::scriptsUnavailableReason().isEmpty())
            tick("CheckBox12", true), p.scripts = true;
        tick("CheckBox13", false), p.picturesFirst = false;
        spin("HostSlots", 2), p.hostSlots = 2;
        spin("HostDelay", 300), p.hostDelay = 300;
        tick("Robots", false), p.robots = false;
        tick("CheckBox14", false), p.multiThreadDatabase = false;
        tick("SkipDuplicates", false), p.skipDuplicates = false;
        tick("CheckBox11", true);

        press(*dialog, "OkButton");
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        applyOptions(controller, *dialog, prompts);
    }
    EXPECT_TRUE(session.autoDetect);
    EXPECT_EQ(controller.searchParameters(), p);
    EXPECT_EQ(controller.systemSettings(), s);

    Registry storedRegistry{registry.filePath()};
    Controller restarted{storedRegistry, secrets, prompts};
    restarted.startUp(sandbox.dataHome());
    EXPECT_EQ(restarted.searchParameters(), p);
    EXPECT_EQ(restarted.systemSettings(), s);
    // The passwords went to the keyring, not into the settings file.
    QString stored;
    ASSERT_EQ(secrets.read(PasswordVault::kLoginKey, &stored), SecretStore::Result::Ok);
    EXPECT_EQ(stored, " s3cret");
    ASSERT_EQ(secrets.read(PasswordVault::kProxyKey, &stored), SecretStore::Result::Ok);
    EXPECT_EQ(stored, "pw|2");
}

// A settings file that cannot be written is told, with its name; the new
// options still hold for this run.
TEST_F(OptionsDialogTest, AFailedWriteIsToldAndTheOptionsStillHold)
{
    auto dialog = open();
    control<QSpinBox>(*dialog, "SpinEdit2")->setValue(9);
    press(*dialog, "OkButton");

    const qsizetype warningsBefore = prompts.warnings.size();
    {
        ReadOnlyFolder readOnly(sandbox.configHome());
        ASSERT_TRUE(readOnly.active());
        applyOptions(controller, *dialog, prompts);
    }
    ASSERT_EQ(prompts.warnings.size(), warningsBefore + 1);
    const QString told = prompts.warnings.last();
    EXPECT_TRUE(told.contains(QStringLiteral("registry.conf"))) << told.toStdString();
    EXPECT_EQ(controller.searchParameters().maxLevel, 9);
}

TEST_F(OptionsDialogTest, BlankLoginTurnsTheLoginOffAndKeepsTheOldName)
{
    SearchParameters p = controller.searchParameters();
    p.loginEnabled = true;
    p.loginUser = QStringLiteral("ann");
    p.loginPassword = QStringLiteral("pw");
    controller.setSearchParameters(p);
    {
        auto dialog = open();
        EXPECT_EQ(control<QLineEdit>(*dialog, "MaskEdit1")->echoMode(), QLineEdit::Password);
        control<QLineEdit>(*dialog, "Edit2")->setText(QStringLiteral("  "));
        control<QLineEdit>(*dialog, "MaskEdit1")->clear();
        press(*dialog, "OkButton");
        applyOptions(controller, *dialog, prompts);
    }
    EXPECT_FALSE(controller.searchParameters().loginEnabled);
    auto again = open();
    EXPECT_EQ(control<QLineEdit>(*again, "Edit2")->text(), "ann");
    EXPECT_EQ(control<QLineEdit>(*again, "MaskEdit1")->text(), "pw");
}

TEST_F(OptionsDialogTest, CancelAndTheTitleBarChangeNothingButThePage)
{
    const SearchParameters p = controller.searchParameters();
    const SystemSettings s = controller.systemSettings();
    const QByteArray storedBefore = sandbox.readFile(QStringLiteral("config/registry.conf"));

    // The first showing opens on "Search"; the page shown last opens next.
    bool closedByTitleBar = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<OptionsDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(control<QStackedWidget>(*dialog, "PageControl1")->currentIndex(), 1);
        control<QListWidget>(*dialog, "PageList")->setCurrentRow(5);
        control<QSpinBox>(*dialog, "SpinEdit2")->setValue(9);
        closedByTitleBar = dialog->close();
    });
    EXPECT_FALSE(runOptionsDialog(controller, session, nullptr));
    EXPECT_TRUE(closedByTitleBar);
    EXPECT_EQ(session.pageIndex, 5);

    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<OptionsDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(control<QStackedWidget>(*dialog, "PageControl1")->currentIndex(), 5);
        control<QSpinBox>(*dialog, "SpinEdit8")->setValue(20);
        press(*dialog, "CancelButton");
    });
    EXPECT_FALSE(runOptionsDialog(controller, session, nullptr));
    EXPECT_EQ(controller.searchParameters(), p);
    EXPECT_EQ(controller.systemSettings(), s);
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/registry.conf")), storedBefore);

    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<OptionsDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        control<QSpinBox>(*dialog, "SpinEdit8")->setValue(20);
        press(*dialog, "OkButton");
    });
    EXPECT_TRUE(runOptionsDialog(controller, session, nullptr));
    EXPECT_EQ(controller.systemSettings().searchHistoryLength, 20);
}

// The menu item of the program's main window shows this dialog over it.
TEST_F(OptionsDialogTest, TheOptionsMenuItemOpensIt)
{
    ProgramWindows windows = createProgramWindows(controller);
    QWidget *shownOver = nullptr;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<OptionsDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownOver = dialog->parentWidget();
        EXPECT_EQ(dialog->windowTitle(), "Options");
        press(*dialog, "CancelButton");
    });
    windows.mainWindow->menu().options->trigger();
    EXPECT_EQ(shownOver, windows.mainWindow.get());
}

// At least one of Jpeg and Gif stays checked, whichever box is clicked.
TEST_F(OptionsDialogTest, JpegAndGifNeverBothOff)
{
    struct Case
    {
        bool jpg, gif;
        const char *clicked;
        bool jpgAfter, gifAfter;
    };
    const Case cases[] = {
        {true, false, "CheckBox1", true, false}, // unchecking the last one: Jpeg comes back
        {false, true, "CheckBox2", false, true}, // unchecking Gif alone: Gif comes back
        {true, true, "CheckBox1", false, true},
        {true, true, "CheckBox2", true, false},
        {false, true, "CheckBox1", true, true},
        // WebP and AVIF are independent of the rule.
        {true, false, "CheckBox16", true, false},
        {false, true, "CheckBox17", false, true},
    };
    for (const Case &c : cases) {
        SearchParameters p = controller.searchParameters();
        p.jpg = c.jpg;
        p.gif = c.gif;
        controller.setSearchParameters(p);
        auto dialog = open();
        control<QCheckBox>(*dialog, c.clicked)->click();
        EXPECT_EQ(control<QCheckBox>(*dialog, "CheckBox1")->isChecked(), c.jpgAfter) << c.clicked << c.jpg << c.gif;
        EXPECT_EQ(control<QCheckBox>(*dialog, "CheckBox2")->isChecked(), c.gifAfter) << c.clicked << c.jpg << c.gif;
    }
}

TEST_F(OptionsDialogTest, ButtonsAndEnablingRules)
{
    auto dialog = open();
    auto *threads = control<QSpinBox>(*dialog, "SpinEdit5");
    threads->setValue(8);
    press(*dialog, "SpeedButton3");
    EXPECT_EQ(threads->value(), 3);

    auto *extended = control<QSpinBox>(*dialog, "SpinEdit10");
    press(*dialog, "BitBtn1");
    EXPECT_EQ(extended->value(), 1);
    extended->setValue(2);
    press(*dialog, "BitBtn1");
    EXPECT_EQ(extended->value(), 2);

    // The keyword and proxy fields follow their check boxes.
    EXPECT_FALSE(control<QLineEdit>(*dialog, "Edit3")->isEnabled());
    control<QCheckBox>(*dialog, "CheckBox10")->click();
    EXPECT_TRUE(control<QLineEdit>(*dialog, "Edit3")->isEnabled());
    EXPECT_TRUE(control<QLineEdit>(*dialog, "Edit7")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(*dialog, "MaskEdit2")->isEnabled());
    control<QCheckBox>(*dialog, "CheckBox3")->click();
    for (const char *name : {"Edit4", "Edit5", "Edit6", "MaskEdit2"})
        EXPECT_TRUE(control<QLineEdit>(*dialog, name)->isEnabled()) << name;

    // A number typed outside the range comes to the nearest bound when the box loses the focus.
    auto *maximum = control<QSpinBox>(*dialog, "SpinEdit6");
    maximum->selectAll();
    QTest::keyClicks(maximum, QStringLiteral("5"));
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(maximum, &focusOut);
    EXPECT_EQ(maximum->value(), 200);
    EXPECT_EQ(maximum->text(), "200");

    auto *timeout = control<QSlider>(*dialog, "TrackBar2");
    EXPECT_EQ(control<QLabel>(*dialog, "Label16")->text(), "60");
    timeout->setValue(42);
    EXPECT_EQ(control<QLabel>(*dialog, "Label16")->text(), "42");

    // The root folder is chosen, not typed; a cancelled choice keeps it.
    auto *root = control<QLineEdit>(*dialog, "Edit1");
    EXPECT_EQ(root->text(), controller.searchParameters().picturesFolder);
    QTest::keyClicks(root, QStringLiteral("x"));
    EXPECT_EQ(root->text(), controller.searchParameters().picturesFolder);
    dialog->setFolderChooser([](QWidget *, const QString &) { return QString(); });
    press(*dialog, "BrowseButton");
    EXPECT_EQ(root->text(), controller.searchParameters().picturesFolder);
    EXPECT_EQ(control<QPushButton>(*dialog, "BrowseButton")->text(), "Browse...");

    // The agent list: our three names with our domain, then the browsers.
    auto *agents = control<QComboBox>(*dialog, "ComboBox1");
    ASSERT_EQ(agents->count(), 18);
    EXPECT_EQ(agents->itemText(0), "Lumora-Snaprill (lumora.brackwell.example)");
    EXPECT_EQ(agents->itemText(2), "Snaprill (lumora.brackwell.example)");
    EXPECT_EQ(agents->itemText(17), "Netscape 2.0");
    EXPECT_EQ(agents->currentText(), "Lumora-Snaprill");
}

// Every page is named in the list at the side, and choosing a name shows its
// page; the dialog has the size that fits all of them at every opening,
// whatever the values shown.
TEST_F(OptionsDialogTest, ThePageListShowsEveryPage)
{
    const char *const captions[] = {
        "Directory/Picture Names", "Search", "Connection", "Log in", "Contents", "System", "Thumbnails", "Advanced"};
    // A control on each page, in the order of the list.
    const char *const onPage[] = {"Edit1", "SpinEdit2", "SpinEdit5",  "Edit2",
                                  "Edit3", "SpinEdit7", "SpinEdit11", "ComboBox1"};
    auto dialog = open();
    dialog->show();
    auto *list = control<QListWidget>(*dialog, "PageList");
    auto *pages = control<QStackedWidget>(*dialog, "PageControl1");
    auto *area = dialog->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(list->count(), OptionsDialog::kPageCount);
    ASSERT_EQ(pages->count(), OptionsDialog::kPageCount);
    for (int row = 0; row < OptionsDialog::kPageCount; ++row) {
        EXPECT_EQ(list->item(row)->text(), QLatin1String(captions[row]));
        // In sight without scrolling the list.
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(row)))) << captions[row];
        list->setCurrentRow(row);
        EXPECT_EQ(pages->currentIndex(), row);
        // Whose settings the page holds is said over it.
        EXPECT_EQ(control<QLabel>(*dialog, "PageScope")->text().startsWith("Settings of the program"), row >= 5);
        auto *control = dialog->findChild<QWidget *>(QLatin1String(onPage[row]));
        ASSERT_NE(control, nullptr) << onPage[row];
        EXPECT_TRUE(control->isVisible()) << onPage[row];
        // The whole page fits: nothing of it to scroll to.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << captions[row];
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << captions[row];
    }
    const QSize first = dialog->size();
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    dialog.reset();

    SystemSettings s = controller.systemSettings();
    s.thumbnailWidth = 170;
    s.thumbnailHeight = 40;
    controller.setSystemSettings(s);
    session.pageIndex = 7;
    auto again = open(qint64(987654) * 1048576 * 1024);
    again->show();
    EXPECT_EQ(again->size(), first);
}

// A number typed past a bound is brought to that bound, in the box, before
// OK takes it; the keystrokes that pass the bound are not lost on the way.
TEST_F(OptionsDialogTest, TypedNumbersComeToTheNearestBound)
{
    struct Case
    {
        const char *box;
        const char *typed;
        int shown;
    };
    const Case cases[] = {
        {"SpinEdit1", "150", 100}, // Size Min, 0 to 100
        {"SpinEdit5", "12", 8}, // Max Threads, 2 to 8
        {"SpinEdit5", "1", 2},
        {"SpinEdit6", "5", 200}, // Size Max, from 200
        {"SpinEdit6", "99999999", 1000000},
        {"SpinEdit7", "99", 30}, // URL history, 6 to 30
        {"SpinEdit2", "0", 1}, // Max Depth, 1 to 10
        {"SpinEdit2", "7", 7},
        {"HostSlots", "9", 8},
    };
    for (const Case &c : cases) {
        auto dialog = open();
        auto *box = control<QSpinBox>(*dialog, c.box);
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(c.typed));
        EXPECT_EQ(box->text(), QLatin1String(c.typed)) << c.box << " " << c.typed; // nothing refused while typing
        press(*dialog, "OkButton");
        EXPECT_EQ(box->text(), QString::number(c.shown)) << c.box << " " << c.typed;
        EXPECT_EQ(box->value(), c.shown) << c.box << " " << c.typed;
    }
    // Taken into the records as shown.
    auto dialog = open();
    auto *threads = control<QSpinBox>(*dialog, "SpinEdit5");
    threads->selectAll();
    QTest::keyClicks(threads, QStringLiteral("12"));
    press(*dialog, "OkButton");
    EXPECT_EQ(dialog->searchParameters().slotCount, 8);
}

// Lower URL and search history maxima hold at OK: the oldest entries go at
// once and the files are written (a search's store stays; the current
// search is kept however old).
TEST_F(OptionsDialogTest, HistoryMaximaHoldAtOk)
{
    SystemSettings s = controller.systemSettings();
    s.urlHistoryLength = 30;
    s.searchHistoryLength = 30;
    controller.setSystemSettings(s);
    SearchHistory &history = ControllerTestAccess::searchHistory(controller);
    for (int i = 1; i <= 13; ++i)
        history.addSearchNode(QStringLiteral("s%1").arg(i), 14);
    history.setCurrentSearchNode(history.searchAt(0));
    for (int i = 1; i <= 12; ++i)
        ControllerTestAccess::urlHistory(controller).addToUrlHistory(QStringLiteral("http://h%1.test/").arg(i));

    auto dialog = open();
    control<QSpinBox>(*dialog, "SpinEdit8")->setValue(10);
    control<QSpinBox>(*dialog, "SpinEdit7")->setValue(6);
    press(*dialog, "OkButton");
    applyOptions(controller, *dialog, prompts);

    const QStringList searches{"s1", "s5", "s6", "s7", "s8", "s9", "s10", "s11", "s12", "s13"};
    EXPECT_EQ(controller.searchHistory().searchNames(), searches);
    QStringList addresses;
    for (int i = 7; i <= 12; ++i)
        addresses << QStringLiteral("http://h%1.test/").arg(i);
    EXPECT_EQ(controller.urlHistory().entries(), addresses);

    Registry storedRegistry{registry.filePath()};
    Controller restarted{storedRegistry, secrets, prompts};
    restarted.startUp(sandbox.dataHome());
    EXPECT_EQ(restarted.searchHistory().searchNames(), searches);
    EXPECT_EQ(restarted.urlHistory().entries(), addresses);
}

// A control with nothing to act on is off and says why; one that acts in a
// single search mode says which.
TEST_F(OptionsDialogTest, ControlsThatCannotActAreOffAndSayWhy)
{
    auto dialog = open();
    for (const char *name : {"CheckBox11", "CheckBox15", "CheckListBox1", "CheckBox14", "SpinEdit9", "CheckBox8"}) {
        auto *widget = control<QWidget>(*dialog, name);
        EXPECT_FALSE(widget->isEnabled()) << name;
        EXPECT_FALSE(widget->toolTip().isEmpty()) << name;
    }
    EXPECT_TRUE(control<QCheckBox>(*dialog, "CheckBox15")->isChecked()); // PNGs are saved
    // Scripts run where the page renderer is installed; either way the box
    // says what it costs or why it cannot act.
    auto *scripts = control<QCheckBox>(*dialog, "CheckBox12");
    EXPECT_EQ(scripts->isEnabled(), Controller::scriptsUnavailableReason().isEmpty());
    EXPECT_FALSE(scripts->toolTip().isEmpty());
    EXPECT_TRUE(control<QCheckBox>(*dialog, "CheckBox10")->toolTip().contains(QStringLiteral("thumbnail searches")));
}

TEST_F(OptionsDialogTest, FreeSpaceAndThumbnailPreviewFigures)
{
    SystemSettings s = controller.systemSettings();
    s.thumbnailWidth = 170;
    s.thumbnailHeight = 170;
    controller.setSystemSettings(s);
    auto dialog = open(1572866);
    EXPECT_EQ(control<QLabel>(*dialog, "Label8")->text(), "1.5 MB");

    auto *preview = control<QWidget>(*dialog, "Panel2");
    auto *group = control<QGroupBox>(*dialog, "ThumbnailSizeGroup");
    // The opening scale: 225 by 153, wider than its 201 by 153 frame.
    EXPECT_EQ(preview->geometry(), QRect(-12, 0, 225, 153));
    EXPECT_EQ(group->title(), " Thumbnail Size:170*170");

    auto *width = control<QSlider>(*dialog, "TrackBar1");
    auto *height = control<QSlider>(*dialog, "TrackBar3");
    width->setValue(40);
    EXPECT_EQ(preview->geometry(), QRect(60, 0, 81, 153));
    height->setValue(105);
    // (105 - 40) / 130 * 75 + 73 = 110.5, a half that goes to the even 110.
    EXPECT_EQ(preview->geometry(), QRect(60, 21, 81, 110));
    EXPECT_EQ(group->title(), " Thumbnail Size:40*105");
    width->setValue(170);
    height->setValue(170);
    EXPECT_EQ(preview->geometry(), QRect(5, 2, 191, 148));
}

// Every control says what it sets; a number box gives its range too.
TEST_F(OptionsDialogTest, EveryControlHasATooltipAndNumberBoxesTheirRange)
{
    auto dialog = open();
    int controls = 0;
    for (QWidget *widget : dialog->findChildren<QWidget *>()) {
        // The editors inside spin boxes and combo boxes are theirs.
        if (qobject_cast<QAbstractSpinBox *>(widget->parentWidget())
            || qobject_cast<QComboBox *>(widget->parentWidget()))
            continue;
        const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)
            || qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget) || qobject_cast<QSlider *>(widget)
            || qobject_cast<QListWidget *>(widget);
        if (!control)
            continue;
        ++controls;
        EXPECT_FALSE(widget->toolTip().isEmpty())
            << widget->objectName().toStdString() << " " << widget->metaObject()->className();
    }
    EXPECT_GT(controls, 50);
    EXPECT_TRUE(control<QSpinBox>(*dialog, "SpinEdit5")->toolTip().contains("From 2 to 8"));
    EXPECT_TRUE(control<QSpinBox>(*dialog, "HostDelay")->toolTip().contains("From 0 to 600000"));
    // Buttons that only put a number in a box are named for it.
    EXPECT_EQ(control<QPushButton>(*dialog, "BitBtn1")->text(), "Set Extended Depth to 1");
    EXPECT_EQ(control<QPushButton>(*dialog, "SpeedButton3")->text(), "Set Max Threads to 3");
    EXPECT_EQ(control<QPushButton>(*dialog, "OkButton")->text(), "&OK");
    EXPECT_FALSE(control<QLabel>(*dialog, "ScriptsCost")->text().isEmpty());
}

// F1 and the Help button open the Options page of the help.
TEST_F(OptionsDialogTest, HelpButtonAndF1OpenTheOptionsPage)
{
    auto dialog = open();
    QStringList opened;
    dialog->setHelpOpener([&](QWidget *parent, const QString &page) {
        EXPECT_EQ(parent, dialog.get());
        opened << page;
    });
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog.get(), Qt::Key_F1);
    press(*dialog, "HelpButton");
    EXPECT_EQ(opened, (QStringList{"options.html", "options.html"}));
    EXPECT_TRUE(dialog->isVisible()); // Help is not an answer
}

// Without a stand-in, the help window itself opens on the Options page, over
// the modal dialog so that it can be read and scrolled.
TEST_F(OptionsDialogTest, HelpOpensTheHelpWindowOnTheOptionsPage)
{
    auto dialog = open();
    dialog->show();
    press(*dialog, "HelpButton");
    auto *help = dialog->findChild<QWidget *>(QStringLiteral("HelpWindow"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    auto *page = help->findChild<QTextBrowser *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->source().fileName(), "options.html");
    EXPECT_TRUE(page->toPlainText().contains("Options")) << page->toPlainText().left(200).toStdString();
    help->close();
}

} // namespace
