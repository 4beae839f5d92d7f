/*
 * Tests the picture viewer as part of the full set of program windows, built by
 * createProgramWindows from a controller started on the sandbox data home. The controller, sandbox
 * and registry used here come from ControllerParts. The tests check that a picture asked for while
 * the viewer is closed is shown once the window is made again, that the controller's pictureSaved
 * and pictureViewerCleared signals drive the view, that the main toolbar's best fit acts on the
 * viewer, and that recordWallpaper writes its values to the registry file.
 */
#include "search/controller/controller.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "support/controllerparts.h"
#include "support/picturefiles.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"
#include "support/waitfor.h"
#include "ui/mainwindow.h"
#include "ui/pictureshowrequest.h"
#include "ui/pictureviewerwindow.h"
#include "ui/programwindows.h"

#include <QAction>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class PictureWindowLife : public ::testing::Test, protected ControllerParts
{
protected:
    void SetUp() override
    {
        // The controller must be started before the windows are built from it.
        controller.startUp(sandbox.dataHome());
        windows = createProgramWindows(controller);
    }
    MainWindow &main() { return *windows.mainWindow; }
    // The request object belongs to the main window, so it can still be used after the picture
    // window has been destroyed.
    PictureShowRequest &requests() { return main().pictureShowRequest(); }
    void settle()
    {
        ASSERT_TRUE(waitFor([&] { return !requests().pending(); }));
    }

    ProgramWindows windows;
};

TEST_F(PictureWindowLife, WindowMadeAgainShowsThePictureAskedForLast)
{
    const QString first = sandbox.writeFile("a.png", fixturePng(40, 30, 1));
    const QString second = sandbox.writeFile("b.png", fixturePng(70, 20, 2));
    main().pictureWindow()->showPicture(first);
    settle();
    EXPECT_EQ(main().pictureWindow()->view()->pictureSize(), QSize(40, 30));

    // Closed by its own button, then another picture is chosen.
    main().pictureWindow()->close();
    // close ends in a deferred delete; flushing it now lets the main window report that no picture
    // window exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(main().pictureWindow(), nullptr);
    // A request made with no window present must still stop being pending, so settle works here as
    // well.
    requests().request(second);
    settle();

    main().menu().showPictureWindow->trigger();
    PictureViewerWindow *again = main().pictureWindow();
    ASSERT_NE(again, nullptr);
    // The spy can only be attached once the new window exists, so it sees only loads that happen
    // from here on.
    QSignalSpy loads(again, &PictureViewerWindow::pictureLoaded);
    settle();
    // At least one load is required and the last one must be the second path, since more than one
    // load may occur.
    ASSERT_GE(loads.count(), 1);
    EXPECT_EQ(loads.last().at(0).toString(), second);
    EXPECT_EQ(again->view()->pictureSize(), QSize(70, 20));
}

// The pictures of one commit group are announced together: the view shows
// the last of them, on the next turn of the event loop.
TEST_F(PictureWindowLife, TheLastSavedPictureShowsAndANewSearchClearsTheView)
{
    PictureViewerWindow *window = main().pictureWindow();
    ASSERT_TRUE(window->coverVisible());
    PictureRecord first;
    first.diskDirectory = sandbox.path() + "/";
    first.pictureName = "first.png";
    sandbox.writeFile("first.png", fixturePng(70, 40, 2));
    PictureRecord record = first;
    record.pictureName = "saved.png";
    sandbox.writeFile("saved.png", fixturePng(33, 22, 3));

    // Both signals are emitted before the event loop runs: the current path is set to the last one
    // at once, and the view loads it later.
    Q_EMIT controller.pictureSaved(first);
    Q_EMIT controller.pictureSaved(record);
    EXPECT_EQ(requests().currentPicturePath(), record.filePath());
    ASSERT_TRUE(waitFor([&] { return window->view()->hasPicture(); }));
    EXPECT_FALSE(window->coverVisible());
    EXPECT_EQ(window->view()->pictureSize(), QSize(33, 22));

    // Clearing takes effect at once, with no wait needed.
    Q_EMIT controller.pictureViewerCleared();
    EXPECT_FALSE(window->view()->hasPicture());
}

TEST_F(PictureWindowLife, BestFitOfTheMainWindowFitsThePicture)
{
    PictureViewerWindow *window = main().pictureWindow();
    window->resize(300, 250);
    window->showSavedPicture(sandbox.writeFile("wide.png", fixturePng(3000, 200, 4)));
    ASSERT_TRUE(waitFor([&] { return window->view()->hasPicture(); }));
    // The best fit button on the main window's toolbar must shrink the 3000 pixel wide picture in
    // the separate viewer.
    main().toolBar().bestFitButton->defaultAction()->trigger();
    EXPECT_LT(window->view()->zoom(), 100.0);
}

TEST_F(PictureWindowLife, WallpaperValuesAreRecorded)
{
    controller.recordWallpaper("/w/Wallpaper.bmp", "1");
    // A fresh Registry read from the file checks that the values were written to the file, not
    // just held in memory.
    Registry reread(registry.filePath());
    EXPECT_EQ(reread.value(Controller::kWallpaperKey, "Wallpaper"), QByteArray("/w/Wallpaper.bmp"));
    EXPECT_EQ(reread.value(Controller::kWallpaperKey, "TileWallpaper"), QByteArray("1"));

    // Recording empty values still leaves a Wallpaper entry, while TileWallpaper reads back empty.
    controller.recordWallpaper({}, {});
    Registry cleared(registry.filePath());
    EXPECT_TRUE(cleared.hasValue(Controller::kWallpaperKey, "Wallpaper"));
    EXPECT_EQ(cleared.value(Controller::kWallpaperKey, "TileWallpaper"), QByteArray());
}

} // namespace
