/*
 * Tests the picture commands of the list window (open, show in folder, copy address, copy picture,
 * save as, delete), its name filter and paging, and the viewer that follows the page shown. Each
 * fixture first calls makeSearch, which starts the controller and writes a stored search of
 * fixture JPEGs, and only then opens that search. FakeDesktop stands in for the desktop and
 * records every request, and the scripted prompts collect the warnings, so a test checks both what
 * reached the desktop and what the user was told. PictureListCommands drives a PictureListWindow
 * alone; ViewerFollowsThePage builds all the program windows and watches the deferred show
 * request.
 */
#include "search/controller/controller.h"
#include "search/views/opensearchview.h"
#include "search/views/picturepagemodel.h"
#include "store/searchstore.h"
#include "support/controllerparts.h"
#include "support/controllertestaccess.h"
#include "support/picturefiles.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"
#include "support/waitfor.h"
#include "ui/desktopactions.h"
#include "ui/mainwindow.h"
#include "ui/pagingbar.h"
#include "ui/pictureactions.h"
#include "ui/picturefilterbox.h"
#include "ui/picturelistwindow.h"
#include "ui/pictureshowrequest.h"
#include "ui/pictureviewerwindow.h"
#include "ui/programwindows.h"
#include "ui/shortcuts.h"
#include "ui/urlbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The desktop as the picture commands see it, recording what they asked.
class FakeDesktop : public DesktopActions
{
public:
    // Records the address and returns `opens`, so a test can act as a desktop with no program for
    // the file by setting it to false.
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return opens;
    }
    // Always reports success, so only a missing file can make Open Folder warn.
    bool showInFolder(const QString &filePath) override
    {
        shownInFolder << filePath;
        return true;
    }
    void copyText(const QString &text) override { copiedText = text; }
    void copyImage(const QImage &image) override { copiedImage = image; }
    // Records the suggested path and answers with chosenTarget; an empty chosenTarget is how the
    // tests cancel the save dialog.
    QString chooseSaveFile(QWidget *, const QString &suggestedPath) override
    {
        suggested << suggestedPath;
        return chosenTarget;
    }

    QList<QUrl> opened;
    QStringList shownInFolder;
    QString copiedText;
    QImage copiedImage;
    QStringList suggested;
    QString chosenTarget;
    bool opens = true;
};

// A stored search of `names` (JPEGs of 40 + i x 30 pixels), picture i in
// web directory "http://Site.example/<dirs[i]>/", opened in the windows.
class PictureCommandsTest : public ::testing::Test, protected ControllerParts
{
protected:
    // `name` is both the original name and the file name on disk; `directory` is the one path
    // segment of its web address.
    struct Picture
    {
        const char *name;
        const char *directory;
    };
    // Starts the controller, sets the page size and adds a search node whose store gets one record
    // per picture; the node is returned without being opened, so each fixture opens it once its
    // windows exist.
    SearchHistoryNode *makeSearch(const QList<Picture> &pictures, int pageSize)
    {
        controller.startUp(sandbox.dataHome());
        SystemSettings settings = controller.systemSettings();
        settings.picturesPerPage = pageSize;
        controller.setSystemSettings(settings);
        SearchHistoryNode *node =
            ControllerTestAccess::searchHistory(controller).addSearchNode(QStringLiteral("fixture"), 12);
        ControllerTestAccess::searchHistory(controller).setCurrentSearchNode(nullptr);
        SearchStore store;
        // The store is created at the node's own store path, so opening the node reads exactly
        // these records.
        store.createSearchStore(controller.searchHistory().storePathOf(node));
        for (int i = 0; i < pictures.size(); ++i) {
            PictureRecord r;
            r.originalName = pictures[i].name;
            r.webDirectory = QByteArray("http://Site.example/") + pictures[i].directory + "/";
            r.pictureName = QString::fromLatin1(r.originalName);
            r.diskDirectory = sandbox.path() + QStringLiteral("/pictures/");
            // Picture i is 40 + i pixels wide and 30 high, so dog.jpg (i = 1) is 41 by 30, the
            // size the copied image must have.
            sandbox.writeFile(QStringLiteral("pictures/") + r.pictureName, FixtureJpeg(40 + i, 30, quint32(i + 1)));
            store.appendPicture(r, "pair|0|0|0|0|*#page|");
        }
        return node;
    }
    // The absolute path the page model reports in FilePathRole, so expectations compare as plain
    // strings.
    QString file(const char *name) const
    {
        return sandbox.path() + QStringLiteral("/pictures/") + QString::fromLatin1(name);
    }
    // Lists only the rows of the page now shown, in their order, so it reflects both filtering and
    // paging.
    QStringList pageFiles() const
    {
        QStringList files;
        const PicturePageModel &pages = controller.picturePages();
        for (int row = 0; row < pages.rowCount(); ++row)
            files << pages.index(row, 0).data(PicturePageModel::FilePathRole).toString();
        return files;
    }

