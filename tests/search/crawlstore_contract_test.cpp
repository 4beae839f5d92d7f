// The fake store stands in for the real one in the step tests only as long
// as both keep the same contract; each case here runs against both.

#include "store/searchstore.h"
#include "store/sqliteerror.h"
#include "support/fakecrawlstore.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace {

// Gives each typed case a fresh sandbox folder and a default-constructed store of the type under
// test, so no case sees another's records.
template <typename Store>
class CrawlStoreContract : public ::testing::Test
{
protected:
    // Joins the sandbox folder and a file name with a slash, so "s.dat" becomes "<sandbox>/s.dat".
    // It does not check whether the file exists.
    QString storePath(const char *name) const { return sandbox.path() + QLatin1Char('/') + QLatin1String(name); }

    Sandbox sandbox;
    // Declared after the sandbox, the store is built after it and destroyed before it, so it goes
    // away while its folder still exists.
    Store store;
};

using Stores = ::testing::Types<SearchStore, FakeCrawlStore>;
// Every TYPED_TEST below runs once for SearchStore and once for FakeCrawlStore.
TYPED_TEST_SUITE(CrawlStoreContract, Stores);

} // namespace

TYPED_TEST(CrawlStoreContract, WaitingTablesAreTakenFromTheSmallestAddress)
{
    // Each case works through a CrawlStore reference, so it can use only the interface both types
    // share.
    CrawlStore &store = this->store;
    store.createSearchStore(this->storePath("s.dat"));
    // Bytewise: "B" before "a"; equal addresses in order of arrival.
    store.appendWaitingPage("http://h/b.html", "b", 1);
    store.appendWaitingPage("http://h/a.html", "a first", 2);
    store.appendWaitingPage("http://h/B.html", "B", 3);
    store.appendWaitingPage("http://h/a.html", "a second", 4);
    store.appendWaitingPicture("http://h/z.jpg", "z");
    store.appendWaitingPicture("http://h/y.png", "y");
    // Pictures are counted apart, so the four pages alone make the count.
    EXPECT_EQ(store.waitingPageCount(), 4);
    EXPECT_TRUE(store.isWaitingOrListed("http://h/y.png"));

    QList<QByteArray> pages;
    // Each pass takes the smallest record and deletes it, so the next call yields the one after.
    // The loop ends when the empty optional comes back.
    while (const std::optional<WaitingPage> page = store.firstWaitingPage()) {
        pages.append(page->linkRecord + ' ' + QByteArray::number(page->level));
        store.deleteWaitingPage(page->id);
    }
    // 'B' (0x42) sorts before 'a' (0x61) and 'b', so B.html comes first. The two a.html records
    // keep the order they were appended in.
    EXPECT_EQ(pages, (QList<QByteArray>{"B 3", "a first 2", "a second 4", "b 1"}));
    // The smallest picture address is y.png, since 'y' sorts before 'z'.
    const std::optional<WaitingPicture> picture = store.firstWaitingPicture();
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->url, "http://h/y.png");
    store.deleteWaitingPicture(picture->id);
    // After its waiting record is deleted, the address counts neither as waiting nor as listed.
    EXPECT_FALSE(store.isWaitingOrListed("http://h/y.png"));
    EXPECT_EQ(store.waitingPictureCount(), 1);
    EXPECT_EQ(store.waitingPageCount(), 0);
}

