/*
 * Checks the status bar and its progress panel. A ProgressPanel turns SearchCounts into a bar
 * whose value is every address that has ended and whose maximum adds those still waiting, along
 * with labelled counters that carry tool tips. StatusBar cuts a long status text and moves it
 * whole into a tool tip, passes counts to its panel, and keeps one SlotGaugeBar per slot, numbered
 * from 1, which a SlotGaugeState report shows, colours, clamps and hides. Several checks poll with
 * waitFor rather than expecting each update to be in place when the call returns.
 */
#include "search/steps/slotgaugestate.h"
#include "store/runrecord.h"
#include "ui/elidedlabel.h"
#include "ui/progresspanel.h"
#include "ui/slotgaugebar.h"
#include "ui/statusbar.h"

#include "support/waitfor.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

// Fills a SearchCounts in field order; the trailing counters default to zero, so most cases name
// only the first four.
SearchCounts countsOf(int pagesWaiting, int picturesWaiting, int saved, int failed, int duplicates = 0, int refused = 0,
                      int skipped = 0, int pagesRead = 0)
{
    SearchCounts counts;
    counts.pagesWaiting = pagesWaiting;
    counts.picturesWaiting = picturesWaiting;
    counts.picturesSaved = saved;
    counts.picturesFailed = failed;
    counts.picturesDuplicated = duplicates;
    counts.addressesRefused = refused;
    counts.addressesSkipped = skipped;
    counts.pagesRead = pagesRead;
    return counts;
}

TEST(ProgressPanel, TheBarShowsTheAddressesEndedAgainstThoseFound)
{
    struct Case
    {
        const char *what;
        SearchCounts counts;
        int value;
        int maximum;
    };
    // The value is pages read plus every picture or address outcome, and the maximum adds the
    // waiting pages and pictures. In the first case 30 + 104 + 2 + 2 + 1 + 1 = 140 have ended, and
    // 140 + 634 + 61 = 835 have been found.
    const Case cases[] = {
        // Every end counts as done: read, saved, duplicate, failed, refused, skipped.
        {"a run under way", countsOf(634, 61, 104, 2, 2, 1, 1, 30), 140, 835},
        {"only pages read so far", countsOf(5, 0, 0, 0, 0, 0, 0, 1), 1, 6},
        {"all done", countsOf(0, 0, 7, 1, 0, 0, 0, 3), 11, 11},
    };
    // Each case gets a fresh panel, so no case sees the visibility or range left by the one
    // before.
    for (const Case &c : cases) {
        ProgressPanel panel;
        panel.showCounts(c.counts);
        EXPECT_FALSE(panel.isHidden()) << c.what;
        EXPECT_EQ(panel.progressBar()->value(), c.value) << c.what;
        EXPECT_EQ(panel.progressBar()->maximum(), c.maximum) << c.what;
        EXPECT_EQ(panel.progressBar()->minimum(), 0) << c.what;
    }

    // Nothing found: no bar, no counters.
    ProgressPanel idle;
    // With every count at zero nothing has been found, and the panel hides instead of showing an
    // empty bar.
    idle.showCounts(SearchCounts{});
    EXPECT_TRUE(idle.isHidden());
}

TEST(ProgressPanel, CountersSayWhatTheyCount)
{
    ProgressPanel panel;
    panel.showCounts(countsOf(634, 61, 104, 2, 3));
    EXPECT_EQ(panel.savedLabel()->text(), QStringLiteral("Saved 104"));
    EXPECT_EQ(panel.failedLabel()->text(), QStringLiteral("Failed 2"));
    // Waiting sums both queues, 634 pages + 61 pictures = 695, while the tool tip keeps the two
    // apart.
    EXPECT_EQ(panel.waitingLabel()->text(), QStringLiteral("Waiting 695"));
    EXPECT_EQ(panel.waitingLabel()->toolTip(),
              QStringLiteral("Addresses found but not yet fetched: 634 pages and 61 pictures"));
    EXPECT_EQ(panel.duplicatesLabel()->text(), QStringLiteral("Duplicates 3"));
    // Every counter, hidden or not, carries a tool tip; the object name identifies the label that
    // lacks one.
    for (const QLabel *label : {panel.savedLabel(), panel.failedLabel(), panel.waitingLabel(), panel.duplicatesLabel(),
                                panel.refusedLabel(), panel.skippedLabel()})
        EXPECT_FALSE(label->toolTip().isEmpty()) << label->objectName().toStdString();
    // Counters most searches never use show only once they count.
    EXPECT_FALSE(panel.duplicatesLabel()->isHidden());
    // Refused and skipped are zero here and stay hidden, while duplicates shows at 3.
    EXPECT_TRUE(panel.refusedLabel()->isHidden());
    EXPECT_TRUE(panel.skippedLabel()->isHidden());
    EXPECT_FALSE(panel.failedLabel()->isHidden());
}

