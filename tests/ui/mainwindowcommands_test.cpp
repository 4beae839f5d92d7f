/*
 * Exercises the main window's menus, tool bar, URL bar, status bar and docked tool windows through
 * GoogleTest fixtures. Each test calls start() to boot the controller in the sandbox data
 * directory and build the program windows. It then fires actions with trigger() or QTest key
 * clicks and checks captions, object names, enabled and checked states, geometry, saved registry
 * values and controller state. MainWindowSearch adds a local FixtureSite whose pages and pictures
 * drive real searches, and waitFor polls for results that only the event loop produces. Scripted
 * prompts give the answers to questions and collect warnings, so no dialog ever blocks a test.
 */
#include "search/controller/controller.h"
#include "search/views/opensearchview.h"
#include "fixturesite.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "settings/settingsstore.h"
#include "support/controllerparts.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"
#include "support/waitfor.h"
#include "tools/basketwindow.h"
#include "ui/mainwindow.h"
#include "ui/picturelistwindow.h"
#include "ui/pictureviewerwindow.h"
#include "ui/programwindows.h"
#include "ui/searchhistorywindow.h"
#include "ui/slotgaugebar.h"
#include "ui/statusbar.h"
#include "ui/urlbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <QTest>

namespace {

// Gets controller, sandbox, registry and prompts from ControllerParts; each test builds the
// windows itself, so it can seed settings first.
class MainWindowTest : public ::testing::Test, protected ControllerParts
{
protected:
    // The controller must be started before createProgramWindows receives it. Any registry value a
    // test wants read at startup has to be written before this call.
    void start()
    {
        controller.startUp(sandbox.dataHome());
        windows = createProgramWindows(controller);
    }
    // Dereferences the main window pointer, so it is only valid after start().
    MainWindow &window() { return *windows.mainWindow; }
    const MainMenu &menu() { return window().menu(); }
    const MainToolBar &tools() { return window().toolBar(); }