TYPED_TEST(CrawlStoreContract, TheFirstWaitingRecordFromAPointKeepsTheOrderOfTriesThenAddress)
{
    CrawlStore &store = this->store;
    store.createSearchStore(this->storePath("s.dat"));
    store.appendWaitingPage("http://a/2", "a2", 1);
    store.appendWaitingPage("http://a/1", "a1", 1);
    // The id that appendWaitingPage returns is used at once to mark b/0 taken; further down, a/0
    // has its tries raised to one.
    store.takeWaitingPage(store.appendWaitingPage("http://b/0", "b0 taken", 1));
    store.appendWaitingPage("http://b/1", "b1", 1);
    store.retryWaitingPage(store.appendWaitingPage("http://a/0", "a0 tried", 1));
    store.appendWaitingPicture("http://a/x.jpg", "x");
    store.appendWaitingPicture("http://b/y.jpg", "y");

    // An empty result becomes "none", so every expectation compares bytes.
    const auto pageFrom = [&](int tries, const QByteArray &url) {
        const std::optional<WaitingPage> page = store.firstWaitingPageFrom(tries, url);
        return page ? page->linkRecord : QByteArray("none");
    };
    EXPECT_EQ(pageFrom(0, "http://a/2"), "a2"); // at the point itself
    EXPECT_EQ(pageFrom(0, "http://a0"), "b1"); // past every address of host a; a taken one is skipped
    EXPECT_EQ(pageFrom(0, "http://b0"), "a0 tried"); // then the records tried once, from the first address
    EXPECT_EQ(pageFrom(1, "http://a0"), "none");
    const std::optional<WaitingPicture> picture = store.firstWaitingPictureFrom(0, "http://a0");
    ASSERT_TRUE(picture.has_value());
    // x.jpg sits under host a, below the start point, so y is the first picture found.
    EXPECT_EQ(picture->linkRecord, "y");
}

TYPED_TEST(CrawlStoreContract, PicturesKeepTheirPairsAndTheLookupsFollowTheTables)
{
    CrawlStore &store = this->store;
    store.createSearchStore(this->storePath("s.dat"));
    PictureRecord picture;
    picture.originalName = "a.jpg";
    picture.webDirectory = "http://h/x/";
    picture.pictureName = QStringLiteral("a.jpg");
    const qint64 first = store.appendPicture(picture, "pair one");
    picture.webDirectory = "http://h/y/";
    picture.ticked = 1;
    const qint64 second = store.appendPicture(picture, "pair two");
    // The same file name in a second directory is a new record with its own id.
    EXPECT_NE(first, second);

    const QList<PictureWithPair> all = store.picturesWithPairs();
    ASSERT_EQ(all.size(), 2);
    // Pictures come back in the order they were appended, each with its own pair row.
    EXPECT_EQ(all[0].picture.id, first);
    EXPECT_EQ(all[0].pairRow, "pair one");
    EXPECT_EQ(all[1].pairRow, "pair two");
    // This is true because the second picture has ticked set to 1.
    EXPECT_TRUE(store.hasCheckedPicture());
    // Saved means: some picture came from exactly this address.
    EXPECT_TRUE(store.pictureSaved("http://h/x/a.jpg"));
    EXPECT_TRUE(store.pictureSaved("http://h/y/a.jpg"));
    EXPECT_FALSE(store.pictureSaved("http://h/z/a.jpg"));
    store.appendFetchedPage("http://h/p.html");
    EXPECT_TRUE(store.pageFetched("http://h/p.html"));
    EXPECT_FALSE(store.pageFetched("http://h/q.html"));

    store.emptyTable(StoreTable::PicturePairs); // either table takes the other with it
    // Emptying the pair table also empties the picture table.
    EXPECT_EQ(store.pictureCount(), 0);
    EXPECT_TRUE(store.picturesWithPairs().isEmpty());
    EXPECT_FALSE(store.hasCheckedPicture());

    // A fresh store has no parameter record. Each save replaces the previous one, so only one row
    // ever exists.
    EXPECT_FALSE(store.loadParameterRecord().has_value());
    store.saveParameterRecord("old");
    store.saveParameterRecord("new");
    EXPECT_EQ(store.loadParameterRecord().value_or(""), "new");
    EXPECT_EQ(store.recordCount(StoreTable::ParameterRecord), 1);
}

