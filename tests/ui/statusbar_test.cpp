#include "ui/slotgaugebar.h"
#include "ui/statusbar.h"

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

TEST(StatusBar, SlotGaugeShowsColoursHintsAndHides)
{
    StatusBar bar;
    SlotGaugeBar *gauge = bar.gauge(3);

    bar.setSlotGauge(3, true, true, QStringLiteral("http://127.0.0.1/a.html"));
    EXPECT_FALSE(gauge->isHidden());
    EXPECT_EQ(gauge->foreColour(), SlotGaugeBar::kGray);
    EXPECT_EQ(gauge->toolTip(), QStringLiteral("http://127.0.0.1/a.html"));

    bar.setSlotProgress(3, 140, SlotGaugeBar::kBlue);
    EXPECT_EQ(gauge->progress(), 100);
    EXPECT_EQ(gauge->foreColour(), SlotGaugeBar::kBlue);

    bar.setSlotGauge(3, false, true, QStringLiteral("http://127.0.0.1/b.jpg"), false);
    EXPECT_EQ(gauge->foreColour(), SlotGaugeBar::kGreen);
    EXPECT_TRUE(gauge->toolTip().isEmpty());
    EXPECT_EQ(gauge->progress(), 100); // showing keeps the progress

    bar.setSlotGauge(3, false, false, QString());
    EXPECT_TRUE(gauge->isHidden());
    EXPECT_EQ(gauge->progress(), 0);

    // Numbers outside 1 to 8 change nothing.
    bar.setSlotGauge(0, false, true, QString());
    bar.setSlotGauge(9, false, true, QString());
    bar.setSlotProgress(9, 50, SlotGaugeBar::kBlue);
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