    // tree.jpg sits under "CATalogue" so a "cat" filter also finds it by address, and "Cat1"
    // checks that case does not matter in names.
    const QList<Picture> kPictures = {{"Cat1.jpg", "animals"},
                                      {"dog.jpg", "animals"},
                                      {"cat2.jpg", "pets"},
                                      {"bird.jpg", "sky"},
                                      {"tree.jpg", "CATalogue"}};
};

// The list window alone, its picture commands on the fakes.
class PictureListCommands : public PictureCommandsTest
{
protected:
    // A page size of 30 puts all five pictures on one page; the window is sized and shown so its
    // views have laid-out cells for visualRect and mouse clicks.
    void SetUp() override
    {
        SearchHistoryNode *node = makeSearch(kPictures, 30);
        list = std::make_unique<PictureListWindow>(controller);
        // Routes the actions to the fakes before anything can trigger them.
        list->pictureActions().useDesktop(desktop, prompts);
        list->resize(700, 500);
        list->show();
        controller.openSearch(node);
        ASSERT_TRUE(controller.openSearchView().isOpen());
    }
    // Sets the current index of the list view; the picture commands act on that picture.
    void choose(int row) { list->pictureList()->setCurrentIndex(controller.picturePages().index(row, 0)); }

    FakeDesktop desktop;
    std::unique_ptr<PictureListWindow> list;
};

TEST_F(PictureListCommands, ActOnTheChosenPictureThroughTheDesktop)
{
    PictureActions &actions = list->pictureActions();
    choose(1);
    actions.openAction()->trigger();
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(file("dog.jpg"))});
    actions.openFolderAction()->trigger();
    EXPECT_EQ(desktop.shownInFolder, QStringList{file("dog.jpg")});
    actions.copyAddressAction()->trigger();
    EXPECT_EQ(desktop.copiedText, QStringLiteral("http://Site.example/animals/dog.jpg"));
    actions.copyPictureAction()->trigger();
    EXPECT_EQ(desktop.copiedImage.size(), QSize(41, 30));

    // Save as: offered under the picture's name, the copy is the same bytes;
    // a second copy is offered in the folder the first went to and replaces
    // the file chosen.
    const QString target = sandbox.path() + QStringLiteral("/copies/mine.jpg");
    // The target already holds other bytes, so a matching copy later proves the save replaced it.
    sandbox.writeFile(QStringLiteral("copies/mine.jpg"), "old");
    desktop.chosenTarget = target;
    actions.saveAsAction()->trigger();
    // The second save goes to the same target with Cat1 chosen, so the file ends with Cat1's bytes
    // and its suggestion starts in the copies folder the first save used.
    choose(0);
    actions.saveAsAction()->trigger();
    ASSERT_EQ(desktop.suggested.size(), 2);
    EXPECT_TRUE(desktop.suggested[0].endsWith(QStringLiteral("/dog.jpg")));
    EXPECT_EQ(desktop.suggested[1], sandbox.path() + QStringLiteral("/copies/Cat1.jpg"));
    QFile copy(target), original(file("Cat1.jpg"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());

    // Cancelled: nothing written.
    desktop.chosenTarget.clear();
    choose(2);
    actions.saveAsAction()->trigger();
    EXPECT_FALSE(QFile::exists(sandbox.path() + QStringLiteral("/copies/cat2.jpg")));
    EXPECT_TRUE(prompts.warnings.isEmpty());
}