TEST(StatusBar, ALongStatusTextIsCutAndShownWholeWhenHovered)
{
    StatusBar bar;
    // The bar is given a fixed 500-pixel width and shown, so the label has a real width to cut the
    // text against.
    bar.resize(500, StatusBar::kDesignHeight);
    bar.show();
    const QString summary = QStringLiteral("Finished: 1956 saved in /home/u/Pictures/Lumora/manual/; "
                                           "skipped 80 larger than the 100 KB limit: Options > Search, Size Max");
    bar.setStatus(QIcon(), summary);
    // Text and cutting are both polled, so the check holds whether the label updates at once or
    // after queued events.
    ASSERT_TRUE(waitFor([&] { return bar.statusLabel()->text() == summary; }));
    ASSERT_TRUE(waitFor([&] { return bar.statusLabel()->isElided(); }));
    EXPECT_EQ(bar.statusLabel()->toolTip(), summary);

    // A short status that fits must undo both the cut and the tool tip left by the long one.
    bar.setStatus(QIcon(), QStringLiteral("Thread5 downloading.. "));
    ASSERT_TRUE(waitFor([&] { return bar.statusLabel()->text() == QStringLiteral("Thread5 downloading.. "); }));
    EXPECT_FALSE(bar.statusLabel()->isElided());
    EXPECT_TRUE(bar.statusLabel()->toolTip().isEmpty());
}

TEST(StatusBar, TheCountsReachTheProgressPanel)
{
    StatusBar bar;
    EXPECT_TRUE(bar.progressPanel()->isHidden());
    // Four pages read and two pictures saved make 6 ended; adding 3 waiting pages and 1 waiting
    // picture gives a maximum of 10.
    bar.showCounts(countsOf(3, 1, 2, 0, 0, 0, 0, 4));
    ASSERT_TRUE(waitFor([&] { return !bar.progressPanel()->isHidden(); }));
    EXPECT_EQ(bar.progressPanel()->progressBar()->value(), 6);
    EXPECT_EQ(bar.progressPanel()->progressBar()->maximum(), 10);
}

TEST(StatusBar, SlotGaugesStartHidden)
{
    StatusBar bar;
    // Gauges are numbered from 1 up to kSlotCount, not from 0.
    for (int slot = 1; slot <= StatusBar::kSlotCount; ++slot) {
        const SlotGaugeBar *gauge = bar.gauge(slot);
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->minimum(), 0);
        EXPECT_EQ(gauge->maximum(), 100);
        EXPECT_TRUE(gauge->isHidden());
    }
    // Slot 8 already has its blue colour while hidden; slots 0 and 9 fall outside the numbering
    // and give no gauge.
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
        // 140 is above the gauge's 0 to 100 range, so the gauge has to clamp it.
        report.progress = 140;
        report.hint = QStringLiteral("http://127.0.0.1/a.html");
        bar.showSlotGauge(3, report);
        ASSERT_TRUE(waitFor([&] { return !gauge->isHidden(); }));
        EXPECT_EQ(gauge->foreColour(), c.shown);
        EXPECT_EQ(gauge->progress(), 100); // clamped to the range
        EXPECT_EQ(gauge->toolTip(), QStringLiteral("http://127.0.0.1/a.html"));
    }

    // A default-constructed report hides the gauge and resets its progress and hint.
    bar.showSlotGauge(3, SlotGaugeState{});
    // Hiding waits for the bar's pace.
    ASSERT_TRUE(waitFor([&] { return gauge->isHidden(); }));
    EXPECT_EQ(gauge->progress(), 0);
    EXPECT_TRUE(gauge->toolTip().isEmpty());

    // Numbers outside 1 to 8 change nothing.
    SlotGaugeState shown;
    shown.visible = true;
    // Visible reports for slots 0 and 9 are ignored, so every gauge stays hidden, slot 3 included.
    bar.showSlotGauge(0, shown);
    bar.showSlotGauge(9, shown);
    for (int slot = 1; slot <= StatusBar::kSlotCount; ++slot)
        EXPECT_TRUE(bar.gauge(slot)->isHidden());
}

} // namespace
