/*
 * Google Test cases that drive a shown PictureViewerWindow and check what it reports:
 * pictureLoaded signals, the cover, the view's picture size and zoom, its scroll bars and the zoom
 * figure label. Each test writes PNG files into a sandbox and passes their paths to showPicture on
 * a window that shares a PictureShowRequest with the test. Shows are deferred, so each test calls
 * settle(), which runs the event loop until the request is no longer pending, and only then
 * asserts. The last test calls lanczosScaledRegion directly on an image built in memory.
 */
#include "support/fixturepictures.h"
#include "support/picturefiles.h"
#include "support/sandbox.h"
#include "support/waitfor.h"
#include "ui/lanczosscale.h"
#include "ui/pictureshowrequest.h"
#include "ui/pictureview.h"
#include "ui/pictureviewerwindow.h"

#include <QAction>
#include <QLabel>
#include <QWheelEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a fresh window, request object, sandbox and load spy for every test, so no zoom mode or
// pending show carries over from one test to the next.
class PictureWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixed window size gives the fit tests a known viewport, and waiting for exposure
        // lets the layout settle before anything measures it.
        window.resize(500, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Writes a PNG of exactly width by height into the sandbox and returns its path; different
    // seeds give files with different content.
    QString picture(const QString &name, int width, int height, quint32 seed = 1)
    {
        return sandbox.writeFile(name, fixturePng(width, height, seed));
    }

    // Runs the event loop until the deferred show has fired.
    void settle()
    {
        ASSERT_TRUE(waitFor([&] { return !requests.pending(); }));
    }

    // Members are built in declaration order, so requests exists before the window that takes it
    // by reference, and the spy is made only after the window exists.
    Sandbox sandbox;
    PictureShowRequest requests;
    PictureViewerWindow window{requests};
    QSignalSpy loads{&window, &PictureViewerWindow::pictureLoaded};
};

// Two shows asked for before the event loop runs collapse into one load, and that load is of the
// path asked for last.
TEST_F(PictureWindow, RequestsBeforeTheShowGiveOneLoadOfTheLast)
{
    const QString first = picture("a.png", 40, 30);
    const QString second = picture("b.png", 60, 50);
    EXPECT_TRUE(window.coverVisible());

    window.showPicture(first);
    window.showPicture(second);
    EXPECT_EQ(loads.count(), 0); // nothing before the event loop turns
    settle();

    ASSERT_EQ(loads.count(), 1);
    EXPECT_EQ(loads.at(0).at(0).toString(), second);
    EXPECT_FALSE(window.coverVisible());
    EXPECT_EQ(window.view()->pictureSize(), QSize(60, 50));
}

// One show and one settle per file, so exactly three loads are expected; the animated WebP is
// checked only for its frame size.
TEST_F(PictureWindow, ShowsWebpAndAvif)
{
    const struct
    {
        const char *name;
        QSize size;
    } cases[] = {{"photo.webp", {64, 48}}, {"photo.avif", {64, 48}}, {"anim.webp", {32, 24}}};
    for (const auto &c : cases) {
        window.showPicture(fixturePicturePath(c.name));
        settle();
        EXPECT_TRUE(window.view()->hasPicture()) << c.name;
        EXPECT_EQ(window.view()->pictureSize(), c.size) << c.name;
    }
    EXPECT_EQ(loads.count(), 3);
}

// The skip flag eats exactly one show: that show loads nothing, the cover stays, the flag is reset
// to false, and the next show loads normally.
TEST_F(PictureWindow, SkipFlagSkipsOneShowOnly)
{
    const QString first = picture("a.png", 40, 30);
    const QString second = picture("b.png", 60, 50);
    requests.setShowSkip(true);

    window.showPicture(first);
    settle();
    EXPECT_EQ(loads.count(), 0);
    EXPECT_TRUE(window.coverVisible());
    EXPECT_FALSE(requests.showSkip());

    window.showPicture(second);
    settle();
    ASSERT_EQ(loads.count(), 1);
    EXPECT_EQ(loads.at(0).at(0).toString(), second);
}

// A file that exists but cannot be decoded leaves the previous 40 by 30 picture in place, while a
// path that does not exist empties the view without bringing the cover back.
TEST_F(PictureWindow, MissingFileClearsTheViewUnreadableFileKeepsIt)
{
    const QString shown = picture("a.png", 40, 30);
    const QString broken = sandbox.writeFile("broken.jpg", "not a picture");
    window.showPicture(shown);
    settle();
    ASSERT_TRUE(window.view()->hasPicture());

    window.showPicture(broken);
    settle();
    EXPECT_EQ(window.view()->pictureSize(), QSize(40, 30));

    window.showPicture(sandbox.path() + "/deleted.png");
    settle();
    EXPECT_FALSE(window.view()->hasPicture());
    EXPECT_FALSE(window.coverVisible());
}

