#include "search/controller/controller.h"
#include "search/steps/crawlcounters.h"
#include "search/views/picturepagemodel.h"
#include "history/searchhistory.h"
#include "support/controllertestaccess.h"
#include "fixturesite.h"
#include "support/sandbox.h"
#include "support/testprogram.h"
#include "support/waitfor.h"

#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {
QStringList shownNames(const PicturePageModel &pages)
{
    QStringList names;
    for (int row = 0; row < pages.rowCount(); ++row)
        names << QString::fromUtf8(pages.recordAt(row)->originalName);
    // Pictures fetched side by side are saved in either order.
    names.sort();
    return names;
}
} // namespace

// While a search runs, another search chosen in the history is what the
// list shows; the run goes on and stays the search the counters and the
// history talk about.
TEST(Browsing, anOlderSearchIsShownWhileAnotherRunsAndTheRunIsShownAgainWhenChosen)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/old.html",
              "<html><head><title>Old</title></head><body><img src=\"a.jpg\"><img src=\"b.png\"></body></html>");
    site.jpeg("/a.jpg");
    site.png("/b.png");
    site.page("/live.html",
              "<html><head><title>Live</title></head><body><img src=\"c.jpg\">"
              "<img src=\"h1.jpg\"><img src=\"h2.jpg\"><img src=\"h3.jpg\"></body></html>");
    site.jpeg("/c.jpg");
    site.jpeg("/h1.jpg", 50, 50);
    site.jpeg("/h2.jpg", 52, 52);
    site.jpeg("/h3.jpg", 54, 54);
    for (const char *gate : {"/h1", "/h2", "/h3"})
        site.hold(gate);
    site.start();
    const auto openAtEnd = qScopeGuard([&] {
        for (const char *gate : {"/h1", "/h2", "/h3"})
            site.release(gate);
    });
    TestProgram program(sandbox);
    Controller &controller = program.controller;
    const PicturePageModel &pages = controller.picturePages();
    const SearchHistory &history = controller.searchHistory();

    program.start(&Controller::getAnyPictures, site.url("/old.html"));
    ASSERT_TRUE(program.waitIdle());
    SearchHistoryNode *old = history.searchAt(0);
    ASSERT_EQ(old->text(), QStringLiteral("Old"));

    program.start(&Controller::getAnyPictures, site.url("/live.html"));
    ASSERT_TRUE(waitFor(
        [&] {
            return site.held("/h1") + site.held("/h2") + site.held("/h3") == 3
                && controller.counts().picturesSaved == 1;
        },
        15000));
    SearchHistoryNode *live = history.searchAt(1);
    ASSERT_EQ(history.currentSearchNode(), live);
    EXPECT_EQ(shownNames(pages), QStringList{"c.jpg"});

    controller.openSearch(old);
    EXPECT_EQ(history.selectedNode(), old);
    EXPECT_EQ(shownNames(pages), (QStringList{"a.jpg", "b.png"}));
    EXPECT_EQ(pages.pictureCount(), 2);
    EXPECT_TRUE(controller.state().phase.running());
    EXPECT_EQ(history.currentSearchNode(), live);
    EXPECT_EQ(controller.counts().picturesSaved, 1);
    EXPECT_EQ(controller.openSearchView().pictureCount(), 1); // the run's store is the open one

    // A picture the run saves meanwhile counts, but is not the list's.
    site.release("/h1");
    ASSERT_TRUE(waitFor([&] { return controller.counts().picturesSaved == 2; }, 15000));
    EXPECT_EQ(shownNames(pages), (QStringList{"a.jpg", "b.png"}));
    EXPECT_EQ(history.currentSearchNode(), live);

    // The older search changes nothing while another runs: a tick is
    // refused with a reason, and neither store learns of it.
    const qsizetype warningsBefore = program.prompts.warnings.size();
    controller.setPictureChecked(0, true);
    ASSERT_EQ(program.prompts.warnings.size(), warningsBefore + 1);
    EXPECT_TRUE(program.prompts.warnings.last().contains(QStringLiteral("another search")));
    EXPECT_FALSE(pages.recordAt(0)->ticked == 1);

    // The running search again: its pictures, the ones saved meanwhile
    // included, and the next ones arrive.
    controller.openSearch(live);
    EXPECT_EQ(shownNames(pages), (QStringList{"c.jpg", "h1.jpg"}));
    site.release("/h2");
    ASSERT_TRUE(waitFor([&] { return pages.rowCount() == 3; }, 15000));
    EXPECT_EQ(shownNames(pages), (QStringList{"c.jpg", "h1.jpg", "h2.jpg"}));
    EXPECT_EQ(controller.counts().picturesSaved, 3);

    // A run that ends while an older search is looked at goes back to the
    // run's search, which its end tells about; it stays the open one.
    controller.openSearch(old);
    site.release("/h3");
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(controller.counts().picturesSaved, 4);
    EXPECT_EQ(history.currentSearchNode(), live);
    EXPECT_EQ(history.selectedNode(), live);
    EXPECT_FALSE(pages.showsOtherSearch());
    EXPECT_EQ(shownNames(pages), (QStringList{"c.jpg", "h1.jpg", "h2.jpg", "h3.jpg"}));
    EXPECT_EQ(program.prompts.warnings.size(), warningsBefore + 1) << program.prompts.warnings.join('\n').toStdString();
    // Idle, choosing the older search opens it as before.
    controller.openSearch(old);
    EXPECT_EQ(history.currentSearchNode(), old);
    EXPECT_EQ(controller.openSearchView().path(), history.storePathOf(old));
    EXPECT_EQ(shownNames(pages), (QStringList{"a.jpg", "b.png"}));
}

