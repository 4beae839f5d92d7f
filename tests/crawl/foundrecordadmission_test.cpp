/*
 * Checks how FoundRecordAdmission sorts one found record into a queued page, a queued picture or a
 * drop, and how it updates the waiting counters as it does. Each check builds a fresh Search.
 * Search is a store prepared with saved, fetched, waiting and busy addresses, so one check's
 * queued record cannot turn another's into a duplicate. admitFoundRecord takes the record text and
 * the level of the page it was found on. The test then compares its outcome, the counter changes
 * and the store's waiting tables against a table of expected results. A second test checks that a
 * queued record keeps its text unchanged and sits one level below the page it came from.
 */
#include "search/steps/foundrecordadmission.h"

#include "search/steps/crawlcounters.h"
#include "store/parameterrecord.h"
#include "store/searchstore.h"
#include "settings/settingsrecords.h"
#include "support/sandbox.h"
#include "support/waitingtaking.h"

#include <gtest/gtest.h>

namespace {
using Outcome = FoundRecordAdmission::Outcome;

// Builds a found-record text: the address, the kind number, then fixed fields that end in the
// address of the page it came from. The tables below use kind 0 for jpg, 1 for gif, 2 for a page,
// 3 for an mpg that is fetched as a page, 4 for png, 5 for webp and 6 for avif.
QByteArray rec(const QByteArray &address, int kind)
{
    return address + '|' + QByteArray::number(kind) + "|0|0|0|*#http://h/p.html|";
}

// A search in progress: one saved picture, one fetched page, a page and a
// picture waiting, and a page and a picture being fetched.
struct Search
{
    // The sandbox is declared first so its folder exists before the store creates its file inside
    // it.
    Sandbox sandbox;
    SearchStore store;
    CrawlCounters counters;
    SearchParameters parameters;
    SearchExtras extras;
    // Members are built in the order they are declared, so admission comes last and its references
    // point at a store, counters, parameters and extras that are already built.
    FoundRecordAdmission admission{store, counters, parameters, extras};

    Search()
    {
        store.createSearchStore(sandbox.path() + QStringLiteral("/s.dat"));
        PictureRecord saved;
        saved.webDirectory = "http://h/a/";
        saved.originalName = "x.jpg";
        store.appendPicture(saved, "pair");
        // The directory changes but the name stays, so the store holds x.jpg under two directories
        // and the cases can tell a match on the name from a match on the whole address.
        saved.webDirectory = "http://h/c/"; // the same name saved a second time
        store.appendPicture(saved, "pair");
        store.appendFetchedPage("http://h/done.html");
        store.appendWaitingPage("http://h/w.html", rec("http://h/w.html", 2), 2);
        store.appendWaitingPicture("http://h/w.jpg", rec("http://h/w.jpg", 0));
        // gif and webp are switched off, so records of those kinds are dropped for their type
        // while jpg, png and avif are queued.
        parameters.jpg = true;
        parameters.gif = false;
        parameters.webp = false;
        parameters.avif = true;
        parameters.allSites = true;
        // The start site root is what the "Within The Web" cases measure an address against.
        admission.setStartSiteRoot("http://h/");
        // Addresses this predicate accepts count as being fetched, so admitting them again is a
        // duplicate even though no table holds them.
        admission.setBeingFetched(
            [](const QByteArray &a) { return a == "http://h/busy.html" || a == "http://h/busy.jpg"; });
    }
};
} // namespace