    // Empty until start() fills it with the windows built from the controller.
    ProgramWindows windows;
};

// Closed windows go with the deferred deletes, which only a running event
// loop or this delivers.
void deleteClosedWindows()
{
    // A null receiver makes Qt deliver the posted DeferredDelete events of every object, so
    // windows scheduled with deleteLater are destroyed now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A menu's items as captions, "-" for a separator.
QStringList captionsOf(const QMenu *menu)
{
    QStringList captions;
    // text() keeps the & mnemonic markers and any trailing spaces, so comparisons are exact, e.g.
    // "&Web " with its space.
    for (const QAction *action : menu->actions())
        captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

// Checks the seven top-level menus and the two sub-menus, caption by caption.
TEST_F(MainWindowTest, MenusHoldTheirItemsInOrderWithSeparators)
{
    start();
    // Each pair is a menu bar caption and its items in order; trailing spaces such as "&Edit " and
    // "Select &all thumbnails " are part of the expected text.
    const QList<std::pair<QString, QStringList>> expected = {
        {"&Web ", {"Go to the &address box", "-", "&Exit"}},
        {"&Edit ",
         {"&Open",
          "Open &containing folder",
          "-",
          "Cop&y picture",
          "Copy add&ress",
          "Sa&ve as...",
          "-",
          "&Delete",
          "&Undo delete",
          "-",
          "&Filter pictures",
          "-",
          "&Select",
          "&Unselect",
          "-",
          "Select all thumbnails in the &same web directory",
          "Unselect all thumbnails in the sa&me web directory",
          "-",
          "Select &all thumbnails ",
          "U&nselect all thumbnails "}},
        {"&Download",
         {"&Run", "&Continue", "S&top", "&Search the web for pictures with Quarrix",
          "&Download pictures from newsgroups with Grovelet"}},
        {"&View",
         {"&Standard buttons", "&URL bar", "St&atus bar", "-", "Pr&ogress on status bar", "-", "&Picture",
          "&My search history", "-", "&Best fit", "&Track the latest picture", "-", "&Display basket", "F&older", "-",
          "Thumbs", "List"}},
        {"&Tools", {"&Substrings editor", "Set &Wallpaper", "-", "&Options"}},
        {"&Favorites", {"&Add", "&Organize", "-", "&Get from favorites"}},
        {"&Help", {"&Contents", "&Homepage", "&About"}},
    };
    const QList<QAction *> menus = window().menuBar()->actions();
    // Stops the test before the loop could index past the end of expected.
    ASSERT_EQ(menus.size(), expected.size());
    for (int i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(menus[i]->text(), expected[i].first);
        // captionsOf dereferences the menu, so a missing one ends the test here.
        ASSERT_NE(menus[i]->menu(), nullptr);
        EXPECT_EQ(captionsOf(menus[i]->menu()), expected[i].second) << expected[i].first.toStdString();
    }
    // "&Run" and "Set &Wallpaper" appear above only as entries; their own items are checked here.
    EXPECT_EQ(captionsOf(menu().runMenu->menu()),
              (QStringList{"Get &any picture", "Get &thumbnails", "Get &big size pictures"}));
    EXPECT_EQ(captionsOf(menu().wallpaperMenu->menu()),
              (QStringList{"&Centered", "&Tiled", "Arrang&e", "-", "Clea&r"}));
}

// Every item: its name, handler, check mark and enabled state at start.
TEST_F(MainWindowTest, ItemsStartInTheirStatesWithTheirHandlers)
{
    start();
    // Plain means not checkable, Off checkable and unchecked, On checkable and checked.
    enum Check
    {
        Plain,
        Off,
        On
    };
    struct Row
    {
        QAction *action;
        const char *caption;
        const char *name;
        Check check;
        bool enabled;
    };
    const MainMenu &m = menu();
    // One row per menu item: its action, caption, object name, check mark and whether it starts
    // enabled.
    const Row rows[] = {
        {m.goToAddress, "Go to the &address box", "GoToAddress1", Plain, true},
        {m.exitProgram, "&Exit", "exit2", Plain, true},
        {m.deleteCurrent, "&Delete", "Delete1", Plain, true},
        {m.filterPictures, "&Filter pictures", "FilterPictures1", Plain, true},
        {m.selectPicture, "&Select", "Select", Plain, true},
        {m.unselectPicture, "&Unselect", "Unselect1", Plain, true},
        {m.selectSameWebDirectory, "Select all thumbnails in the &same web directory", "SelectAS1", Plain, true},
        {m.unselectSameWebDirectory, "Unselect all thumbnails in the sa&me web directory",
         "SelectpicturesatallsameURL1", Plain, true},
        {m.selectAllPictures, "Select &all thumbnails ", "SelectAll1", Plain, true},
        {m.unselectAllPictures, "U&nselect all thumbnails ", "Unselectall1", Plain, true},
        {m.getAnyPictures, "Get &any picture", "GetanyPcitures1", Plain, true},
        {m.getThumbnails, "Get &thumbnails", "GetThumbnails1", Plain, true},
        {m.getBigPictures, "Get &big size pictures", "GetBigSizePictures1", Plain, false},
        {m.continueSearch, "&Continue", "Continue1", Plain, false},
        {m.stopSearch, "S&top", "Stop", Plain, false},
        {m.searchTheWeb, "&Search the web for pictures with Quarrix", "Searchontheweb1", Plain, true},
        {m.newsgroupPictures, "&Download pictures from newsgroups with Grovelet", "Downloadpicturesfromnewsgroups1",
         Plain, true},
        {m.showToolBar, "&Standard buttons", "Toolbar2", On, true},
        {m.showUrlBar, "&URL bar", "URLbar1", On, true},
        {m.showStatusBar, "St&atus bar", "StatusBar2", On, true},
        {m.showSlotProgress, "Pr&ogress on status bar", "Progressonstatusbar1", On, true},
        {m.showPictureWindow, "&Picture", "Actualpictures1", On, true},
        {m.showHistoryWindow, "&My search history", "Tree1", On, true},
        {m.bestFit, "&Best fit", "Bestfit1", Plain, true},
        {m.trackLatestPicture, "&Track the latest picture", "Trackthelatestpictures1", On, true},
        {m.showBasket, "&Display basket", "Displaybasket1", On, true}, // bwindow is on by default
        {m.openPictureFolder, "F&older", "Folder1", Plain, true},
        {m.viewThumbnails, "Thumbs", "Thumbs1", On, true},
        {m.viewDetailList, "List", "List1", Off, true},
        {m.substringsEditor, "&Substrings editor", "SubstringEditor1", Plain, true},
        {m.wallpaperCentered, "&Centered", "Arrange1", Plain, true},
        {m.wallpaperTiled, "&Tiled", "Cascade1", Plain, true},
        {m.wallpaperScaled, "Arrang&e", "Arrange2", Plain, true},
        {m.wallpaperClear, "Clea&r", "Clean1", Plain, true},
        {m.options, "&Options", "Option1", Plain, true},
        {m.addToFavorites, "&Add", "Add1", Plain, false},
        {m.organizeFavorites, "&Organize", "Organize1", Plain, true},
        {m.takeUrlFromFavorites, "&Get from favorites", "geturl", Plain, true},
        {m.helpContents, "&Contents", "Content1", Plain, true},
        {m.homePage, "&Homepage", "Homepage2", Plain, true},
        {m.about, "&About", "About1", Plain, true},
    };
    for (const Row &row : rows) {
        // Failures are labelled with the row's object name.
        SCOPED_TRACE(row.name);
        // An ASSERT inside the loop ends the whole test at the first null action.
        ASSERT_NE(row.action, nullptr);
        EXPECT_EQ(row.action->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(row.action->objectName(), QString::fromLatin1(row.name));
        // Any check mark, on or off, makes an action checkable.
        EXPECT_EQ(row.action->isCheckable(), row.check != Plain);
        EXPECT_EQ(row.action->isChecked(), row.check == On);
        EXPECT_EQ(row.action->isEnabled(), row.enabled);
    }
    // The Run sub-menu stays enabled even though its big-size item starts disabled.
    EXPECT_TRUE(m.runMenu->isEnabled());
}

// Checks tool button order, object names, tool tips, enabled and pressed states, icons, and the
// start button's drop-down.
TEST_F(MainWindowTest, ToolButtonsStartWithTheirHintsAndStates)
{
    start();
    struct Row
    {
        const QToolButton *button;
        const char *name;
        const char *hint;
        bool enabled;
        bool down;
    };
    const MainToolBar &t = tools();
    const Row rows[] = {
        {t.startButton, "ToolButton5", "Start downloading", true, false},
        {t.continueButton, "ToolButton10", "Continue downloading", false, false},
        {t.stopButton, "ToolButton7", "Stop downloading", false, false},
        {t.optionsButton, "ToolButton1", "Set the options", true, false},
        {t.fullScreenButton, "ToolButton9", "View the picture in full screen", true, false},
        {t.bestFitButton, "ToolButton2", "Best fit", true, false},
        {t.thumbnailsButton, "ToolButton16", "View as thumbnails", true, true},
        {t.detailListButton, "ToolButton17", "View in detail", true, false},
    };
    // Left to right, with the separators between the groups.
    QStringList order;
    // A separator turns into "-"; every other action is mapped to its button widget by object
    // name.
    for (QAction *action : t.toolBar->actions())
        order.append(action->isSeparator() ? QStringLiteral("-") : t.toolBar->widgetForAction(action)->objectName());
    // Three groups follow the run controls: options, then full screen and best fit, then the two
    // view modes.
    EXPECT_EQ(order,
              (QStringList{"ToolButton5", "ToolButton10", "ToolButton7", "-", "ToolButton1", "-", "ToolButton9",
                           "ToolButton2", "-", "ToolButton16", "ToolButton17"}));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.button->objectName(), QString::fromLatin1(row.name));
        EXPECT_EQ(row.button->toolTip(), QString::fromUtf8(row.hint));
        EXPECT_EQ(row.button->isEnabled(), row.enabled);
        // For a checkable button "down" is its checked state; only the thumbnails button starts
        // checked.
        EXPECT_EQ(row.button->isChecked(), row.down);
        EXPECT_FALSE(row.button->icon().isNull());
    }
    // captionsOf dereferences the menu, so the test ends here if there is none.
    ASSERT_NE(t.startButton->menu(), nullptr);
    EXPECT_EQ(captionsOf(t.startButton->menu()),
              (QStringList{"Get &Any Pictures", "Get &Thumbnails", "Get &Big Size Pictures"}));
    // The drop-down items start enabled just as the menu's run items do: big size off, the other
    // two on.
    EXPECT_TRUE(t.startAnyPictures->isEnabled());
    EXPECT_TRUE(t.startThumbnails->isEnabled());
    EXPECT_FALSE(t.startBigPictures->isEnabled());
}

// A button whose command is a menu item shows that item's action, so the two
// cannot disagree; the menu still looks as before: no icon, no sub-menu, and
// findChild by either name finds what the user sees.
TEST_F(MainWindowTest, ToolButtonsShareTheirMenuItemsActions)
{
    start();
    const MainMenu &m = menu();
    const MainToolBar &t = tools();
    // Pairs each tool button with the menu action it should use as its default action; the full
    // screen button has no menu twin.
    const std::pair<const QToolButton *, QAction *> shared[] = {
        {t.startButton, m.getAnyPictures},      {t.continueButton, m.continueSearch},
        {t.stopButton, m.stopSearch},           {t.optionsButton, m.options},
        {t.bestFitButton, m.bestFit},           {t.thumbnailsButton, m.viewThumbnails},
        {t.detailListButton, m.viewDetailList},
    };
    for (const auto &[button, item] : shared) {
        SCOPED_TRACE(button->objectName().toStdString());
        // The same QAction object, so triggering or disabling either one affects both.
        EXPECT_EQ(button->defaultAction(), item);
        EXPECT_FALSE(item->isIconVisibleInMenu());
        EXPECT_EQ(item->menu(), nullptr);
        // The button's text and tool tip match.
        EXPECT_EQ(button->text(), button->toolTip());
        // Button and action keep distinct object names, so each lookup finds exactly one object.
        EXPECT_EQ(window().findChild<QToolButton *>(button->objectName()), button);
        EXPECT_EQ(window().findChild<QAction *>(item->objectName()), item);
    }
}

// Toggling each bar's menu item hides or shows it by its maximum height.
TEST_F(MainWindowTest, BarsHideAndComeBackAtTheirHeights)
{
    start();
    QWidget *toolBar = window().toolBarPanel();
    QWidget *urlBar = window().urlBar();
    QWidget *statusBar = window().statusPanel();
    // Starting heights are 44 for the tool bar, 25 for the URL bar and 22 for the status bar.
    EXPECT_EQ(toolBar->minimumHeight(), 44);
    EXPECT_EQ(urlBar->minimumHeight(), 25);
    EXPECT_EQ(statusBar->minimumHeight(), 22);

    // Each trigger flips a checked item, so the first round hides the bars and the second round
    // shows them again.
    menu().showToolBar->trigger();
    menu().showUrlBar->trigger();
    menu().showStatusBar->trigger();
    for (QWidget *bar : {toolBar, urlBar, statusBar})
        EXPECT_EQ(bar->maximumHeight(), 0) << bar->objectName().toStdString();
    EXPECT_FALSE(menu().showToolBar->isChecked());
    EXPECT_FALSE(menu().showUrlBar->isChecked());
    EXPECT_FALSE(menu().showStatusBar->isChecked());
    // The laid-out window agrees: a hidden bar takes no room.
    ASSERT_TRUE(waitFor([&] { return toolBar->height() == 0 && urlBar->height() == 0; }));

    menu().showToolBar->trigger();
    menu().showUrlBar->trigger();
    menu().showStatusBar->trigger();
    // Showing a bar restores its maximum to its minimum height.
    EXPECT_EQ(toolBar->maximumHeight(), 44);
    EXPECT_EQ(urlBar->maximumHeight(), 25);
    EXPECT_EQ(statusBar->maximumHeight(), 22);
    EXPECT_TRUE(menu().showToolBar->isChecked());
    EXPECT_TRUE(menu().showUrlBar->isChecked());
    EXPECT_TRUE(menu().showStatusBar->isChecked());
    // Actual heights change only after layout, so they are polled.
    ASSERT_TRUE(waitFor([&] { return toolBar->height() == 44 && urlBar->height() == 25; }));
}

// The URL box width is the panel width minus the label width minus 50, never less than 0.
TEST_F(MainWindowTest, UrlBoxTakesThePanelLessTheLabelAndFifty)
{
    start();
    UrlBar *bar = window().urlBar();
    EXPECT_EQ(bar->urlLabel()->text(), QStringLiteral("URL:"));
    EXPECT_EQ(bar->urlBox()->toolTip(), QStringLiteral("The URL of the website you want to access"));
    EXPECT_TRUE(bar->urlBox()->isEditable());
    EXPECT_EQ(bar->urlBox()->maxVisibleItems(), 12);
    EXPECT_EQ(bar->substringsIndicator()->toolTip(), QStringLiteral("Set the substrings"));
    // Fixing the label at 25 makes the expected widths computable.
    bar->urlLabel()->setFixedWidth(25);
    // 300 - 25 - 50 = 225 and 1000 - 25 - 50 = 925; 60 - 75 gives -15, shown as 0. The box's x
    // stays at 40 in every case.
    for (const auto &[panel, box] : {std::pair{300, 225}, {1000, 925}, {60, 0}}) {
        bar->urlPanel()->resize(panel, bar->urlPanel()->height());
        EXPECT_EQ(bar->urlBox()->width(), box) << "panel " << panel;
        EXPECT_EQ(bar->urlBox()->x(), 40);
    }
    // The window's own resize reaches the box through the panel.
    window().showNormal();
    window().resize(700, 500);
    ASSERT_TRUE(waitFor([&] { return bar->urlBox()->width() == bar->urlPanel()->width() - 25 - 50; }));
}

// Closing a tool window destroys it; showing it again makes a new one in the same dock area.
TEST_F(MainWindowTest, PictureAndHistoryWindowsComeBackAsNewWindows)
{
    start();
    // QPointer becomes null once its object is deleted, which proves the window was destroyed and
    // not just hidden.
    QPointer<PictureViewerWindow> first = window().pictureWindow();
    ASSERT_TRUE(first);
    menu().showPictureWindow->trigger();
    EXPECT_FALSE(menu().showPictureWindow->isChecked());
    EXPECT_FALSE(window().pictureWindowShown());
    // Turning the picture window off from the menu also turns off follow-selection.
    EXPECT_FALSE(window().followSelection());
    deleteClosedWindows();
    EXPECT_TRUE(first.isNull());

    menu().showPictureWindow->trigger();
    EXPECT_TRUE(menu().showPictureWindow->isChecked());
    EXPECT_TRUE(window().followSelection());
    PictureViewerWindow *second = window().pictureWindow();
    ASSERT_NE(second, nullptr);
    // The picture window docks on the right and is not floating; the history window docks on the
    // left.
    EXPECT_EQ(window().dockHost()->dockWidgetArea(second), Qt::RightDockWidgetArea);
    EXPECT_FALSE(second->isFloating());

    // Its own close button clears the flag but leaves the selection driving it.
    QPointer<PictureViewerWindow> closing = second;
    second->close();
    EXPECT_FALSE(menu().showPictureWindow->isChecked());
    EXPECT_FALSE(window().pictureWindowShown());
    // Unlike the menu item, the window's own close keeps follow-selection on.
    EXPECT_TRUE(window().followSelection());
    deleteClosedWindows();
    EXPECT_TRUE(closing.isNull());
    menu().showPictureWindow->trigger();
    // The item is off again here, so a single trigger brings a new picture window.
    EXPECT_NE(window().pictureWindow(), nullptr);

    menu().showHistoryWindow->trigger();
    EXPECT_FALSE(menu().showHistoryWindow->isChecked());
    deleteClosedWindows();
    EXPECT_EQ(window().searchHistoryWindow(), nullptr);
    menu().showHistoryWindow->trigger();
    EXPECT_TRUE(menu().showHistoryWindow->isChecked());
    ASSERT_NE(window().searchHistoryWindow(), nullptr);
    EXPECT_EQ(window().dockHost()->dockWidgetArea(window().searchHistoryWindow()), Qt::LeftDockWidgetArea);
}

// The list and the picture share a column; they come back at the heights
// recorded at the last exit, also when the picture is turned on again.
TEST_F(MainWindowTest, ToolWindowsTakeTheHeightsRecordedAtTheLastExit)
{
    // Written before start() so the windows read them at startup. A picture height of 300 against
    // a list height of 100 makes the picture more than twice as tall (300 > 2 * 100).
    registry.setValue(SettingsStore::kSettingsKey, QStringLiteral("lheight"), "100");
    registry.setValue(SettingsStore::kSettingsKey, QStringLiteral("pheight"), "300");
    start();
    // False while the picture window does not exist; true once the layout has applied the recorded
    // heights.
    const auto pictureTaller = [&] {
        const PictureViewerWindow *picture = window().pictureWindow();
        return picture && picture->height() > 2 * window().pictureListWindow()->height();
    };
    ASSERT_TRUE(waitFor(pictureTaller));
    // Off, destroyed, then on again: the new window must also take the recorded height.
    menu().showPictureWindow->trigger();
    deleteClosedWindows();
    menu().showPictureWindow->trigger();
    ASSERT_TRUE(waitFor(pictureTaller));
}

// The two menu items and the two tool buttons share one mode; the mode is saved under "a1" in the
// settings key.
TEST_F(MainWindowTest, ViewModeFollowsItsFourControlsAndIsSaved)
{
    start();
    menu().viewDetailList->trigger();
    EXPECT_TRUE(menu().viewDetailList->isChecked());
    EXPECT_FALSE(menu().viewThumbnails->isChecked());
    EXPECT_TRUE(tools().detailListButton->isChecked());
    EXPECT_FALSE(tools().thumbnailsButton->isChecked());
    EXPECT_FALSE(window().pictureListWindow()->thumbnailView());
    // Detail list is stored as "0" and thumbnails as "1", right after the switch.
    EXPECT_EQ(registry.value(SettingsStore::kSettingsKey, QStringLiteral("a1")), QByteArray("0"));

    // This is the menu's viewThumbnails action, so the button and the item act the same.
    tools().thumbnailsButton->defaultAction()->trigger();
    EXPECT_TRUE(menu().viewThumbnails->isChecked());
    EXPECT_FALSE(menu().viewDetailList->isChecked());
    EXPECT_TRUE(window().pictureListWindow()->thumbnailView());
    EXPECT_EQ(registry.value(SettingsStore::kSettingsKey, QStringLiteral("a1")), QByteArray("1"));
}

TEST_F(MainWindowTest, ViewFlagsReachTheController)
{
    start();
    menu().showSlotProgress->trigger();
    // Each toggle reaches the controller state straight away; both flags start on.
    EXPECT_FALSE(controller.state().showSlotProgress);
    EXPECT_FALSE(menu().showSlotProgress->isChecked());
    menu().showSlotProgress->trigger();
    EXPECT_TRUE(controller.state().showSlotProgress);
    EXPECT_TRUE(menu().showSlotProgress->isChecked());

    menu().trackLatestPicture->trigger();
    EXPECT_FALSE(controller.state().trackLatest);
    EXPECT_FALSE(menu().trackLatestPicture->isChecked());

    menu().showBasket->trigger();
    // Hiding the basket also clears basketVisible in the system settings.
    EXPECT_FALSE(windows.basket->isVisible());
    EXPECT_FALSE(controller.systemSettings().basketVisible);
    EXPECT_FALSE(menu().showBasket->isChecked());
}

// The command states of a whole search, as the items and their tool
// buttons show them.
class MainWindowSearch : public MainWindowTest
{
protected:
    // One flag per command pair: run is the Run menu and start button, big the big-size items,
    // cont continue, stop stop, options the options item and button.
    struct Shown
    {
        bool run, big, cont, stop, options;
    };
    // Every item and its tool button twin agree, and show `s`.
    void expectStates(const Shown &s)
    {
        const MainMenu &m = menu();
        const MainToolBar &t = tools();
        EXPECT_EQ(m.runMenu->isEnabled(), s.run);
        EXPECT_EQ(t.startButton->isEnabled(), s.run);
        EXPECT_EQ(m.getBigPictures->isEnabled(), s.big);
        EXPECT_EQ(t.startBigPictures->isEnabled(), s.big);
        EXPECT_EQ(m.continueSearch->isEnabled(), s.cont);
        EXPECT_EQ(t.continueButton->isEnabled(), s.cont);
        EXPECT_EQ(m.stopSearch->isEnabled(), s.stop);
        EXPECT_EQ(t.stopButton->isEnabled(), s.stop);
        EXPECT_EQ(m.options->isEnabled(), s.options);
        EXPECT_EQ(t.optionsButton->isEnabled(), s.options);
    }
    // Sets the combo's edit text as if typed, without adding it to the list.
    void typeUrl(const QByteArray &url) { window().urlBar()->urlBox()->setEditText(QString::fromUtf8(url)); }
    bool waitIdle()
    {
        // Polls until the search phase ends, with the 20000 limit the network waits use.
        return waitFor([&] { return !controller.state().phase.running(); }, 20000);
    }

    // Each test adds its pages and pictures, then starts the site before start().
    FixtureSite site;
};

TEST_F(MainWindowSearch, CommandStatesFollowTheSearchAndExitWaitsForStop)
{
    site.page("/", "<html><head><title>Cats</title></head><body><img src=\"a.jpg\"></body></html>");
    site.jpeg("/a.jpg");
    // The test holds a.jpg and releases it only at the end, so the search is still running while
    // the states are checked.
    site.hold("/a.jpg");
    site.start();
    start();
    expectStates({.run = true, .big = false, .cont = false, .stop = false, .options = true});

    typeUrl(site.url("/"));
    menu().getAnyPictures->trigger();
    // A refused start writes its reason to prompts.warnings, so that text is printed on failure.
    ASSERT_TRUE(controller.state().phase.running()) << prompts.warnings.join('\n').toStdString();
    expectStates({.run = false, .big = false, .cont = false, .stop = true, .options = false});
    // Searching the web is unavailable while a download runs and comes back after a stop.
    EXPECT_FALSE(menu().searchTheWeb->isEnabled());
    // The address went into the URL box's list.
    EXPECT_EQ(window().urlBar()->urlBox()->findText(QString::fromUtf8(site.url("/"))), 0);

    // Waits until the picture request is held, so the search is mid-download when closing is
    // tried.
    ASSERT_TRUE(waitFor([&] { return site.held("/a.jpg") == 1; }, 20000));
    // Only a running search makes closing ask; No keeps both.
    prompts.answers = {false};
    // close() returns false because the close was refused.
    EXPECT_FALSE(window().close());
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(prompts.questions[0].startsWith(QStringLiteral("A search is running. Stop it and exit?")));
    EXPECT_TRUE(controller.state().phase.running());
    EXPECT_TRUE(window().isVisible());

    tools().stopButton->defaultAction()->trigger();
    EXPECT_FALSE(controller.state().phase.running());
    // After a stop, Run and Continue are both enabled, and the big-size items stay off.
    expectStates({.run = true, .big = false, .cont = true, .stop = false, .options = true});
    EXPECT_TRUE(menu().searchTheWeb->isEnabled());
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
    // Lets the held request finish so the site is not left waiting.
    site.release("/a.jpg");
}

// Escape stops a running search once confirmed and F5 continues it, wherever the focus is
// in the main window.
TEST_F(MainWindowSearch, EscapeAsksBeforeItStopsAndF5Continues)
{
    site.page("/", "<html><head><title>Birds</title></head><body><img src=\"a.jpg\"></body></html>");
    site.jpeg("/a.jpg");
    site.hold("/a.jpg");
    site.start();
    start();
    // The window must be active for key clicks to reach its shortcuts.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    typeUrl(site.url("/"));
    menu().getAnyPictures->trigger();
    ASSERT_TRUE(waitFor([&] { return site.held("/a.jpg") == 1; }, 20000));

    // Focus is put in the history tree to show the keys work away from the URL box.
    QWidget *tree = window().searchHistoryWindow()->widget();
    tree->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), tree);
    // A stray Esc: the question, No, and the search goes on.
    prompts.answers = {false};
    QTest::keyClick(tree, Qt::Key_Escape);
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(prompts.questions.first().startsWith(QStringLiteral("Stop the search?")));
    EXPECT_TRUE(controller.state().phase.running());
    // Yes this time, so the same key stops the search.
    prompts.answers = {true};
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_FALSE(controller.state().phase.running());
    EXPECT_TRUE(menu().continueSearch->isEnabled());
    // Each Esc asked once.
    EXPECT_EQ(prompts.questions.size(), 2);