TYPED_TEST(CrawlStoreContract, WithoutAnOpenStoreCountsAreZeroLookupsFalseAndTheRestThrows)
{
    CrawlStore &store = this->store;
    const QString path = this->storePath("s.dat");
    store.createSearchStore(path);
    store.appendWaitingPicture("http://h/a.jpg", "a");
    // Closing keeps the file on disk, which the reopen below relies on.
    store.closeSearchStore();

    EXPECT_FALSE(store.isOpen());
    // When no store is open, counts and lookups return zero or false; every other call throws
    // SqliteError.
    EXPECT_EQ(store.waitingPictureCount(), 0);
    EXPECT_FALSE(store.isWaitingOrListed("http://h/a.jpg"));
    EXPECT_FALSE(store.pageFetched("http://h/a.jpg"));
    EXPECT_FALSE(store.pictureSaved("http://h/a.jpg"));
    EXPECT_THROW(store.firstWaitingPicture(), SqliteError);
    EXPECT_THROW(store.appendWaitingPage("http://h/p.html", "p", 2), SqliteError);
    EXPECT_THROW(store.saveParameterRecord("r"), SqliteError);
    EXPECT_THROW(store.hasCheckedPicture(), SqliteError);
    // Opening a path that does not exist throws instead of creating the file.
    EXPECT_THROW(store.openSearchStore(this->storePath("missing.dat")), SqliteError);

    // Opening keeps what the file holds; creating starts it afresh.
    store.openSearchStore(path);
    EXPECT_EQ(store.path(), path);
    EXPECT_EQ(store.waitingPictureCount(), 1);
    store.createSearchStore(path);
    EXPECT_EQ(store.waitingPictureCount(), 0);
}

TYPED_TEST(CrawlStoreContract, PicturesAreFoundByTheirBytesAndDuplicatesCountAsSaved)
{
    CrawlStore &store = this->store;
    store.createSearchStore(this->storePath("s.dat"));
    PictureRecord picture;
    picture.originalName = "a.jpg";
    picture.webDirectory = "http://h/";
    picture.pictureName = QStringLiteral("a.jpg");
    // A lookup by bytes must match both size and digest.
    picture.size = 500;
    picture.digest = "d1";
    const qint64 first = store.appendPicture(picture, "pair a");
    picture.originalName = "b.jpg";
    picture.pictureName = QStringLiteral("b.jpg");
    // Both records share the digest "d1" and size 500; the lookup returns the earlier one.
    store.appendPicture(picture, "pair b"); // the same bytes saved while skipping was off
    picture.digest.clear();
    picture.originalName = "c.jpg";
    store.appendPicture(picture, "pair c"); // no digest: never found by its bytes

    const std::optional<PictureRecord> found = store.pictureWithBytes("d1", 500);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, first); // the first one saved
    EXPECT_EQ(found->pictureName, QStringLiteral("a.jpg"));
    EXPECT_FALSE(store.pictureWithBytes("d1", 501).has_value()); // sizes differ: other bytes
    EXPECT_FALSE(store.pictureWithBytes("d2", 500).has_value());
    // An empty digest finds nothing, even though c.jpg was stored with an empty digest and size
    // 500.
    EXPECT_FALSE(store.pictureWithBytes("", 500).has_value());

    store.appendWaitingPicture("http://h/copy.jpg", "copy");
    const qint64 waiting = store.firstWaitingPicture()->id;
    // The duplicate is recorded against the found picture, and waiting record `waiting` is
    // removed.
    store.appendDuplicate("http://h/copy.jpg", *found, "pair copy", waiting);
    EXPECT_EQ(store.waitingPictureCount(), 0); // gone in the same step
    EXPECT_TRUE(store.pictureSaved("http://h/copy.jpg"));
    EXPECT_EQ(store.duplicateCount(), 1);
    EXPECT_EQ(store.duplicatePairsOf(first), QList<QByteArray>{"pair copy"});
    // A duplicate does not add to the picture count, which stays at the three appended pictures.
    EXPECT_EQ(store.pictureCount(), 3);

    store.emptyTable(StoreTable::Pictures); // the duplicates go with their pictures
    EXPECT_EQ(store.duplicateCount(), 0);
    EXPECT_FALSE(store.pictureSaved("http://h/copy.jpg"));
    EXPECT_FALSE(store.pictureWithBytes("d1", 500).has_value());
}