TEST_F(PictureListCommands, GoneOrUnreadablePicturesAreToldAndNothingElseHappens)
{
    PictureActions &actions = list->pictureActions();
    choose(3);
    // With the file gone, each of the four commands must warn once and hand nothing to the
    // desktop, giving four warnings.
    QFile::remove(file("bird.jpg"));
    for (QAction *action :
         {actions.openAction(), actions.openFolderAction(), actions.copyPictureAction(), actions.saveAsAction()})
        action->trigger();
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_TRUE(desktop.shownInFolder.isEmpty());
    EXPECT_TRUE(desktop.copiedImage.isNull());
    EXPECT_TRUE(desktop.suggested.isEmpty());
    ASSERT_EQ(prompts.warnings.size(), 4);
    EXPECT_TRUE(prompts.warnings[0].contains(QStringLiteral("bird.jpg is not there any more")));

    prompts.warnings.clear();
    choose(4);
    // The file exists but is not an image, so only the decode fails.
    sandbox.writeFile(QStringLiteral("pictures/tree.jpg"), "not a picture");
    actions.copyPictureAction()->trigger();
    EXPECT_TRUE(desktop.copiedImage.isNull());
    ASSERT_EQ(prompts.warnings.size(), 1);
    EXPECT_TRUE(prompts.warnings[0].startsWith(QStringLiteral("Cannot read the picture")));

    // A desktop with no program for it.
    prompts.warnings.clear();
    // openUrl now returns false, which must turn into exactly one warning.
    desktop.opens = false;
    choose(0);
    actions.openAction()->trigger();
    EXPECT_EQ(prompts.warnings.size(), 1);

    // A save that cannot be written names the file.
    prompts.warnings.clear();
    // The parent folders do not exist, so the copy cannot be written.
    desktop.chosenTarget = sandbox.path() + QStringLiteral("/no/such/folder/x.jpg");
    actions.saveAsAction()->trigger();
    ASSERT_EQ(prompts.warnings.size(), 1);
    EXPECT_TRUE(prompts.warnings[0].contains(QStringLiteral("x.jpg")));
}

