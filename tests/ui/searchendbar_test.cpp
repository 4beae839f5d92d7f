/*
 * Checks the bar shown when a search ends: the text it builds from a SearchSummary for finished,
 * stopped, unfinished and script-related runs, and how the widget acts once shown. summaryOf gives
 * every fixture the same folder, so each expected text names that path. The second test hands the
 * bar a folder opener through setFolderOpener, which records the URL a click would open, and
 * counts failuresWanted with a signal spy.
 */
#include "search/views/searchsummary.h"
#include "ui/searchendbar.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Fills only the counts and the folder; refusals, leftWaiting and pagesNeedingScripts keep their
// defaults, so each case sets just what it tests.
SearchSummary summaryOf(int saved, int failed, int duplicates, int seconds)
{
    SearchSummary summary;
    summary.counts.picturesSaved = saved;
    summary.counts.picturesFailed = failed;
    summary.counts.picturesDuplicated = duplicates;
    summary.counts.elapsedSeconds = seconds;
    summary.folder = QStringLiteral("/home/u/Pictures/Lumora/Cats/");
    return summary;
}

TEST(SearchEndBar, TellsHowTheSearchEndedAndWhatEachFilterSkipped)
{
    // 3725 seconds is 1 hour, 2 minutes and 5 seconds, shown as 01:02:05.
    SearchSummary summary = summaryOf(104, 2, 3, 3725);
    // A refusal holds a count, a reason, where to change the setting and a command-line flag; the
    // flag does not appear in the bar, and refusals are listed in the order appended.
    summary.refusals.append({14, QStringLiteral("larger than the 300 KB limit"),
                             QStringLiteral("Options > Search, Size Max"), QStringLiteral("--max-size")});
    summary.refusals.append(
        {5, QStringLiteral("links off the start site"), QStringLiteral("Options > Contents, All URLs"), {}});
    EXPECT_EQ(SearchEndBar::textOf(summary, false),
              QStringLiteral("Search finished after 01:02:05: 104 pictures saved in /home/u/Pictures/Lumora/Cats/\n"
                             "2 failed, 3 not saved again as duplicates.\n"
                             "Skipped 14 larger than the 300 KB limit: Options > Search, Size Max\n"
                             "Skipped 5 links off the start site: Options > Contents, All URLs"));
    // true marks a stopped run; with one picture the noun is singular, and with no failures or
    // duplicates there is no second line.
    EXPECT_EQ(SearchEndBar::textOf(summaryOf(1, 0, 0, 9), true),
              QStringLiteral("Search stopped after 00:00:09: 1 picture saved in /home/u/Pictures/Lumora/Cats/"));
    // A run that left a picture waiting is unfinished, in the bar and in
    // the status line, as the command line says.
    SearchSummary waiting = summaryOf(27, 0, 0, 9);
    // A waiting address turns "finished" into "unfinished" and adds a line pointing to Continue;
    // windowText(true) still begins with "Stopped".
    waiting.leftWaiting = 1;
    EXPECT_EQ(SearchEndBar::textOf(waiting, false),
              QStringLiteral("Search unfinished after 00:00:09: 27 pictures saved in /home/u/Pictures/Lumora/Cats/\n"
                             "1 address still waiting: Continue (F5) fetches it."));
    EXPECT_TRUE(waiting.windowText(false).startsWith(QStringLiteral("Unfinished: 27 saved in ")));
    EXPECT_TRUE(waiting.windowText(false).contains(QStringLiteral("1 still waiting")));
    EXPECT_TRUE(waiting.windowText(true).startsWith(QStringLiteral("Stopped: 27 saved in ")));
    SearchSummary unrendered = summaryOf(1, 0, 0, 9);
    // Unrendered pages add their own line under the first.
    unrendered.counts.pagesUnrendered = 2;
    EXPECT_EQ(SearchEndBar::textOf(unrendered, false),
              QStringLiteral("Search finished after 00:00:09: 1 picture saved in /home/u/Pictures/Lumora/Cats/\n"
                             "2 pages read without their scripts."));
    SearchSummary scripted = summaryOf(0, 0, 0, 1);
    // Adds a line naming the option that turns on the script interpreter.
    scripted.pagesNeedingScripts = 1;
    EXPECT_EQ(SearchEndBar::textOf(scripted, false),
              QStringLiteral("Search finished after 00:00:01: 0 pictures saved in /home/u/Pictures/Lumora/Cats/\n"
                             "1 page gave nothing to follow without its scripts and seems built by them: "
                             "Options > Advanced, Enable Javascript Interpreter"));
}

TEST(SearchEndBar, ItsButtonsOpenTheFolderAndTheFailures)
{
    SearchEndBar bar;
    QList<QUrl> opened;
    // Returning true reports the folder as opened.
    bar.setFolderOpener([&opened](const QUrl &folder) {
        opened.append(folder);
        return true;
    });
    QSignalSpy failuresWanted(&bar, &SearchEndBar::failuresWanted);
    // Hidden until showSummary is called.
    EXPECT_TRUE(bar.isHidden());

    bar.showSummary(summaryOf(104, 2, 0, 60), false);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_TRUE(bar.summaryLabel()->text().startsWith(QStringLiteral("Search finished after 00:01:00")));
    bar.openFolderButton()->click();
    // The folder path is handed on as a local-file URL.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/Pictures/Lumora/Cats/"))});
    bar.showFailuresButton()->click();
    EXPECT_EQ(failuresWanted.count(), 1);
    bar.closeButton()->click();
    EXPECT_TRUE(bar.isHidden());

    // Nothing failed: no failures to show. No folder: none to open.
    SearchSummary clean = summaryOf(3, 0, 0, 1);
    clean.folder.clear();
    bar.showSummary(clean, false);
    // With no failures and no unrendered pages the failures button is disabled; an empty folder
    // disables the folder button.
    EXPECT_FALSE(bar.showFailuresButton()->isEnabled());
    EXPECT_FALSE(bar.openFolderButton()->isEnabled());
    // Pages read without their scripts are listed there, with the reason.
    clean.counts.pagesUnrendered = 1;
    bar.showSummary(clean, false);
    EXPECT_TRUE(bar.showFailuresButton()->isEnabled());
}

} // namespace
