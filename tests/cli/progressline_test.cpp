// The live line fitted to the terminal's width: what is left out first,
// and the status shortened in its middle rather than cut.

#include "cli/progressview.h"

#include <gtest/gtest.h>

namespace {
const QString kCounters = QStringLiteral("3:40->120:2");
const QString kSpeed = QStringLiteral("1.2 MB/s");
const QString kTimes = QStringLiteral("00:00:12|00:00:30");
const QString kSlots = QStringLiteral("[12.4..]");
const QString kStatus = QStringLiteral("Downloading http://example.org/gallery/2024/summer/beach.jpg");

TEST(ProgressLine, FitsTheTerminalByShorteningTheStatusThenLeavingOutTheLesserParts)
{
    const QString all = kCounters + "  " + kSpeed + "  " + kTimes + "  " + kSlots;
    const QString withoutSlots = kCounters + "  " + kSpeed + "  " + kTimes;
    const struct
    {
        int width;
        QString start; // what the line begins with
        bool status; // a status, shortened in its middle or whole, ends it
    } cases[] = {
        // Without a width (no terminal) nothing is cut.
        {0, all + "  " + kStatus, true},
        {200, all + "  " + kStatus, true},
        {int(all.size()) + 2 + 30, all + "  Downloading", true},
        // Too little room for a status worth reading: the slots go first.
        {int(all.size()) + 12, withoutSlots + "  Downlo", true},
        {int(kCounters.size()) + 2 + 16, kCounters + "  Downlo", true},
        // The counters stay while anything fits.
        {int(kCounters.size()) + 5, kCounters, false},
        {5, kCounters.left(5), false},
    };
    for (const auto &c : cases) {
        const QString line = ProgressView::fitLine(kCounters, kSpeed, kTimes, kSlots, kStatus, c.width);
        EXPECT_TRUE(line.startsWith(c.start)) << c.width << ' ' << qPrintable(line);
        if (c.width > 0) {
            EXPECT_LE(line.size(), c.width) << qPrintable(line);
        }
        // Shortened, the status keeps its start and its end.
        EXPECT_EQ(line.endsWith(QStringLiteral("h.jpg")), c.status) << qPrintable(line);
        if (c.status && line.size() < all.size() + 2 + kStatus.size()) {
            EXPECT_TRUE(line.contains(QStringLiteral("..."))) << qPrintable(line);
        }
        if (!c.status) {
            EXPECT_EQ(line, c.start);
        }
    }
}
} // namespace