// A store that cannot be read is told, and the running search is shown on.
// Also: the new search's first picture reaches the list when the search
// opened before held as many pictures (the list counted that search's).
TEST(Browsing, aSearchThatCannotBeReadLeavesTheRunShown)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/old.html", "<html><head><title>Old</title></head><body><img src=\"a.jpg\"></body></html>");
    site.jpeg("/a.jpg");
    site.page("/live.html",
              "<html><head><title>Live</title></head><body><img src=\"c.jpg\"><img src=\"h.jpg\"></body></html>");
    site.jpeg("/c.jpg");
    site.jpeg("/h.jpg", 50, 50);
    site.hold("/h");
    site.start();
    const auto openAtEnd = qScopeGuard([&] { site.release("/h"); });
    TestProgram program(sandbox);
    Controller &controller = program.controller;
    const PicturePageModel &pages = controller.picturePages();
    const SearchHistory &history = controller.searchHistory();

    program.start(&Controller::getAnyPictures, site.url("/old.html"));
    ASSERT_TRUE(program.waitIdle());
    SearchHistoryNode *old = history.searchAt(0);
    program.start(&Controller::getAnyPictures, site.url("/live.html"));
    ASSERT_TRUE(waitFor([&] { return site.held("/h") == 1 && pages.rowCount() == 1; }, 15000));
    EXPECT_EQ(shownNames(pages), QStringList{"c.jpg"});

    QFile damaged(history.storePathOf(old));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a store");
    damaged.close();
    const qsizetype warningsBefore = program.prompts.warnings.size();
    controller.openSearch(old);
    ASSERT_EQ(program.prompts.warnings.size(), warningsBefore + 1);
    EXPECT_TRUE(program.prompts.warnings.last().contains(QStringLiteral("Old.dat")));
    EXPECT_FALSE(pages.showsOtherSearch());
    EXPECT_EQ(shownNames(pages), QStringList{"c.jpg"});
    site.release("/h");
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(shownNames(pages), (QStringList{"c.jpg", "h.jpg"}));
    EXPECT_EQ(history.currentSearchNode(), history.searchAt(1));
}
