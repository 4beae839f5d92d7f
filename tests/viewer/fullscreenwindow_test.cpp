/*
 * Checks FullScreenWindow's static sizing helpers, and a shown window that browses a list of
 * picture paths from a start index. fitSize shrinks a picture to the screen while keeping its
 * shape, clientArea takes scroll-bar room off the window only in the direction the picture
 * overflows, and picturePlace centres the shown size in that area. The window moves through the
 * list by keys, wheel and menu, stopping at both ends. It shows a note in place of a picture that
 * cannot be read, and switches between fitted and actual size, a choice that lasts for the current
 * picture only.
 */
#include "support/picturefiles.h"
#include "support/sandbox.h"
#include "support/waitfor.h"
#include "ui/fullscreenwindow.h"

#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

TEST(FullScreenPlace, CentredButNeverBeforeTheOrigin)
{
    struct Case
    {
        QSize client, picture;
        QPoint place;
    };
    // Each half is cut before subtracting: 1024 / 2 - 401 / 2 = 512 - 200 = 312, and 768 / 2 - 301
    // / 2 = 384 - 150 = 234. A side larger than the client gives a negative value, which is
    // clamped to 0.
    const Case cases[] = {
        {{1024, 768}, {400, 300}, {312, 234}}, {{1024, 768}, {401, 301}, {312, 234}}, // halves cut toward zero
        {{1025, 769}, {400, 300}, {312, 234}}, {{1024, 768}, {2000, 300}, {0, 234}}, // wider than the screen
        {{1024, 768}, {1024, 768}, {0, 0}},    {{1024, 768}, {300, 5000}, {362, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FullScreenWindow::picturePlace(c.client, c.picture), c.place)
            << c.picture.width() << "x" << c.picture.height();
}

TEST(FullScreenPlace, ClientAreaComesFromThePicturesOwnSize)
{
    struct Case
    {
        QSize picture, client;
    };
    const QSize window(1000, 800);
    const int bar = 15;
    // A scroll bar takes 15 pixels from the other direction: a picture too wide costs height, and
    // one too tall costs width. For 995x900 the right bar leaves 985 < 995, so the bottom bar is
    // needed as well, while 990x790 fits without either.
    const Case cases[] = {
        {{400, 300}, {1000, 800}}, // fits: the whole window
        {{1000, 800}, {1000, 800}}, // exactly
        {{1500, 300}, {1000, 785}}, // wider: a bar below
        {{400, 1200}, {985, 800}}, // taller: a bar at the right
        {{1500, 1200}, {985, 785}}, // both
        {{990, 790}, {1000, 800}}, // fits until a bar would be needed
        {{995, 900}, {985, 785}}, // taller, and the right bar makes it wider too
    };
    for (const Case &c : cases)
        EXPECT_EQ(FullScreenWindow::clientArea(window, c.picture, bar), c.client)
            << c.picture.width() << "x" << c.picture.height();
}

class FullScreen : public ::testing::Test
{
protected:
    // A page of `count` pictures; the even ones real, the odd ones missing.
    QStringList page(int count)
    {
        QStringList paths;
        // Even pictures are (20 + i)x10, so index 2 is 22 pixels wide, the size checked after
        // stepping off the missing index 1.
        for (int i = 0; i < count; ++i)
            paths << (i % 2 == 0 ? sandbox.writeFile(QString("p%1.png").arg(i), fixturePng(20 + i, 10, i))
                                 : sandbox.path() + QString("/missing%1.jpg").arg(i));
        return paths;
    }
    void open(FullScreenWindow &window)
    {
        window.resize(640, 480);
        window.show();
        // Waits for exposure, so keys and sizes are taken from a visible, laid-out window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    Sandbox sandbox;
};

TEST_F(FullScreen, PageKeysStopAtTheEndsOfThePage)
{
    FullScreenWindow window(page(30), 9);
    open(window);
    // Twenty-five steps from index 9 would pass 29; the window stops at the last picture and stays
    // open.
    for (int i = 0; i < 25; ++i)
        QTest::keyClick(&window, Qt::Key_PageDown);
    EXPECT_EQ(window.currentIndex(), 29);

    for (int i = 0; i < 40; ++i)
        QTest::keyClick(&window, Qt::Key_PageUp);
    EXPECT_EQ(window.currentIndex(), 0);
    EXPECT_TRUE(window.isVisible());

    // The menu browses as the keys do.
    window.contextMenu()->actions().at(1)->trigger();
    EXPECT_EQ(window.currentIndex(), 1);
    window.contextMenu()->actions().at(0)->trigger();
    EXPECT_EQ(window.currentIndex(), 0);
}

TEST_F(FullScreen, StartIndexOutsideThePageIsBroughtInside)
{
    // An index past the end becomes the last one, and a negative index becomes the first.
    EXPECT_EQ(FullScreenWindow(page(3), 7).currentIndex(), 2);
    EXPECT_EQ(FullScreenWindow(page(3), -1).currentIndex(), 0);
}

TEST_F(FullScreen, UnreadablePictureShowsANoteAndTheWindowStaysUsable)
{
    // Index 1 of page(3) is a missing file, so the note names it and the picture panel is hidden.
    FullScreenWindow window(page(3), 1);
    open(window);
    EXPECT_TRUE(window.failureNote()->isVisible());
    EXPECT_TRUE(window.failureNote()->text().contains("missing1.jpg"));
    EXPECT_FALSE(window.picturePanel()->isVisible());

    QTest::keyClick(&window, Qt::Key_PageDown);
    EXPECT_FALSE(window.failureNote()->isVisible());
    EXPECT_TRUE(window.picturePanel()->isVisible());
    EXPECT_EQ(window.pictureLabel()->size(), QSize(22, 10));

    // Escape hides the window even after a failure.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// Each picture is fitted and centred by its own size, whatever the one
// before it needed: small after big, big after small, and back.
TEST_F(FullScreen, EveryPictureIsFittedAndCentredByItsOwnSizeInSequence)
{
    const QList<QSize> sizes = {{100, 60}, {2000, 1500}, {120, 80}, {2000, 100}, {90, 90}, {100, 1600}, {100, 60}};
    QStringList paths;
    for (int i = 0; i < sizes.size(); ++i)
        paths << sandbox.writeFile(QString("s%1.png").arg(i), fixturePng(sizes[i].width(), sizes[i].height(), i));
    FullScreenWindow window(paths, 0);
    open(window);
    // The viewport size with no scroll bars; every expected size and place is worked out from it.
    const QSize whole = window.scrollArea()->maximumViewportSize();
    for (int i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0)
            QTest::keyClick(&window, Qt::Key_PageDown);
        // Fitting and placing are recomputed for each picture, so a small one after the 2000x1500
        // one is not left at the big one's size or offset.
        const QSize shown = FullScreenWindow::fitSize(sizes[i], whole);
        EXPECT_EQ(window.pictureLabel()->size(), shown);
        EXPECT_EQ(window.picturePanel()->pos(), FullScreenWindow::picturePlace(whole, shown));
        // Nothing to scroll: the scroll area agrees.
        QCoreApplication::processEvents();
        EXPECT_EQ(window.scrollArea()->viewport()->size(), whole);
    }
}

TEST(FullScreenFit, ShrinksToTheScreenButNeverEnlarges)
{
    const QSize screen(1366, 768);
    struct Case
    {
        QSize picture, shown;
    };
    // Shrinking keeps the ratio and truncates. 1300x940 is limited by height: 1300 * 768 / 940 =
    // 1062. 4000x500 is limited by width: 500 * 1366 / 4000 = 170.
    const Case cases[] = {
        {{1300, 940}, {1062, 768}}, // taller than the screen: whole, in its shape
        {{119, 27}, {119, 27}}, // a logo stays a logo
        {{1366, 768}, {1366, 768}},
        {{4000, 500}, {1366, 170}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FullScreenWindow::fitSize(c.picture, screen), c.shown) << c.picture.width();
}

TEST_F(FullScreen, BrowsingKeys)
{
    FullScreenWindow window(page(6), 2);
    open(window);
    struct Step
    {
        Qt::Key key;
        int index;
    };
    // From index 2, Right and Space go forward, Left and Backspace go back, and End and Home jump
    // to 5 and 0. Right at the end or Left at the start stays put.
    const Step steps[] = {{Qt::Key_Right, 3},     {Qt::Key_Space, 4}, {Qt::Key_Left, 3},
                          {Qt::Key_Backspace, 2}, {Qt::Key_End, 5},   {Qt::Key_Right, 5},
                          {Qt::Key_Home, 0},      {Qt::Key_Left, 0},  {Qt::Key_PageDown, 1}};
    for (const Step &step : steps) {
        QTest::keyClick(&window, step.key);
        EXPECT_EQ(window.currentIndex(), step.index) << step.key;
    }
    // The wheel browses too, a notch a picture.
    for (const auto &[notch, index] : {std::pair{-120, 2}, std::pair{-120, 3}, std::pair{120, 2}}) {
        QWidget *surface = window.scrollArea()->viewport();
        // Sent straight to the viewport, with a global position mapped from the same local point.
        QWheelEvent wheel(QPointF(10, 10), QPointF(surface->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, notch),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(surface, &wheel);
        EXPECT_EQ(window.currentIndex(), index) << notch;
    }
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(FullScreen, KeyHintShowsOnEntryThenFades)
{
    FullScreenWindow window(page(2), 0);
    open(window);
    EXPECT_TRUE(window.keyHint()->isVisible());
    EXPECT_TRUE(window.keyHint()->text().contains("Esc"));
    EXPECT_TRUE(window.hintWait().isActive());
    EXPECT_EQ(window.hintWait().interval(), FullScreenWindow::kHintMs);
    // The wait's end, without waiting it out.
    window.fadeHint();
    EXPECT_TRUE(waitFor([&] { return !window.keyHint()->isVisible(); }));
}

TEST_F(FullScreen, ActualSizeScrollsByKeysAndDragForThatPictureOnly)
{
    const QStringList paths = {sandbox.writeFile("small.png", fixturePng(100, 60, 1)),
                               sandbox.writeFile("big.png", fixturePng(2000, 1500, 2))};
    // The window starts on the 2000x1500 picture, fitted, so there is nothing to scroll across.
    FullScreenWindow window(paths, 1);
    open(window);
    QScrollBar *across = window.scrollArea()->horizontalScrollBar();
    QScrollBar *down = window.scrollArea()->verticalScrollBar();
    EXPECT_EQ(across->maximum(), 0);

    // Key 1 shows actual size at the origin, and the horizontal range becomes the width beyond the
    // viewport.
    QTest::keyClick(&window, Qt::Key_1);
    EXPECT_TRUE(window.showsActualSize());
    EXPECT_EQ(window.pictureLabel()->size(), QSize(2000, 1500));
    EXPECT_EQ(window.picturePanel()->pos(), QPoint(0, 0));
    const QSize client = window.scrollArea()->viewport()->size();
    EXPECT_EQ(across->maximum(), 2000 - client.width());

    QTest::keyClick(&window, Qt::Key_Down);
    // Down scrolls by kKeyScroll.
    EXPECT_EQ(down->value(), FullScreenWindow::kKeyScroll);
    // The grabbed point follows the pointer.
    QLabel *image = window.pictureLabel();
    // Dragging from (300,300) to (260,280) moves the picture 40 left and 20 up, so the scroll
    // values rise by 40 and 20.
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseMove(image, QPoint(260, 280));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(260, 280));
    EXPECT_EQ(across->value(), 40);
    EXPECT_EQ(down->value(), FullScreenWindow::kKeyScroll + 20);

    // Key 0 returns to the fitted size, and the horizontal range collapses to 0.
    QTest::keyClick(&window, Qt::Key_0);
    EXPECT_EQ(across->maximum(), 0);
    QTest::keyClick(&window, Qt::Key_1);
    // The next picture is fitted again, from the top left.
    QTest::keyClick(&window, Qt::Key_Left);
    QTest::keyClick(&window, Qt::Key_Right);
    EXPECT_FALSE(window.showsActualSize());
    EXPECT_EQ(across->value(), 0);
    EXPECT_EQ(down->value(), 0);

    // A double-click on the picture closes the window.
    QTest::mouseDClick(window.pictureLabel(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