TEST_F(PictureListCommands, KeysAndDoubleClickOfTheViewsReachTheCommands)
{
    // Key presses reach window shortcuts only once the window is active.
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    QListView *grid = list->thumbnailGrid();
    grid->setFocus();
    choose(2);
    // Return opens, Ctrl+Shift+C copies the address, Ctrl+C copies the picture and Delete removes
    // the picture from the search and its file from disk, leaving four of five.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(file("cat2.jpg"))});
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(desktop.copiedText, QStringLiteral("http://Site.example/pets/cat2.jpg"));
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(desktop.copiedImage.isNull());
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(controller.openSearchView().pictureCount(), 4);
    EXPECT_FALSE(QFile::exists(file("cat2.jpg")));

    desktop.opened.clear();
    const QRect cell = grid->visualRect(controller.picturePages().index(0, 0));
    // A double click is a click and then the double click event.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(file("Cat1.jpg"))});

    // Enter in the filter box is no Open.
    desktop.opened.clear();
    list->filterBox()->setFocus();
    QTest::keyClick(list->filterBox(), Qt::Key_Return);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// The filter runs over the whole search, not just the page, matching the trimmed text anywhere in
// the name or web address regardless of case.
TEST_F(PictureListCommands, FilterNarrowsTheWholeSearchByNameOrAddressInAnyCase)
{
    PictureFilterBox *box = list->filterBox();
    struct Case
    {
        const char *text;
        QStringList names;
    };
    const Case cases[] = {
        {"cat", {"Cat1.jpg", "cat2.jpg", "tree.jpg"}}, // the name in any case, or the address (CATalogue)
        {"ANIMALS/", {"Cat1.jpg", "dog.jpg"}},
        {"  bird ", {"bird.jpg"}}, // spaces around it do not count
        {"site.example/sky/bird", {"bird.jpg"}},
        {"nothing like it", {}},
        {"", {"Cat1.jpg", "dog.jpg", "cat2.jpg", "bird.jpg", "tree.jpg"}}, // cleared: all again
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        box->setText(QString::fromLatin1(c.text));
        QStringList expected;
        for (const QString &name : c.names)
            expected << file(name.toLatin1().constData());
        EXPECT_EQ(pageFiles(), expected);
    }
}

// Three matches at two per page make two pages: Cat1 and cat2, then tree.
TEST_F(PictureListCommands, FilterPagesThroughItsPicturesAndKeepsTheirTicks)
{
    SystemSettings settings = controller.systemSettings();
    settings.picturesPerPage = 2;
    controller.setSystemSettings(settings);
    list->filterBox()->setText(QStringLiteral("cat")); // Cat1, cat2 and tree (in CATalogue/)
    EXPECT_EQ(controller.picturePages().pageCount(), 2);
    EXPECT_EQ(pageFiles(), (QStringList{file("Cat1.jpg"), file("cat2.jpg")}));
    // Ticks cat2; going to the next page and back must keep that tick.
    controller.setPictureChecked(1, true);
    list->pagingBar()->nextButton()->click();
    EXPECT_EQ(pageFiles(), QStringList{file("tree.jpg")});
    list->pagingBar()->previousButton()->click();
    EXPECT_TRUE(controller.picturePages().index(1, 0).data(PicturePageModel::CheckedRole).toBool());

    // Sorting reads the filter's pictures in the new order (upper case first).
    controller.sortPicturesByColumn(PicturePageModel::WebDirectory);
    EXPECT_EQ(pageFiles(), (QStringList{file("tree.jpg"), file("Cat1.jpg")}));
}

// The windows of the program: the viewer follows the page shown.
class ViewerFollowsThePage : public PictureCommandsTest
{
protected:
    // At two per page the five pictures fall on three pages, Cat1 and dog, cat2 and bird, then
    // tree, which is why next shows cat2, last tree, previous cat2 and first Cat1.
    void SetUp() override
    {
        node = makeSearch(kPictures, 2);
        windows = createProgramWindows(controller);
        // Records every path the show request emits, so shows() can check the last one.
        QObject::connect(&main().pictureShowRequest(), &PictureShowRequest::showCurrentPicture,
                         [this](const QString &path) { shown << path; });
    }
    MainWindow &main() { return *windows.mainWindow; }
    PictureListWindow &list() { return *main().pictureListWindow(); }
    // The picture the viewer shows once the deferred show is made.
    bool shows(const QString &path)
    {
        // All three must hold: no show is pending and the last emitted path matches, the viewer
        // holds a picture, and the list selects that same path.
        return waitFor(
                   [&] { return !main().pictureShowRequest().pending() && !shown.isEmpty() && shown.last() == path; })
            && main().pictureWindow()->view()->hasPicture() && list().selectedFilePath() == path;
    }

    SearchHistoryNode *node = nullptr;
    ProgramWindows windows;
    QStringList shown;
};

TEST_F(ViewerFollowsThePage, OpeningAndPagingShowTheFirstPictureSelected)
{
    controller.openSearch(node);
    EXPECT_TRUE(shows(file("Cat1.jpg")));
    PagingBar &paging = *list().pagingBar();
    const std::pair<QToolButton *, const char *> steps[] = {
        {paging.nextButton(), "cat2.jpg"},
        {paging.lastButton(), "tree.jpg"},
        {paging.previousButton(), "cat2.jpg"},
        {paging.firstButton(), "Cat1.jpg"},
    };
    for (const auto &[button, name] : steps) {
        button->click();
        EXPECT_TRUE(shows(file(name))) << name;
    }

    // A filter that leaves nothing shows nothing, and a resize brings back
    // nothing either.
    list().filterBox()->setText(QStringLiteral("no such picture"));
    // With no match there is nothing to show, so only the end of the pending show is awaited
    // before checking that both viewer and request are empty.
    ASSERT_TRUE(waitFor([&] { return !main().pictureShowRequest().pending(); }));
    EXPECT_FALSE(main().pictureWindow()->view()->hasPicture());
    EXPECT_TRUE(main().pictureShowRequest().currentPicturePath().isEmpty());
    list().filterBox()->setText(QStringLiteral("dog"));
    EXPECT_TRUE(shows(file("dog.jpg")));
}

TEST_F(ViewerFollowsThePage, TheShortcutTableIsWhatTheMenusShow)
{
    // Each entry's action is in a menu of the bar, with the table's keys.
    QList<QAction *> inMenus;
    for (QAction *menu : main().menuBar()->actions())
        if (menu->menu())
            inMenus << menu->menu()->actions();
    for (const CommandShortcut &entry : commandShortcuts()) {
        SCOPED_TRACE(entry.actionName);
        // The context menu's Delete, checked with that menu below.
        if (QLatin1StringView(entry.actionName) == QLatin1StringView("DeletePicture1"))
            continue;
        QAction *found = nullptr;
        for (QAction *action : std::as_const(inMenus))
            if (action->objectName() == QLatin1StringView(entry.actionName))
                found = action;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->shortcuts(), entry.keys);
        EXPECT_EQ(found->shortcutContext(), entry.context);
    }
    // Two commands under one key in one place would both be dead.
    QStringList windowKeys;
    for (const CommandShortcut &entry : commandShortcuts())
        if (entry.context == Qt::WindowShortcut)
            for (const QKeySequence &key : entry.keys)
                windowKeys << key.toString();
    // The set is as large as the list only when no window-context key sequence appears twice.
    EXPECT_EQ(QSet<QString>(windowKeys.begin(), windowKeys.end()).size(), windowKeys.size());

    // The context menu holds the picture commands and its own Delete, with
    // their keys.
    QStringList contextKeys;
    for (QAction *action : list().contextMenu()->actions())
        if (!action->isSeparator() && !action->shortcut().isEmpty())
            contextKeys << action->objectName() + QLatin1Char('=') + action->shortcut().toString();
    EXPECT_EQ(contextKeys,
              (QStringList{"OpenPicture1=Return", "CopyPicture1=Ctrl+C", "CopyAddress1=Ctrl+Shift+C",
                           "SavePictureAs1=Ctrl+S", "DeletePicture1=Del"}));
}

TEST_F(ViewerFollowsThePage, WindowKeysReachTheirCommands)
{
    controller.openSearch(node);
    main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    list().thumbnailGrid()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), list().thumbnailGrid());

    // Ctrl+F from the grid must move the focus to the filter box.
    QTest::keyClick(list().thumbnailGrid(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), list().filterBox());
    QTest::keyClicks(list().filterBox(), QStringLiteral("dog"));
    EXPECT_EQ(pageFiles(), QStringList{file("dog.jpg")});
    // Escape in a box with text empties it.
    QTest::keyClick(list().filterBox(), Qt::Key_Escape);
    EXPECT_TRUE(list().filterBox()->text().isEmpty());
    // Clearing the filter brings back all five pictures.
    EXPECT_EQ(controller.picturePages().pictureCount(), 5);

    // Sent to whatever widget has the focus after Escape, so Ctrl+L must work as a window-wide
    // key.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), main().urlBar()->urlBox());
}

} // namespace
