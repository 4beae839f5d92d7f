#include "search/slotgaugestate.h"
#include "ui/slotgaugebar.h"
#include "ui/statusbar.h"

#include "support/waitfor.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusBar, PanelsHaveTheDesignedWidths)
{
    StatusBar bar;
    const int widths[StatusBar::kPanelCount] = {150, 138, 30, 30, 30, 30, 30, 30, 30, 30, 50, 50};
    int left = 0;
    for (int panel = 0; panel < StatusBar::kPanelCount; ++panel) {
        EXPECT_EQ(bar.panelWidth(panel), widths[panel]) << "panel " << panel;
        EXPECT_EQ(bar.panelRect(panel).left(), left) << "panel " << panel;
        left += widths[panel];
    }
    EXPECT_EQ(bar.height(), 22);
    EXPECT_EQ(bar.panelWidth(12), 0);
    // The last panel reaches the right edge of a wider bar.
    bar.resize(700, StatusBar::kDesignHeight);
    EXPECT_EQ(bar.panelRect(11).right(), 699);
    EXPECT_EQ(bar.panelRect(10).width(), 50);
}

TEST(StatusBar, TheWholeStatusTextShowsWhenHoveredOverItsPanel)
{
    StatusBar bar;
    bar.resize(700, StatusBar::kDesignHeight);
    const QString summary = QStringLiteral("Finished: 1956 saved in /home/u/Pictures/Lumora/manual/; "
                                           "skipped 80 larger than the 100 KB limit: Options > Search, Size Max");
    bar.setStatus(QIcon(), summary);
    EXPECT_EQ(bar.toolTipAt(bar.panelRect(0).center()), summary);
    EXPECT_EQ(bar.toolTipAt(bar.panelRect(1).center()), QString());
}

TEST(StatusBar, GaugesLieOverPanelsTwoToNine)
{
    StatusBar bar;
    // Slot n's gauge starts 4 pixels right of panel n + 1's left edge.
    const int lefts[StatusBar::kSlotCount] = {292, 322, 352, 382, 412, 442, 472, 502};
    for (int slot = 1; slot <= StatusBar::kSlotCount; ++slot) {
        const SlotGaugeBar *gauge = bar.gauge(slot);
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->geometry(), QRect(lefts[slot - 1], 4, 24, 16)) << "slot " << slot;
        EXPECT_EQ(gauge->geometry().left(), bar.panelRect(slot + 1).left() + 4);
        EXPECT_EQ(gauge->minimum(), 0);
        EXPECT_EQ(gauge->maximum(), 100);
        EXPECT_TRUE(gauge->isHidden());
        EXPECT_EQ(gauge->parent(), &bar);
    }
    EXPECT_EQ(bar.gauge(8)->foreColour(), SlotGaugeBar::kBlue);
    EXPECT_EQ(bar.gauge(0), nullptr);
    EXPECT_EQ(bar.gauge(9), nullptr);
}

TEST(StatusBar, SlotGaugesShowWhatTheSlotsReport)
{
    StatusBar bar;
    struct Case
    {
        SlotGaugeState::Colour colour;
        QColor shown;
    };
    const Case colours[] = {
        {SlotGaugeState::Gray, SlotGaugeBar::kGray},
        {SlotGaugeState::Green, SlotGaugeBar::kGreen},
        {SlotGaugeState::Blue, SlotGaugeBar::kBlue},
    };
    SlotGaugeBar *gauge = bar.gauge(3);
    for (const Case &c : colours) {
        SlotGaugeState report;
        report.visible = true;
        report.colour = c.colour;
        report.progress = 140;
        report.hint = QStringLiteral("http://127.0.0.1/a.html");
        bar.showSlotGauge(3, report);
        EXPECT_FALSE(gauge->isHidden());
        EXPECT_EQ(gauge->foreColour(), c.shown);
        EXPECT_EQ(gauge->progress(), 100); // clamped to the range
        EXPECT_EQ(gauge->toolTip(), QStringLiteral("http://127.0.0.1/a.html"));
    }

    bar.showSlotGauge(3, SlotGaugeState{});
    // Hiding waits for the bar's next repaint.
    ASSERT_TRUE(waitFor([&] { return gauge->isHidden(); }));
    EXPECT_EQ(gauge->progress(), 0);
    EXPECT_TRUE(gauge->toolTip().isEmpty());

    // Numbers outside 1 to 8 change nothing.
    SlotGaugeState shown;
    shown.visible = true;
    bar.showSlotGauge(0, shown);
    bar.showSlotGauge(9, shown);
    for (int slot = 1; slot <= StatusBar::kSlotCount; ++slot)
        EXPECT_TRUE(bar.gauge(slot)->isHidden());
}

TEST(StatusBar, StatusPanelDrawsItsIconAtTheCorner)
{
    StatusBar bar;
    bar.resize(700, StatusBar::kDesignHeight);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    bar.setStatus(QIcon(red), QStringLiteral("Finished"));
    const QImage image = bar.grab().toImage();
    const QPoint iconCentre = bar.panelRect(0).topLeft() + QPoint(9, 10);
    EXPECT_EQ(image.pixelColor(iconCentre), QColor(Qt::red));
    // The text stands right of the icon: nothing red beyond it.
    EXPECT_NE(image.pixelColor(bar.panelRect(0).left() + 40, 10), QColor(Qt::red));
}

} // namespace
