/*
 * Checks the placement helpers for the main window and the basket, the text form in which places
 * are saved, and how a DockShare keeps the history dock's share of the window width.
 * mainWindowPlace takes the available area, a design size, an optional saved rectangle, whether
 * that rectangle was maximised and whether a window manager is present, and returns a geometry
 * with a maximised flag. basketPlace takes the basket's size, the available area and an optional
 * saved point. The results are checked against a screen at scale 1 and at scale 2.
 */
#include "ui/dockshare.h"
#include "ui/windowgeometry.h"

#include "support/waitfor.h"

#include <QDockWidget>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A 1600x1000 screen with a 32-pixel panel at the top, at scale 1 and 2
// (device-independent pixels halve).
const QRect kScreen1x(0, 32, 1600, 968);
const QRect kScreen2x(0, 16, 800, 484);
const QSize kDesign(868, 558);

TEST(WindowGeometry, TheMainWindowOpensOnTheAvailableScreen)
{
    struct Case
    {
        const char *what;
        QRect available;
        std::optional<QRect> saved;
        bool savedMaximized;
        bool windowManager;
        WindowPlace expected;
    };
    // Centring the design size gives x = (1600 - 868) / 2 = 366 and y = 32 + (968 - 558) / 2 =
    // 237. Without a window manager the geometry is the whole area. At scale 2 the 868x558 design
    // is larger than 800x484, so it is cut to the screen.
    const Case cases[] = {
        {"first start, managed: maximised from the design size's centred place",
         kScreen1x,
         std::nullopt,
         true,
         true,
         {QRect(366, 237, 868, 558), true}},
        {"first start, bare X: takes the whole available area itself",
         kScreen1x,
         std::nullopt,
         true,
         false,
         {kScreen1x, true}},
        {"first start at scale 2, managed: the design size cut to the screen",
         kScreen2x,
         std::nullopt,
         true,
         true,
         {kScreen2x, true}},
        {"first start at scale 2, bare X", kScreen2x, std::nullopt, true, false, {kScreen2x, true}},
        {"later start where the user left it",
         kScreen1x,
         QRect(100, 120, 900, 600),
         false,
         false,
         {QRect(100, 120, 900, 600), false}},
        {"saved on a screen to the right that went away: brought back",
         kScreen1x,
         QRect(2000, 300, 900, 600),
         false,
         true,
         {QRect(700, 300, 900, 600), false}},
        {"saved above the panel: moved below it",
         kScreen1x,
         QRect(50, -40, 900, 600),
         false,
         true,
         {QRect(50, 32, 900, 600), false}},
        {"saved at scale 1, started at scale 2: shrunk to fit",
         kScreen2x,
         QRect(-68, -58, 1736, 1116),
         false,
         true,
         {kScreen2x, false}},
        {"saved maximised, bare X", kScreen1x, QRect(10, 40, 500, 400), true, false, {kScreen1x, true}},
        {"saved maximised, managed: its normal place kept for un-maximising",
         kScreen1x,
         QRect(10, 40, 500, 400),
         true,
         true,
         {QRect(10, 40, 500, 400), true}},
    };
    for (const Case &c : cases) {
        // A saved rectangle that fits is moved, not resized. At x 2000 it is brought back to 1600
        // - 900 = 700, and at y -40 it goes to the top edge, 32. One larger than the area is cut
        // to the area.
        const WindowPlace place = mainWindowPlace(c.available, kDesign, c.saved, c.savedMaximized, c.windowManager);
        EXPECT_EQ(place.geometry, c.expected.geometry) << c.what;
        EXPECT_EQ(place.maximized, c.expected.maximized) << c.what;
        // This holds for every case, maximised ones included, whose geometry is still a normal
        // place inside the area.
        EXPECT_TRUE(c.available.contains(place.geometry)) << c.what;
    }
}