    // Released before F5, so the continued search can fetch the picture and count it.
    site.release("/a.jpg");
    QTest::keyClick(tree, Qt::Key_F5);
    EXPECT_TRUE(waitFor([&] { return controller.openSearchView().pictureCount() == 1; }, 20000));
    EXPECT_TRUE(waitIdle());
}

TEST_F(MainWindowSearch, EnterInTheUrlBoxStartsTheDownloadOnlyWhenItMay)
{
    site.page("/", "<html><head><title>Dogs</title></head><body><img src=\"a.jpg\"></body></html>");
    site.jpeg("/a.jpg");
    site.hold("/a.jpg");
    site.start();
    start();
    typeUrl(site.url("/"));
    QLineEdit *box = window().urlBar()->urlBox()->lineEdit();
    // Return in the combo's line edit starts a download of the typed address.
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(controller.state().phase.running()) << prompts.warnings.join('\n').toStdString();
    ASSERT_TRUE(waitFor([&] { return site.held("/a.jpg") == 1; }, 20000));
    // Running, Enter starts nothing more and asks nothing.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(prompts.warnings.isEmpty());
    // Still one search in the history, so the second Enter started nothing.
    EXPECT_EQ(controller.searchHistory().searchNames(), QStringList{"Dogs"});
    // The stop comes before the release, so the held picture is never saved.
    tools().stopButton->defaultAction()->trigger();
    site.release("/a.jpg");
}