TEST_F(PictureWindow, FitShowsTheWholePictureAndResetGoesBackTo100)
{
    PictureView &view = *window.view();
    // With no picture, fit leaves the zoom at its starting 100.
    window.fitAction()->trigger(); // fit on an empty view does nothing
    EXPECT_EQ(view.zoom(), 100.0);

    window.showPicture(picture("big.png", 1600, 900));
    settle();
    window.resetZoomAction()->trigger();
    window.fitAction()->trigger();
    const QSize room = view.viewport()->size();
    const double zoom = view.zoom() / 100.0;
    EXPECT_LT(zoom, 1.0);
    // The half-pixel slack allows for the zoomed size being rounded to whole pixels.
    EXPECT_LE(1600 * zoom, room.width() + 0.5);
    EXPECT_LE(900 * zoom, room.height() + 0.5);
    // The fit is the largest: one side fills the view.
    EXPECT_TRUE(std::abs(1600 * zoom - room.width()) < 1.0 || std::abs(900 * zoom - room.height()) < 1.0);
    // A horizontal scroll range of 0 means the fitted picture is no wider than the viewport.
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);

    window.resetZoomAction()->trigger();
    EXPECT_EQ(view.zoom(), 100.0);
    // At 100 % the 1600 pixel width exceeds the 500 pixel window, so scrolling becomes possible
    // again.
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
}

// The zoom that shows the whole picture as large as the view allows.
double fittingZoom(const PictureView &view, QSize picture)
{
    // Uses the viewport size without scroll bars; for a room of 480 by 380 and a 1600 by 900
    // picture this gives min(0.3, 0.422) times 100, a zoom of 30.
    const QSize room = view.maximumViewportSize();
    return std::min(double(room.width()) / picture.width(), double(room.height()) / picture.height()) * 100.0;
}

// A new picture is fitted even after a zoom was set by reset or by a zoom-mode click; only keep
// zoom makes a chosen zoom carry on to later pictures.
TEST_F(PictureWindow, EachNewPictureIsFittedUnlessTheZoomIsKept)
{
    PictureView &view = *window.view();
    window.showPicture(picture("big.png", 1600, 900));
    settle();
    EXPECT_NEAR(view.zoom(), fittingZoom(view, {1600, 900}), 0.01);
    // A resize fits again.
    window.resize(360, 520);
    // The resize reaches the view through the event loop, so the test polls until the zoom matches
    // the fit for the new viewport.
    ASSERT_TRUE(waitFor([&] { return std::abs(view.zoom() - fittingZoom(view, {1600, 900})) < 0.01; }));

    // A zoom chosen for one picture is for that picture only.
    window.resetZoomAction()->trigger();
    EXPECT_EQ(view.zoom(), 100.0);
    window.showPicture(picture("wide.png", 2400, 600));
    settle();
    EXPECT_NEAR(view.zoom(), fittingZoom(view, {2400, 600}), 0.01);

    // So is one chosen with the mouse.
    window.zoomAction()->trigger();
    // In zoom mode, a left click in the middle of the viewport changes the zoom, and the next
    // picture must still be fitted rather than keep it.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.viewport()->rect().center());
    window.showPicture(picture("tall.png", 300, 1200));
    settle();
    EXPECT_NEAR(view.zoom(), fittingZoom(view, {300, 1200}), 0.01);

    // Kept, the zoom stays for the pictures after it.
    window.keepZoomAction()->trigger();
    view.setZoom(80);
    // With keep zoom on, 80 % holds both for a picture larger than the view and for one smaller
    // than it.
    for (const QSize size : {QSize(1600, 900), QSize(50, 40)}) {
        window.showPicture(picture(QString("k%1.png").arg(size.width()), size.width(), size.height()));
        settle();
        EXPECT_EQ(view.zoom(), 80.0) << size.width();
    }
}