TEST(WindowGeometry, TheBasketCoversNoMenuAndStaysOnTheScreen)
{
    const QSize basket(36, 36);
    for (const QRect &available : {kScreen1x, kScreen2x}) {
        // With no saved point, the basket takes its default corner place.
        const QRect placed(basketPlace(basket, available, std::nullopt), basket);
        EXPECT_TRUE(available.contains(placed));
        // A maximised main window's title and menu bars lie along the top.
        const QRect menuBand(available.topLeft(), QSize(available.width(), 80));
        EXPECT_FALSE(placed.intersects(menuBand)) << placed.x() << "," << placed.y();
        // Near the bottom-right corner, clear of a maximised window's
        // scroll bar and status bar.
        EXPECT_LT(available.right() - placed.right(), 40);
        EXPECT_LT(available.bottom() - placed.bottom(), 40);
        EXPECT_GE(available.right() - placed.right(), 24);
        EXPECT_GE(available.bottom() - placed.bottom(), 28);
    }
    // Where the user left it; a screen that shrank since brings it back.
    EXPECT_EQ(basketPlace(basket, kScreen1x, QPoint(700, 500)), QPoint(700, 500));
    // A saved point beyond the halved screen is pulled in so the 36-pixel basket ends at the edge:
    // 800 - 36 = 764 and 16 + 484 - 36 = 464.
    EXPECT_EQ(basketPlace(basket, kScreen2x, QPoint(1548, 948)), QPoint(764, 464));
    // A point to the left of and above the area is clamped to its top-left corner, below the
    // panel.
    EXPECT_EQ(basketPlace(basket, kScreen1x, QPoint(-20, 0)), QPoint(0, 32));
}

TEST(WindowGeometry, SavedPlacesReadBackAndDamagedOnesAreNone)
{
    // Negative coordinates survive the round trip; only the size has to be positive.
    EXPECT_EQ(rectFromText(textOfRect(QRect(-5, 7, 900, 600))), QRect(-5, 7, 900, 600));
    EXPECT_EQ(pointFromText(textOfPoint(QPoint(1548, -3))), QPoint(1548, -3));
    // A rectangle needs exactly four integers with width and height above zero. Three or five
    // fields, letters, a zero width or a negative height all give no value.
    for (const char *damaged : {"", "1,2,3", "a,b,c,d", "1,2,0,4", "1,2,3,-4", "1,2,3,4,5"})
        EXPECT_FALSE(rectFromText(QString::fromLatin1(damaged))) << damaged;
    // A point needs exactly two integers.
    for (const char *damaged : {"", "1", "x,2", "1,2,3"})
        EXPECT_FALSE(pointFromText(QString::fromLatin1(damaged))) << damaged;
}

TEST(WindowGeometry, TheHistoryKeepsANarrowShareAsTheWindowGrows)
{
    // With no widths yet, the share is the first-start constant; otherwise 300 / (300 + 900) =
    // 0.25, the first width over the sum of both.
    EXPECT_DOUBLE_EQ(historyShare(0, 0), kHistoryShareAtFirstStart);
    EXPECT_DOUBLE_EQ(historyShare(300, 900), 0.25);

    QMainWindow site;
    site.setDockNestingEnabled(true);
    auto *history = new QDockWidget(QStringLiteral("History"), &site);
    history->setWidget(new QWidget(history));
    auto *list = new QDockWidget(QStringLiteral("List"), &site);
    list->setWidget(new QWidget(list));
    site.addDockWidget(Qt::LeftDockWidgetArea, history);
    site.addDockWidget(Qt::RightDockWidgetArea, list);
    // The share is given at construction, and the dock and the dock across from it are set before
    // the window is sized and shown.
    DockShare share(site, historyShare(0, 0));
    share.setDock(history);
    share.setOtherSide(list);
    site.resize(1000, 600);
    site.show();
    // A separator's width either way.
    const auto near = [](int width, int wanted) { return std::abs(width - wanted) <= 8; };
    // 200 of 1000, and later 320 of 1600, are both one fifth, so growing the window keeps the
    // history's share and gives the rest to the list.
    ASSERT_TRUE(waitFor([&] { return near(history->width(), 200); })) << history->width();
    site.resize(1600, 600);
    ASSERT_TRUE(waitFor([&] { return near(history->width(), 320); })) << history->width();
    EXPECT_GT(list->width(), 1200);
}

} // namespace