TEST_F(MainWindowSearch, AThumbnailsRunWithPicturesOffersTheBigPictures)
{
    site.page("/",
              "<html><head><title>Album</title></head><body>"
              "<a href=\"big1.jpg\"><img src=\"t1.jpg\"></a></body></html>");
    // A 24x24 thumbnail linked to a 300x200 picture, the case a thumbnails run finds.
    site.jpeg("/t1.jpg", 24, 24);
    site.jpeg("/big1.jpg", 300, 200);
    site.start();
    start();

    typeUrl(site.url("/"));
    tools().startThumbnails->trigger();
    ASSERT_TRUE(waitIdle());
    // A thumbnails run that saved a picture enables the big-size items.
    expectStates({.run = true, .big = true, .cont = false, .stop = false, .options = true});
    EXPECT_EQ(controller.counts().picturesSaved, 1);

    // An any-picture run takes the offer back.
    tools().startButton->defaultAction()->trigger();
    ASSERT_TRUE(waitIdle());
    expectStates({.run = true, .big = false, .cont = false, .stop = false, .options = true});
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
}

// The menu item, the tool bar's button and its drop-down item, Enter in the
// URL box and the basket's item all start the same download of the typed
// address.
TEST_F(MainWindowSearch, EveryWayToGetAnyPicturesStartsTheDownloadOfTheTypedAddress)
{
    site.page("/", "<html><head><title>Cats</title></head><body></body></html>");
    site.start();
    start();
    ASSERT_TRUE(windows.basket);
    // Each way is a label for SCOPED_TRACE and a call that starts the download.
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"menu", [&] { menu().getAnyPictures->trigger(); }},
        {"tool button", [&] { tools().startButton->defaultAction()->trigger(); }},
        {"drop-down item", [&] { tools().startAnyPictures->trigger(); }},
        {"Enter", [&] { QTest::keyClick(window().urlBar()->urlBox()->lineEdit(), Qt::Key_Return); }},
        {"basket", [&] { windows.basket->menu().getAnyPictures->trigger(); }},
    };
    int starts = 0;
    for (const auto &[way, trigger] : ways) {
        SCOPED_TRACE(way);
        // Typed again before each way, so each one starts from the same address.
        typeUrl(site.url("/"));
        trigger();
        ++starts;
        ASSERT_TRUE(waitIdle());
        // Each start fetches "/" once more, so the hit count equals the number of starts so far.
        EXPECT_EQ(site.hits("/"), starts);
        EXPECT_EQ(controller.state().searchMode, SearchKind::AnyPicture);
    }
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
}