// A 119 by 27 picture fits at more than 100 %, but fitting stays at 100 % until enlarge small is
// on, and the setting then also applies to the next picture.
TEST_F(PictureWindow, FittingNeverEnlargesASmallPictureUnlessAsked)
{
    PictureView &view = *window.view();
    window.showPicture(picture("logo.png", 119, 27));
    settle();
    EXPECT_EQ(view.zoom(), 100.0);
    window.fitAction()->trigger();
    EXPECT_EQ(view.zoom(), 100.0);
    // The figure shows the zoom as a whole number followed by a space and a percent sign.
    EXPECT_EQ(window.zoomFigure()->text(), "100 %");

    window.enlargeSmallAction()->trigger();
    EXPECT_NEAR(view.zoom(), fittingZoom(view, {119, 27}), 0.01);
    EXPECT_GT(view.zoom(), 100.0);
    window.showPicture(picture("icon.png", 40, 40));
    settle();
    EXPECT_NEAR(view.zoom(), fittingZoom(view, {40, 40}), 0.01);
}

// Each notch is 120 units of vertical angle delta; a negative count turns the wheel toward the
// user. The event is sent straight to the widget, so it is handled before sendEvent returns.
void wheel(QWidget *surface, QPoint at, int notches, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(QPointF(at), QPointF(surface->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(surface, &event);
}

TEST_F(PictureWindow, ZoomKeysWheelAndFigure)
{
    PictureView &view = *window.view();
    window.showPicture(picture("big.png", 1600, 1200));
    settle();
    view.setFocus();
    const double fitted = view.zoom();
    // The figure shows the zoom rounded to the nearest whole number, so a fitted zoom of 29.6
    // would read 30 %.
    EXPECT_EQ(window.zoomFigure()->text(), QStringLiteral("%1 %").arg(std::lround(fitted)));

    struct Step
    {
        Qt::Key key;
        double zoom;
    };
    // Each step in or out is a factor of 1.25: key 1 sets 100, Plus and Equal both go to 125 and
    // then 156.25, Minus goes back to 125, and 0 fits again.
    const Step steps[] = {{Qt::Key_1, 100.0},
                          {Qt::Key_Plus, 125.0},
                          {Qt::Key_Equal, 156.25},
                          {Qt::Key_Minus, 125.0},
                          {Qt::Key_0, fitted}};
    for (const Step &step : steps) {
        QTest::keyClick(&view, step.key);
        EXPECT_NEAR(view.zoom(), step.zoom, 0.01) << step.key;
        EXPECT_EQ(window.zoomFigure()->text(), QStringLiteral("%1 %").arg(std::lround(step.zoom))) << step.key;
    }

    // The plain wheel scrolls; Ctrl+wheel zooms about the pointer.
    QTest::keyClick(&view, Qt::Key_1);
    QWidget *surface = view.viewport();
    // A plain wheel notch toward the user scrolls down and leaves the zoom at 100.
    wheel(surface, surface->rect().center(), -1, Qt::NoModifier);
    EXPECT_EQ(view.zoom(), 100.0);
    EXPECT_GT(view.verticalScrollBar()->value(), 0);

    const QPoint pointer(40, 30);
    // The picture point under the pointer at 100 % is the viewport position plus the scroll
    // offset; the 1.0 is the scale at that zoom.
    const QPointF underPointer((pointer.x() + view.horizontalScrollBar()->value()) / 1.0,
                               (pointer.y() + view.verticalScrollBar()->value()) / 1.0);
    wheel(surface, pointer, 2, Qt::ControlModifier);
    EXPECT_NEAR(view.zoom(), 156.25, 0.01);
    EXPECT_EQ(window.zoomFigure()->text(), "156 %");
    // Two notches give 156.25 %, a scale of 1.5625; dividing the new offset position by that scale
    // must land within one pixel of the same picture point.
    EXPECT_NEAR((pointer.x() + view.horizontalScrollBar()->value()) / 1.5625, underPointer.x(), 1.0);
    EXPECT_NEAR((pointer.y() + view.verticalScrollBar()->value()) / 1.5625, underPointer.y(), 1.0);
    wheel(surface, pointer, -4, Qt::ControlModifier);
    // Four notches out divide by 1.25 to the fourth power, 2.44140625, so 156.25 becomes 64.
    EXPECT_NEAR(view.zoom(), 64.0, 0.01);
}

// Clearing empties the view, forgets the current path and also drops a show that was asked for but
// has not run yet.
TEST_F(PictureWindow, ClearingForgetsThePicture)
{
    window.showPicture(picture("a.png", 300, 200));
    settle();
    // A show asked for and not yet made is dropped with it.
    window.showPicture(picture("b.png", 30, 20));
    window.clearPicture();
    EXPECT_FALSE(window.view()->hasPicture());
    EXPECT_TRUE(requests.currentPicturePath().isEmpty());
    EXPECT_FALSE(requests.pending());
    loads.clear();

    // A resize reads nothing back.
    window.resize(420, 330);
    // Running the event loop by hand lets any reload caused by the resize happen before the load
    // count is checked.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(loads.count(), 0);
    EXPECT_FALSE(window.view()->hasPicture());
}

// A resize loads the picture again, yet the zoom set by hand stays at 50 instead of being fitted
// again.
TEST_F(PictureWindow, ResizeReadsThePictureAgainAtTheSameZoom)
{
    window.showPicture(picture("a.png", 300, 200));
    settle();
    window.view()->setZoom(50);
    loads.clear();

    window.resize(420, 330);
    ASSERT_TRUE(waitFor([&] { return loads.count() > 0; }));
    EXPECT_EQ(window.view()->zoom(), 50.0);
    EXPECT_EQ(window.view()->pictureSize(), QSize(300, 200));
}

TEST_F(PictureWindow, ZoomDrawingTurnsFineOnceTheMouseRests)
{
    window.showPicture(picture("a.png", 300, 200));
    settle();
    window.view()->setZoom(250);
    // Right after a zoom change the view draws the coarse version first, and it turns sharp only
    // after a pause.
    EXPECT_FALSE(window.view()->isSharp());
    EXPECT_TRUE(waitFor([&] { return window.view()->isSharp(); }));
}

TEST_F(PictureWindow, MouseModes)
{
    PictureView &view = *window.view();
    window.showPicture(picture("big.png", 1600, 1200));
    settle();
    // Fixing the zoom and scrolling to the origin makes the scroll values after the drag equal to
    // the drag distance.
    view.setZoom(100);
    view.scrollToOrigin();
    QWidget *surface = view.viewport();
    const QPoint middle = surface->rect().center();

    // Ordinary: a click changes nothing, a drag scrolls with the pointer.
    QTest::mouseClick(surface, Qt::LeftButton, {}, middle);
    EXPECT_EQ(view.zoom(), 100.0);
    QTest::mousePress(surface, Qt::LeftButton, {}, middle);
    QTest::mouseMove(surface, middle - QPoint(30, 20));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, middle - QPoint(30, 20));
    // Dragging the pointer 30 left and 20 up scrolls the view 30 right and 20 down.
    EXPECT_EQ(view.horizontalScrollBar()->value(), 30);
    EXPECT_EQ(view.verticalScrollBar()->value(), 20);

    // Zoom: left click in, right click out.
    window.zoomAction()->trigger();
    EXPECT_TRUE(window.zoomAction()->isChecked());
    // Checking zoom mode unchecks the ordinary mode, so the mouse mode actions exclude each other.
    EXPECT_FALSE(window.ordinarySizeAction()->isChecked());
    QTest::mouseClick(surface, Qt::LeftButton, {}, middle);
    EXPECT_GT(view.zoom(), 100.0);
    QTest::mouseClick(surface, Qt::RightButton, {}, middle);
    // After one left click raised the zoom above 100, two right clicks must bring it below 100.
    QTest::mouseClick(surface, Qt::RightButton, {}, middle);
    EXPECT_LT(view.zoom(), 100.0);
}

// Filter weights are rounded to fixed point: a plain area may be one off.
bool near(QRgb pixel, QColor expected)
{
    const QColor got(pixel);
    return std::abs(got.red() - expected.red()) <= 2 && std::abs(got.green() - expected.green()) <= 2
        && std::abs(got.blue() - expected.blue()) <= 2;
}

// Samples taken near the outer edges, far from the red and blue boundary in the middle, must keep
// their source colour after scaling down and up.
TEST(LanczosScale, KeepsColoursAndPlacesTheRegion)
{
    // Left half red, right half blue.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));

    for (const double zoom : {0.3, 2.5}) {
        SCOPED_TRACE(zoom);
        // At zoom 0.3 the scaled picture is 60 by 30, so each region is 15 wide and the right one
        // starts at x 45; at 2.5 it is 500 by 250, with regions 125 wide starting at 0 and 375.
        const int width = int(200 * zoom);
        const int height = int(100 * zoom);
        const QImage left = lanczosScaledRegion(picture, zoom, QRect(0, 0, width / 4, height));
        const QImage right = lanczosScaledRegion(picture, zoom, QRect(width * 3 / 4, 0, width / 4, height));
        ASSERT_EQ(left.size(), QSize(width / 4, height));
        EXPECT_TRUE(near(left.pixel(2, height / 2), Qt::red));
        EXPECT_TRUE(near(right.pixel(right.width() - 3, height / 2), QColor(0, 0, 255)));
    }
    // A null source image gives a null result, whatever the zoom or region.
    EXPECT_TRUE(lanczosScaledRegion(QImage(), 2.0, QRect(0, 0, 4, 4)).isNull());
}

} // namespace
