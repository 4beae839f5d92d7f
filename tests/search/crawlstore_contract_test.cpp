// The fake store stands in for the real one in the step tests only as long
// as both keep the same contract; each case here runs against both.

#include "store/searchstore.h"
#include "store/sqliteerror.h"
#include "support/fakecrawlstore.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace {

template <typename Store>
class CrawlStoreContract : public ::testing::Test
{
protected:
    QString storePath(const char *name) const { return sandbox.path() + QLatin1Char('/') + QLatin1String(name); }

    Sandbox sandbox;
    Store store;
};

using Stores = ::testing::Types<SearchStore, FakeCrawlStore>;
TYPED_TEST_SUITE(CrawlStoreContract, Stores);

} // namespace

TYPED_TEST(CrawlStoreContract, WaitingTablesAreTakenFromTheSmallestAddress)
{
    CrawlStore &store = this->store;
    store.CreateSearchStore(this->storePath("s.dat"));
    // Bytewise: "B" before "a"; equal addresses in order of arrival.
    store.AppendWaitingPage("http://h/b.html", "b", 1);
    store.AppendWaitingPage("http://h/a.html", "a first", 2);
    store.AppendWaitingPage("http://h/B.html", "B", 3);
    store.AppendWaitingPage("http://h/a.html", "a second", 4);
    store.AppendWaitingPicture("http://h/z.jpg", "z");
    store.AppendWaitingPicture("http://h/y.png", "y");
    EXPECT_EQ(store.WaitingPageCount(), 4);
    EXPECT_TRUE(store.IsWaitingOrListed("http://h/y.png"));

    QList<QByteArray> pages;
    while (const std::optional<WaitingPage> page = store.FirstWaitingPage()) {
        pages.append(page->Str + ' ' + QByteArray::number(page->Level));
        store.DeleteWaitingPage(page->id);
    }
    EXPECT_EQ(pages, (QList<QByteArray>{"B 3", "a first 2", "a second 4", "b 1"}));
    const std::optional<WaitingPicture> picture = store.FirstWaitingPicture();
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->Url, "http://h/y.png");
    store.DeleteWaitingPicture(picture->id);
    EXPECT_FALSE(store.IsWaitingOrListed("http://h/y.png"));
    EXPECT_EQ(store.WaitingPictureCount(), 1);
    EXPECT_EQ(store.WaitingPageCount(), 0);
}

TYPED_TEST(CrawlStoreContract, TheFirstWaitingRecordFromAPointKeepsTheOrderOfTriesThenAddress)
{
    CrawlStore &store = this->store;
    store.CreateSearchStore(this->storePath("s.dat"));
    store.AppendWaitingPage("http://a/2", "a2", 1);
    store.AppendWaitingPage("http://a/1", "a1", 1);
    store.TakeWaitingPage(store.AppendWaitingPage("http://b/0", "b0 taken", 1));
    store.AppendWaitingPage("http://b/1", "b1", 1);
    store.RetryWaitingPage(store.AppendWaitingPage("http://a/0", "a0 tried", 1));
    store.AppendWaitingPicture("http://a/x.jpg", "x");
    store.AppendWaitingPicture("http://b/y.jpg", "y");

    const auto pageFrom = [&](int tries, const QByteArray &url) {
        const std::optional<WaitingPage> page = store.FirstWaitingPageFrom(tries, url);
        return page ? page->Str : QByteArray("none");
    };
    EXPECT_EQ(pageFrom(0, "http://a/2"), "a2");  // at the point itself
    EXPECT_EQ(pageFrom(0, "http://a0"), "b1");   // past every address of host a; a taken one is skipped
    EXPECT_EQ(pageFrom(0, "http://b0"), "a0 tried"); // then the records tried once, from the first address
    EXPECT_EQ(pageFrom(1, "http://a0"), "none");
    const std::optional<WaitingPicture> picture = store.FirstWaitingPictureFrom(0, "http://a0");
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->Str, "y");
}