TEST_F(MainWindowTest, AStartWithoutAnAddressIsRefusedAndPutsTheFocusInTheUrlBox)
{
    start();
    QComboBox *box = window().urlBar()->urlBox();
    // The focus is somewhere else to begin with.
    auto *elsewhere = new QLineEdit(window().dockHost());
    elsewhere->show();
    elsewhere->setFocus();
    ASSERT_EQ(window().focusWidget(), elsewhere);
    // An address of only spaces counts as no address.
    box->setEditText(QStringLiteral("   "));
    menu().getAnyPictures->trigger();
    EXPECT_EQ(prompts.warnings, QStringList{"Please enter a URL."});
    EXPECT_FALSE(controller.state().phase.running());
    // The window's focus, whether or not the window is active.
    const QWidget *focus = window().focusWidget();
    // The combo or its line edit may hold the focus, depending on how the combo hands it on.
    EXPECT_TRUE(focus == box || focus == box->lineEdit());
}

// The Options dialog before a download: shown only when "isshowoption" is
// on, and a cancelled dialog cancels the download.
TEST_F(MainWindowSearch, OptionsBeforeADownloadCanCancelIt)
{
    site.page("/", "<html><head><title>Cats</title></head><body></body></html>");
    site.start();
    start();
    int shown = 0;
    bool accept = false;
    // Replaces the Options dialog with a stub that counts calls and returns accept as the dialog's
    // result.
    window().setOptionsDialog([&](QWidget *parent) {
        EXPECT_EQ(parent, &window());
        ++shown;
        return accept;
    });
    typeUrl(site.url("/"));

    // The settings are copied, changed and set back; changing the copy alone does nothing.
    SystemSettings settings = controller.systemSettings();
    settings.showOptionsBeforeDownload = false;
    controller.setSystemSettings(settings);
    menu().getAnyPictures->trigger();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(site.hits("/"), 1);

    settings.showOptionsBeforeDownload = true;
    controller.setSystemSettings(settings);
    menu().getAnyPictures->trigger();
    // The dialog was shown and cancelled, so no search runs and "/" is not fetched again.
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(controller.state().phase.running());
    EXPECT_EQ(site.hits("/"), 1);

    accept = true;
    // The thumbnails start asks too; this time the stub accepts and the download runs.
    tools().startThumbnails->trigger();
    EXPECT_EQ(shown, 2);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(site.hits("/"), 2);

    // The menu item and the tool button open it too.
    menu().options->trigger();
    tools().optionsButton->defaultAction()->trigger();
    EXPECT_EQ(shown, 4);
}

} // namespace