TEST(FoundRecordAdmission, queuesCountsOrDropsEachRecordByTheRules)
{
    struct Case
    {
        QByteArray address;
        int kind;
        Outcome outcome;
        int pages; // change of pagesWaiting
        int pictures; // change of picturesWaiting
        bool withinTheWeb = false;
        QString urlInclude = {};
    };
    const QByteArray x191(191, 'x');
    const Case cases[] = {
        {"http://h/new.jpg", 0, Outcome::QueuedPicture, 0, 1},
        {"http://h/new.png", 4, Outcome::QueuedPicture, 0, 1},
        {"http://h/new.gif", 1, Outcome::DroppedForType, 0, 0},
        {"http://h/new.webp", 5, Outcome::DroppedForType, 0, 0},
        {"http://h/new.avif", 6, Outcome::QueuedPicture, 0, 1},
        // Commas and apostrophes are ordinary characters of an address.
        {"http://h/a,b.jpg", 0, Outcome::QueuedPicture, 0, 1},
        {"http://h/it's'.html", 2, Outcome::QueuedPage, 1, 0},
        // Duplicates of every kind.
        {"http://h/a/x.jpg", 0, Outcome::Dropped, 0, 0},
        {"http://h/b/x.jpg", 0, Outcome::QueuedPicture, 0, 1}, // same name, other directory
        {"http://h/c/x.jpg", 0, Outcome::Dropped, 0, 0}, // saved, though not the first of its name
        // Another spelling of a saved, waiting or fetched address.
        {"HTTP://H:80/a/x.jpg", 0, Outcome::Dropped, 0, 0},
        {"http://h/w.jpg#top", 0, Outcome::Dropped, 0, 0},
        {"http://H/done.html", 2, Outcome::Dropped, 0, 0},
        {"http://h/busy.jpg", 0, Outcome::Dropped, 0, 0},
        {"http://h/w.jpg", 0, Outcome::Dropped, 0, 0},
        {"http://h/w.html", 0, Outcome::Dropped, 0, 0}, // waits as a page
        {"http://h/done.html", 2, Outcome::Dropped, 0, 0},
        {"http://h/busy.html", 2, Outcome::Dropped, 0, 0},
        {"http://h/w.html", 2, Outcome::Dropped, 0, 0},
        {"http://h/w.jpg", 2, Outcome::Dropped, 0, 0},
        // Long addresses are fetched up to 8,000 characters.
        {"http://h/" + x191, 2, Outcome::QueuedPage, 1, 0},
        {"http://h/" + x191.chopped(4) + ".jpg", 0, Outcome::QueuedPicture, 0, 1},
        {"http://h/" + QByteArray(7991, 'x'), 2, Outcome::QueuedPage, 1, 0},
        {"http://h/" + QByteArray(7992, 'x'), 2, Outcome::Dropped, 0, 0},
        {"http://h/v.mpg", 3, Outcome::QueuedPage, 1, 0},
        // "Within The Web": the start site only, with or without substrings.
        {"http://other/p.html", 2, Outcome::Dropped, 0, 0, true},
        {"http://h/q.html", 2, Outcome::QueuedPage, 1, 0, true},
        {"http://other/p.jpg", 0, Outcome::QueuedPicture, 0, 1, true},
        // The URL include text binds pictures only; a "+" in it binds nothing.
        {"http://h/big/1.jpg", 0, Outcome::QueuedPicture, 0, 1, false, QStringLiteral("/big/")},
        {"http://h/small/1.jpg", 0, Outcome::Dropped, 0, 0, false, QStringLiteral("/big/")},
        {"http://h/BIG/1.jpg", 0, Outcome::Dropped, 0, 0, false, QStringLiteral("/big/")},
        {"http://h/small/1.jpg", 0, Outcome::QueuedPicture, 0, 1, false, QStringLiteral("big+small")},
        {"http://h/small.html", 2, Outcome::QueuedPage, 1, 0, false, QStringLiteral("/big/")},
    };
    for (const Case &c : cases) {
        Search search;
        // Cases without withinTheWeb keep the fixture's all-sites search, so only the three
        // "Within The Web" cases test the start-site rule.
        search.parameters.allSites = !c.withinTheWeb;
        search.extras.urlIncludeText = c.urlInclude;
        const qint64 pagesBefore = search.store.waitingPageCount();
        const qint64 picturesBefore = search.store.waitingPictureCount();
        const QByteArray text = rec(c.address, c.kind);
        // The name is cut to 40 characters so a failing case with an 8,000-character address still
        // gives a readable message.
        const std::string name = c.address.left(40).toStdString();

        // Level 3 is an arbitrary depth here; only the outcome and its side effects are compared.
        EXPECT_EQ(search.admission.admitFoundRecord(text, 3), c.outcome) << name;
        EXPECT_EQ(search.counters.values().pagesWaiting, c.pages) << name;
        EXPECT_EQ(search.counters.values().picturesWaiting, c.pictures) << name;
        const bool queuedPage = c.outcome == Outcome::QueuedPage;
        const bool queuedPicture = c.outcome == Outcome::QueuedPicture;
        // A bool adds as 0 or 1, so a waiting table grows by one exactly when the outcome queued
        // that kind of record.
        EXPECT_EQ(search.store.waitingPageCount(), pagesBefore + queuedPage) << name;
        EXPECT_EQ(search.store.waitingPictureCount(), picturesBefore + queuedPicture) << name;
        if (queuedPage || queuedPicture) {
            // A queued address must be findable at once, so a second record for it in the same
            // found list is seen as a duplicate.
            EXPECT_TRUE(search.store.isWaitingOrListed(c.address)) << name;
        }
    }
}

TEST(FoundRecordAdmission, queuedRecordsKeepTheirTextAndGoOneLevelDeeper)
{
    Search search;
    const QByteArray page = "http://h/next.html|2|0|0|0|*#http://h/p.html|";
    const QByteArray thumb = "http://h/t/7.jpg|0|80|0|0|**view.html?id=7|2|0|0|0|*#http://h/d/p.html|";
    EXPECT_EQ(search.admission.admitFoundRecord(page, 4), Outcome::QueuedPage);
    EXPECT_EQ(search.admission.admitFoundRecord(thumb, 4), Outcome::QueuedPicture);
    // The same address again in the same found list is a duplicate.
    EXPECT_EQ(search.admission.admitFoundRecord(page, 4), Outcome::Dropped);
    // Admitting the thumb again at another level is still dropped: the duplicate test looks at the
    // address, not the level.
    EXPECT_EQ(search.admission.admitFoundRecord(thumb, 1), Outcome::Dropped);

    // Emptying the waiting pages removes next.html, so admitting it again is no longer a
    // duplicate.
    search.store.emptyTable(StoreTable::WaitingPages);
    // Taking this entry again right away leaves next.html as the first waiting page, so
    // firstWaitingPage below returns the record just queued.
    search.store.appendWaitingPage("http://h/", "", 1); // sorts before next.html
    takeFirstWaitingPage(search.store);
    EXPECT_EQ(search.admission.admitFoundRecord(page, 4), Outcome::QueuedPage);
    const auto queued = search.store.firstWaitingPage();
    EXPECT_EQ(queued->linkRecord, page);
    // Found on a level-4 page, the record is queued at level 5.
    EXPECT_EQ(queued->level, 5);
    EXPECT_EQ(search.store.firstWaitingPicture()->linkRecord, thumb); // "t/7.jpg" sorts before "w.jpg"
}