TYPED_TEST(CrawlStoreContract, PicturesKeepTheirPairsAndTheLookupsFollowTheTables)
{
    CrawlStore &store = this->store;
    store.CreateSearchStore(this->storePath("s.dat"));
    PictureRecord picture;
    picture.OriginalName = "a.jpg";
    picture.WebDirectory = "http://h/x/";
    picture.PictureName = QStringLiteral("a.jpg");
    const qint64 first = store.AppendPicture(picture, "pair one");
    picture.WebDirectory = "http://h/y/";
    picture.Checked = 1;
    const qint64 second = store.AppendPicture(picture, "pair two");
    EXPECT_NE(first, second);

    const QList<PictureWithPair> all = store.PicturesWithPairs();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].picture.id, first);
    EXPECT_EQ(all[0].UrlRef, "pair one");
    EXPECT_EQ(all[1].UrlRef, "pair two");
    EXPECT_TRUE(store.HasCheckedPicture());
    // Saved means: some picture came from exactly this address.
    EXPECT_TRUE(store.PictureSaved("http://h/x/a.jpg"));
    EXPECT_TRUE(store.PictureSaved("http://h/y/a.jpg"));
    EXPECT_FALSE(store.PictureSaved("http://h/z/a.jpg"));
    store.AppendFetchedPage("http://h/p.html");
    EXPECT_TRUE(store.PageFetched("http://h/p.html"));
    EXPECT_FALSE(store.PageFetched("http://h/q.html"));

    store.EmptyTable(StoreTable::T_Listbox2); // either table takes the other with it
    EXPECT_EQ(store.PictureCount(), 0);
    EXPECT_TRUE(store.PicturesWithPairs().isEmpty());
    EXPECT_FALSE(store.HasCheckedPicture());

    EXPECT_FALSE(store.LoadParameterRecord().has_value());
    store.SaveParameterRecord("old");
    store.SaveParameterRecord("new");
    EXPECT_EQ(store.LoadParameterRecord().value_or(""), "new");
    EXPECT_EQ(store.RecordCount(StoreTable::T_Listboxs), 1);
}

TYPED_TEST(CrawlStoreContract, WithoutAnOpenStoreCountsAreZeroLookupsFalseAndTheRestThrows)
{
    CrawlStore &store = this->store;
    const QString path = this->storePath("s.dat");
    store.CreateSearchStore(path);
    store.AppendWaitingPicture("http://h/a.jpg", "a");
    store.CloseSearchStore();

    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.WaitingPictureCount(), 0);
    EXPECT_FALSE(store.IsWaitingOrListed("http://h/a.jpg"));
    EXPECT_FALSE(store.PageFetched("http://h/a.jpg"));
    EXPECT_FALSE(store.PictureSaved("http://h/a.jpg"));
    EXPECT_THROW(store.FirstWaitingPicture(), SqliteError);
    EXPECT_THROW(store.AppendWaitingPage("http://h/p.html", "p", 2), SqliteError);
    EXPECT_THROW(store.SaveParameterRecord("r"), SqliteError);
    EXPECT_THROW(store.HasCheckedPicture(), SqliteError);
    EXPECT_THROW(store.OpenSearchStore(this->storePath("missing.dat")), SqliteError);

    // Opening keeps what the file holds; creating starts it afresh.
    store.OpenSearchStore(path);
    EXPECT_EQ(store.path(), path);
    EXPECT_EQ(store.WaitingPictureCount(), 1);
    store.CreateSearchStore(path);
    EXPECT_EQ(store.WaitingPictureCount(), 0);
}

TYPED_TEST(CrawlStoreContract, PicturesAreFoundByTheirBytesAndDuplicatesCountAsSaved)
{
    CrawlStore &store = this->store;
    store.CreateSearchStore(this->storePath("s.dat"));
    PictureRecord picture;
    picture.OriginalName = "a.jpg";
    picture.WebDirectory = "http://h/";
    picture.PictureName = QStringLiteral("a.jpg");
    picture.Size = 500;
    picture.Digest = "d1";
    const qint64 first = store.AppendPicture(picture, "pair a");
    picture.OriginalName = "b.jpg";
    picture.PictureName = QStringLiteral("b.jpg");
    store.AppendPicture(picture, "pair b"); // the same bytes saved while skipping was off
    picture.Digest.clear();
    picture.OriginalName = "c.jpg";
    store.AppendPicture(picture, "pair c"); // no digest: never found by its bytes

    const std::optional<PictureRecord> found = store.PictureWithBytes("d1", 500);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, first); // the first one saved
    EXPECT_EQ(found->PictureName, QStringLiteral("a.jpg"));
    EXPECT_FALSE(store.PictureWithBytes("d1", 501).has_value()); // sizes differ: other bytes
    EXPECT_FALSE(store.PictureWithBytes("d2", 500).has_value());
    EXPECT_FALSE(store.PictureWithBytes("", 500).has_value());

    store.AppendWaitingPicture("http://h/copy.jpg", "copy");
    const qint64 waiting = store.FirstWaitingPicture()->id;
    store.AppendDuplicate("http://h/copy.jpg", *found, "pair copy", waiting);
    EXPECT_EQ(store.WaitingPictureCount(), 0); // gone in the same step
    EXPECT_TRUE(store.PictureSaved("http://h/copy.jpg"));
    EXPECT_EQ(store.DuplicateCount(), 1);
    EXPECT_EQ(store.DuplicatePairsOf(first), QList<QByteArray>{"pair copy"});
    EXPECT_EQ(store.PictureCount(), 3);

    store.EmptyTable(StoreTable::T_Listview1); // the duplicates go with their pictures
    EXPECT_EQ(store.DuplicateCount(), 0);
    EXPECT_FALSE(store.PictureSaved("http://h/copy.jpg"));
    EXPECT_FALSE(store.PictureWithBytes("d1", 500).has_value());
}
