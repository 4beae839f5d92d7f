/*
 * Exercises SearchStore, the SQLite file in which a crawl keeps its waiting queues, visited
 * addresses, saved pictures with their pair rows, failures and tallies. SetUp gives each test a
 * new store in a sandbox directory, and most tests close and reopen it, so what they check is what
 * reached the file and not only what sits in memory. Several tests hold writes back with a long
 * group-commit delay to check that lookups, digests and announcements already see queued work.
 * Others rewrite the file through a raw SqliteConnection into a lower user_version layout and
 * check the upgrade done on the next open.
 */
#include "store/searchstore.h"
#include "store/sqliteerror.h"
#include "support/sandbox.h"
#include "support/waitingtaking.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// Builds a picture record for the tests. The picture name defaults to the original name decoded as
// UTF-8 and the disk directory and type are fixed, so only the web directory, name and size tell
// records apart in the ordering and lookup tests.
PictureRecord picture(const QByteArray &directory, const QByteArray &name, qint64 size = 1000,
                      const QString &pictureName = {})
{
    PictureRecord r;
    r.originalName = name;
    r.webDirectory = directory;
    r.pictureName = pictureName.isEmpty() ? QString::fromUtf8(name) : pictureName;
    r.diskDirectory = QStringLiteral("/pics/mypic/");
    r.size = size;
    r.type = UrlJpeg;
    return r;
}

class SearchStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // storePath joins the sandbox directory and the given name. The crash-log test relies on
        // the result being None.dat in the sandbox. createSearchStore leaves that new file open
        // for the test.
        path = SearchStore::storePath(sandbox.path() + QStringLiteral("/"), QStringLiteral("None"));
        store.createSearchStore(path);
    }

    // Opening the same path again makes later checks answer from what the file holds. Tests call
    // it after writes to prove those writes were stored.
    void reopen() { store.openSearchStore(path); }

    // Takes and removes waiting pages one at a time until none is left, so the list comes back in
    // the store's taking order.
    QList<QByteArray> takeAllPages()
    {
        QList<QByteArray> urls;
        while (auto page = takeFirstWaitingPage(store))
            urls.append(page->url);
        return urls;
    }

    // Members are destroyed in reverse order, so the store goes before the sandbox that holds its
    // file.
    Sandbox sandbox;
    QString path;
    SearchStore store;
};
} // namespace

TEST_F(SearchStoreTest, waitingTablesAreTakenInAddressOrderNotArrivalOrder)
{
    store.appendWaitingPage("http://b/", "b-rec", 1);
    store.appendWaitingPage("http://a/2", "a2-rec", 2);
    store.appendWaitingPage("http://a/1", "a1-rec", 3);
    EXPECT_EQ(store.waitingPageCount(), 3);

    // The smallest address is taken first, so a/1, appended last, comes out ahead of a/2 and b.
    // Its link record and level come back with it.
    const auto first = store.firstWaitingPage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->url, "http://a/1");
    EXPECT_EQ(first->linkRecord, "a1-rec");
    EXPECT_EQ(first->level, 3);
    // Reading does not remove; deleting the record just read does.
    EXPECT_EQ(store.waitingPageCount(), 3);
    store.deleteWaitingPage(first->id);

    // A request put back is just appended and takes its place by address.
    store.appendWaitingPage("http://a/0", "back", 1);
    // After the reopen, the put-back a/0 sorts first, a/1 is gone, and b stays last although it
    // arrived first.
    reopen();
    EXPECT_EQ(takeAllPages(), (QList<QByteArray>{"http://a/0", "http://a/2", "http://b/"}));
    EXPECT_FALSE(store.firstWaitingPage());

    // Uppercase sorts before lowercase: the order is bytewise.
    store.appendWaitingPicture("http://h/b.jpg", "1");
    store.appendWaitingPicture("http://h/B.jpg", "2");
    // The same address can wait twice. The tie keeps arrival order, so record 1 precedes 3, and
    // 'B' (0x42) sorts before 'b' (0x62).
    store.appendWaitingPicture("http://h/b.jpg", "3");
    QList<QByteArray> order;
    while (auto p = takeFirstWaitingPicture(store))
        order.append(p->linkRecord);
    EXPECT_EQ(order, (QList<QByteArray>{"2", "1", "3"}));
}

TEST_F(SearchStoreTest, duplicateLookupsCompareWholeAddressesExactly)
{
    store.appendWaitingPicture("http://h/a.jpg", "rec");
    store.appendFetchedPage("http://h/p.html");

    EXPECT_TRUE(store.isWaitingOrListed("http://h/a.jpg")); // pages-waiting table empty
    // Case differs, and the next line is a mere prefix. Neither is found, because lookups compare
    // the whole address bytewise.
    EXPECT_FALSE(store.isWaitingOrListed("http://h/A.jpg"));
    EXPECT_FALSE(store.isWaitingOrListed("http://h/a.jp"));
    // Waiting-or-listed covers the page queue as well as the picture queue.
    store.appendWaitingPage("http://h/q.html", "rec", 2);
    EXPECT_TRUE(store.isWaitingOrListed("http://h/q.html"));

    EXPECT_TRUE(store.pageFetched("http://h/p.html"));
    EXPECT_FALSE(store.pageFetched("http://h/p.html/"));
    // A page that only waits has not been fetched; pageFetched answers from fetched pages alone.
    EXPECT_FALSE(store.pageFetched("http://h/q.html"));

    // Once the store is closed, lookups answer false and counts answer zero instead of failing,
    // but a write throws SqliteError.
    store.closeSearchStore();
    EXPECT_FALSE(store.isWaitingOrListed("http://h/a.jpg"));
    EXPECT_FALSE(store.pageFetched("http://h/p.html"));
    EXPECT_FALSE(store.pictureSaved("http://h/a.jpg"));
    EXPECT_EQ(store.waitingPageCount(), 0);
    EXPECT_THROW(store.appendWaitingPage("http://h/", "", 1), SqliteError);
}

TEST_F(SearchStoreTest, pictureSavedFindsAnyRecordSavedFromTheAddress)
{
    // The same name is saved under two directories. pictureSaved matches web directory plus
    // original name, and the picture with an empty directory is found by its bare name.
    store.appendPicture(picture("http://h/a/", "x.jpg"), "pair1");
    store.appendPicture(picture("http://h/b/", "x.jpg"), "pair2");
    store.appendPicture(picture("", "noslash.gif"), "pair3");

    struct Case
    {
        QByteArray address;
        bool saved;
    };
    const Case cases[] = {
        {"http://h/a/x.jpg", true},  {"http://h/b/x.jpg", true}, // a later record of the same name counts too
        {"http://h/c/y.jpg", false}, {"noslash.gif", true},      {"http://h/a/X.jpg", false}, {"http://h/x.jpg", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(store.pictureSaved(c.address), c.saved) << c.address.constData();
    }
}

// The lookups skip the store for an address their filter never held. The
// filter is read from the store at the first lookup and fed by each write
// after it: a write that did not feed it would let a found address be
// fetched again.
TEST_F(SearchStoreTest, everyWriteAfterTheFirstLookupIsFoundByItsLookup)
{
    store.setGroupCommitDelay(60 * 60 * 1000); // the writes stay queued
    store.appendWaitingPage("http://h/before.html", "rec", 1);
    // Each of these first lookups reads its filter, which must already hold the page queued on the
    // line above, as the check after them shows.
    EXPECT_FALSE(store.pageFetched("http://h/new.html")); // every lookup's filter is read now
    EXPECT_FALSE(store.isWaitingOrListed("http://h/new.html"));
    EXPECT_FALSE(store.pictureSaved("http://h/new.jpg"));
    EXPECT_TRUE(store.isWaitingOrListed("http://h/before.html"));

    PictureRecord saved = picture("http://h/d/", "saved.jpg", 700);
    saved.digest = "0123456789abcdef0123456789abcdef";
    store.appendPicture(saved, "pair");
    // pictureWithBytes must find the picture just queued, or the dereference would fail.
    store.appendDuplicate("http://h/copy.jpg", *store.pictureWithBytes(saved.digest, 700), "pair copy");
    store.appendWaitingPage("http://h/page.html", "rec", 1);
    store.appendWaitingPicture("http://h/waits.jpg", "rec");
    store.appendFailure("http://h/failed.jpg", QStringLiteral("404"));
    // A skipped address counts as listed, just as a failed one does.
    store.appendFailure("http://h/skipped.html", QStringLiteral("robots"), AddressEnd::Skipped);
    store.appendFetchedPage("http://h/read.html");

    enum Lookup
    {
        Fetched,
        WaitingOrListed,
        Saved
    };
    // Maps each lookup kind to its store call so the table below can ask all three for every
    // address.
    const auto found = [this](Lookup lookup, const QByteArray &address) {
        return lookup == Fetched ? store.pageFetched(address)
               : lookup == Saved ? store.pictureSaved(address)
                                 : store.isWaitingOrListed(address);
    };
    const struct
    {
        Lookup lookup;
        QByteArray address;
    } cases[] = {
        {Saved, "http://h/d/saved.jpg"},         {Saved, "http://h/copy.jpg"},
        {WaitingOrListed, "http://h/page.html"}, {WaitingOrListed, "http://h/waits.jpg"},
        {WaitingOrListed, "http://h/failed.jpg"}, {WaitingOrListed, "http://h/skipped.html"},
        {Fetched, "http://h/read.html"},
    };
    // Round 0 answers from filters fed by the still-queued writes. Round 1 answers from filters
    // read again after the commit and the reopen.
    for (int round = 0; round < 2; ++round) {
        for (const auto &c : cases) {
            EXPECT_TRUE(found(c.lookup, c.address)) << c.address.constData() << " round " << round;
            // Each lookup answers for its own tables only.
            for (Lookup other : {Fetched, WaitingOrListed, Saved}) {
                if (other != c.lookup) {
                    EXPECT_FALSE(found(other, c.address)) << c.address.constData() << " asked " << other;
                }
            }
        }
        // The second round reads the filters from the store.
        store.commitGroup();
        reopen();
    }
}

TEST_F(SearchStoreTest, parameterRecordIsReplacedNotAdded)
{
    // A new store has no parameter record, so the load yields nothing.
    EXPECT_FALSE(store.loadParameterRecord());
    store.saveParameterRecord("first\n");
    store.saveParameterRecord("second\n");
    // Saving twice leaves a single row; the later text replaces the earlier one.
    EXPECT_EQ(store.recordCount(StoreTable::ParameterRecord), 1);
    reopen();
    EXPECT_EQ(store.loadParameterRecord(), QByteArray("second\n"));
}

TEST_F(SearchStoreTest, valuesFromPagesAreKeptWholeAndNeverBecomeSql)
{
    // An address over 400 bytes carries SQL text. It must be bound as a value: the table survives,
    // and the whole address is found after the reopen.
    const QByteArray longUrl = "http://h/" + QByteArray(400, 'x') + "'); DROP TABLE T_Listbox1; --";
    // Holds bytes invalid as UTF-8, quotes, the LIKE wildcards % and _, glob characters and an
    // embedded NUL. The NUL is appended separately because a C string literal would end there.
    const QByteArray oddBytes = QByteArray("http://h/\xff\xfe\"'%_*?\x01") + QByteArray(1, '\0') + "end";
    store.appendWaitingPage(longUrl, QByteArray(1000, 's'), 2);
    store.appendWaitingPicture(oddBytes, oddBytes);
    PictureRecord r = picture("http://h/" + QByteArray(300, 'd') + "/", QByteArray(150, 'n') + ".jpg");
    // 120 copies of a non-ASCII letter must come back unchanged through the text column.
    r.pictureName = QString(120, QChar(0x00e9)) + QStringLiteral(".jpg");
    store.appendPicture(r, "pair");
    reopen();

    EXPECT_TRUE(store.isWaitingOrListed(longUrl));
    EXPECT_TRUE(store.isWaitingOrListed(oddBytes));
    // '%' is not a wildcard here: the exact comparison matches nothing.
    EXPECT_FALSE(store.isWaitingOrListed("http://h/%"));
    EXPECT_EQ(store.firstWaitingPage()->linkRecord.size(), 1000);
    EXPECT_EQ(store.firstWaitingPicture()->linkRecord, oddBytes);
    // In the default saving order, row 0 is the only picture saved.
    const auto stored = store.pictureAt(0);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->webDirectory, r.webDirectory);
    EXPECT_EQ(stored->originalName, r.originalName);
    EXPECT_EQ(stored->pictureName, r.pictureName);
    EXPECT_TRUE(store.pictureSaved(r.webDirectory + r.originalName));
}

TEST_F(SearchStoreTest, pictureTableOrdersByGalleryIndexNames)
{
    store.appendPicture(picture("http://h/b/", "c.jpg", 300), "p-c");
    store.appendPicture(picture("http://h/a/", "a.jpg", 20), "p-a");
    store.appendPicture(picture("http://h/c/", "b.jpg", 1000), "p-b");
    store.appendPicture(picture("http://h/a/", "d.jpg", 20), "p-d");

    // Reads up to 100 records from row 0 in the current order.
    const auto names = [this] {
        QList<QByteArray> out;
        for (const PictureRecord &r : store.picturePage(0, 100))
            out.append(r.originalName);
        return out;
    };
    struct Case
    {
        QString index;
        QList<QByteArray> order;
    };
    // Saving order is the order of the appendPicture calls above.
    const QList<QByteArray> saving{"c.jpg", "a.jpg", "b.jpg", "d.jpg"};
    const Case cases[] = {
        {QStringLiteral("Listview1_OriginalNameIndex"), {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}},
        {QStringLiteral("Listview1_WebDirectoryIndex"), {"a.jpg", "d.jpg", "c.jpg", "b.jpg"}},
        {QStringLiteral("Listview1_SizeIndex"), {"a.jpg", "d.jpg", "c.jpg", "b.jpg"}}, // numbers, not texts
        // The gallery's second click: the index read backwards.
        {QStringLiteral("Listview1_SizeIndexDescend"), {"b.jpg", "c.jpg", "d.jpg", "a.jpg"}},
        {QStringLiteral("Listview1_NoSuchIndexDescend"), saving},
        {QString(), saving},
    };
    for (const Case &c : cases) {
        store.setPictureOrder(c.index);
        EXPECT_EQ(names(), c.order) << c.index.toStdString();
    }

    store.setPictureOrder(QStringLiteral("Listview1_OriginalNameIndex"));
    // pictureAt counts rows in the current order; with four pictures, row 4 is past the end.
    EXPECT_EQ(store.pictureAt(3)->originalName, "d.jpg");
    EXPECT_FALSE(store.pictureAt(4));
    // Asking for 30 rows from row 2 of four gives the two that are left.
    EXPECT_EQ(store.picturePage(2, 30).size(), 2);
    reopen(); // opening a store goes back to saving order
    EXPECT_EQ(store.pictureOrder(), QString());
    EXPECT_EQ(names(), saving);
}

TEST_F(SearchStoreTest, checkMarksAndDeletionKeepPairsWithTheirPictures)
{
    // Each pair row begins with p- and the first letter of its picture's name, so the checks below
    // can match rows to pictures.
    const qint64 c = store.appendPicture(picture("http://h/b/", "c.jpg"), "p-c|0|0|0|0|*#http://h/|");
    store.appendPicture(picture("http://h/a/", "a.jpg"), "p-a|0|0|0|0|*#http://h/|");
    const qint64 b = store.appendPicture(picture("http://h/a/", "b.jpg"), "p-b|0|0|0|0|*#http://h/|");
    store.appendPicture(picture("http://h/a/", "d.jpg"), "p-d|0|0|0|0|*#http://h/|");
    // Saved outside a link: its own big picture, which no tick reaches.
    const qint64 own = store.appendPicture(picture("http://h/a/", "o.jpg"), "http://h/a/*#http://h/|");

    const auto checks = [this] {
        QList<int> out;
        for (const PictureWithPair &p : store.picturesWithPairs())
            out.append(p.picture.ticked);
        return out;
    };
    // Only pictures that came from a link can take a tick. Directory a/ ticks a, b and d; c under
    // b/ and the picture saved outside a link stay 0.
    store.setPicturesCheckedInDirectory("http://h/a/", true);
    EXPECT_EQ(checks(), (QList<int>{0, 1, 1, 1, 0}));
    store.setPictureChecked(b, false);
    EXPECT_EQ(checks(), (QList<int>{0, 1, 0, 1, 0}));
    // Ticking all still leaves the picture saved outside a link unticked.
    store.setAllPicturesChecked(true);
    EXPECT_EQ(checks(), (QList<int>{1, 1, 1, 1, 0}));
    store.setPictureChecked(own, true);
    EXPECT_FALSE(store.pictureChecked(own));
    // The one picture saved outside a link is counted on its own, then deleted so that the pairing
    // checks see only linked pictures.
    EXPECT_EQ(store.ownBigPictureCount(), 1);
    store.deletePicture(own);

    // Deleting c takes its pair row with it, so both tables drop to 3 rows.
    store.deletePicture(c);
    EXPECT_EQ(store.pictureCount(), 3);
    EXPECT_EQ(store.recordCount(StoreTable::PicturePairs), 3);
    // Row n of the pair table still belongs to row n of the picture table.
    const auto all = store.picturesWithPairs();
    for (qsizetype n = 0; n < all.size(); ++n) {
        // Matches each pair row to its picture by content, and pairAt(n) must give the same row.
        EXPECT_EQ(all[n].pairRow.left(3), "p-" + all[n].picture.originalName.left(1));
        EXPECT_EQ(store.pairAt(n), all[n].pairRow);
    }
    EXPECT_FALSE(store.pairAt(3));

    // Emptying the picture table empties the pair table too, so the next picture's pair sits at
    // row 0.
    store.emptyTable(StoreTable::Pictures);
    EXPECT_EQ(store.recordCount(StoreTable::PicturePairs), 0);
    store.appendPicture(picture("http://h/a/", "e.jpg"), "p-e");
    EXPECT_EQ(store.pairAt(0), QByteArray("p-e"));
}

TEST_F(SearchStoreTest, emptyTableEmptiesOnlyThatTable)
{
    store.appendWaitingPage("http://h/1", "r", 1);
    store.appendWaitingPicture("http://h/1.jpg", "r");
    store.appendFetchedPage("http://h/0");
    // storeTableNamed finds the table from its stored name written in lower case. That table is
    // the picture queue, since only the waiting-picture count drops.
    store.emptyTable(*storeTableNamed(QStringLiteral("t_listbox7")));
    EXPECT_EQ(store.waitingPictureCount(), 0);
    EXPECT_EQ(store.waitingPageCount(), 1);
    EXPECT_EQ(store.recordCount(StoreTable::FetchedPages), 1);
    // A name that is not a store table yields nothing.
    EXPECT_FALSE(storeTableNamed(QStringLiteral("T_Listbox3")));
}

TEST_F(SearchStoreTest, creatingOverAnExistingStoreReplacesIt)
{
    store.appendWaitingPage("http://h/1", "r", 1);
    int opened = 0;
    // The count starts after SetUp's create, so the create here and the reopen make 2.
    QObject::connect(&store, &SearchStore::storeOpened, [&opened] { ++opened; });
    store.createSearchStore(path);
    EXPECT_EQ(store.waitingPageCount(), 0);
    reopen();
    EXPECT_EQ(store.waitingPageCount(), 0);
    EXPECT_EQ(opened, 2);
}

TEST_F(SearchStoreTest, deletingAStoreTakesTheLogLeftBesideIt)
{
    store.closeSearchStore();
    const QString wal = path + QStringLiteral("-wal");
    // Puts a write-ahead log beside the closed file, as a crash would leave it; the delete must
    // remove both files.
    sandbox.writeFile(QStringLiteral("None.dat-wal"), "left by a crash");
    SearchStore::deleteSearchStoreFile(path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(wal));
    SearchStore::deleteSearchStoreFile(path); // nothing there: no error
}

TEST_F(SearchStoreTest, filesThatAreNotSearchStoresAreRefusedAndLeftAlone)
{
    store.appendWaitingPage("http://h/1", "r", 1);
    store.closeSearchStore();
    // The real store's bytes provide the truncated file: its first 100 bytes.
    QFile storeFile(path);
    ASSERT_TRUE(storeFile.open(QIODevice::ReadOnly));
    const QByteArray storeBytes = storeFile.readAll();
    storeFile.close();

    const QString text = sandbox.writeFile(QStringLiteral("notes.dat"), "just some notes\n");
    const QString truncated = sandbox.writeFile(QStringLiteral("cut.dat"), storeBytes.left(100));
    const QString otherDb = sandbox.path() + QStringLiteral("/other.dat");
    {
        // A valid SQLite file with a table of a store's name, but not a store.
        SqliteConnection other(otherDb, SqliteConnection::Mode::Create);
        other.exec("CREATE TABLE T_Listbox1 (Url TEXT)");
    }
    // A path with no file; opening must not create it, as checked after the loop.
    const QString missing = sandbox.path() + QStringLiteral("/missing.dat");
    // A whole store whose later pages were overwritten: its mark and tables
    // still read, its rows do not.
    const QString damaged = sandbox.path() + QStringLiteral("/damaged.dat");
    {
        SearchStore big;
        big.createSearchStore(damaged);
        // The batch writes all 4000 pages in one transaction, which keeps the set-up quick.
        SearchStore::Batch batch(big);
        for (int i = 0; i < 4000; ++i)
            big.appendWaitingPage("http://h/page" + QByteArray::number(i), "r", 1);
        batch.commit();
    }
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The file must exceed 40 blocks of 2048 bytes, so the 16384 bytes overwritten from offset
        // 40960 lie well inside it and past the start, where its mark and tables are read.
        ASSERT_GT(f.size(), 40 * 2048);
        ASSERT_TRUE(f.seek(20 * 2048));
        f.write(QByteArray(8 * 2048, '\xff'));
    }

    for (const QString &file : {text, truncated, otherDb, missing, damaged}) {
        QFile f(file);
        // A missing file reads as empty, so its check after the open attempt also shows it was not
        // created.
        const QByteArray before = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        f.close();
        try {
            store.openSearchStore(file);
            ADD_FAILURE() << "opened " << file.toStdString();
        } catch (const SqliteError &error) {
            // The error must name the file, compared in the local 8-bit encoding QFile uses for
            // file names.
            EXPECT_NE(std::string(error.what()).find(QFile::encodeName(file).toStdString()), std::string::npos)
                << error.what();
        }
        EXPECT_FALSE(store.isOpen());
        QFile g(file);
        // Byte-for-byte the same: a refused open writes nothing.
        EXPECT_EQ(g.open(QIODevice::ReadOnly) ? g.readAll() : QByteArray(), before);
    }
    EXPECT_FALSE(QFile::exists(missing));
    // The original store still opens, with its one waiting page.
    reopen();
    EXPECT_EQ(store.waitingPageCount(), 1);
}

TEST_F(SearchStoreTest, aBatchIsAllOrNothingAndCountsFollowIt)
{
    EXPECT_EQ(store.waitingPageCount(), 0);
    {
        SearchStore::Batch batch(store);
        store.appendWaitingPage("http://h/1", "r", 1);
        store.appendWaitingPicture("http://h/1.jpg", "r");
        // Inside the batch, counts already see the uncommitted rows.
        EXPECT_EQ(store.waitingPageCount(), 1);
    } // not committed
    // Ending the batch without commit rolls back both appends.
    EXPECT_EQ(store.waitingPageCount(), 0);
    EXPECT_EQ(store.waitingPictureCount(), 0);
    {
        SearchStore::Batch batch(store);
        store.appendWaitingPage("http://h/1", "r", 1); // an operation with its own transaction nests
        // Takes h/1 back out, so only h/2 is left when the batch commits.
        takeFirstWaitingPage(store);
        store.appendWaitingPage("http://h/2", "r", 1);
        batch.commit();
    }
    reopen();
    EXPECT_EQ(store.waitingPageCount(), 1);
}

TEST_F(SearchStoreTest, failuresAreKeptInOrderAndAVersionTwoStoreGetsTheirTable)
{
    store.appendFailure("http://h/a.jpg", QStringLiteral("HTTP status 404"));
    store.appendFailure("http://h/b.jpg", QStringLiteral("not a picture"));
    reopen();
    EXPECT_EQ(store.failures(),
              (QList<FailedAddress>{{"http://h/a.jpg", QStringLiteral("HTTP status 404")},
                                    {"http://h/b.jpg", QStringLiteral("not a picture")}}));

    // A store as the previous version wrote it: no table of failures.
    store.appendWaitingPage("http://h/1", "r", 1);
    store.closeSearchStore();
    {
        SqliteConnection old(path, SqliteConnection::Mode::OpenExisting);
        // Turns the file into a user_version 2 layout: no failures table and no Tries columns or
        // indexes.
        old.exec("DROP TABLE T_Failed; DROP INDEX Listbox1_TriesIndex; DROP INDEX Listbox7_TriesIndex;"
                 "ALTER TABLE T_Listbox1 DROP COLUMN Tries; ALTER TABLE T_Listbox7 DROP COLUMN Tries;"
                 "PRAGMA user_version = 2;");
    }
    reopen();
    EXPECT_EQ(store.waitingPageCount(), 1);
    const std::optional<WaitingPage> page = store.firstWaitingPage();
    ASSERT_TRUE(page.has_value());
    // The upgrade fills the new Tries column with 0 for existing rows.
    EXPECT_EQ(page->tries, 0);
    EXPECT_TRUE(store.failures().isEmpty());
    store.appendFailure("http://h/c.jpg", QStringLiteral("transfer failed: Timeout was reached"));
    store.closeSearchStore();
    {
        SqliteConnection upgraded(path, SqliteConnection::Mode::OpenExisting);
        // Opening upgraded the file to user_version 6, the layout the other upgrade tests also
        // expect.
        EXPECT_EQ(upgraded.queryNumber("PRAGMA user_version"), 6);
    }
    reopen();
    EXPECT_EQ(store.failures().size(), 1);
}

// The names in the file are the first layout's, whatever the code calls
// them: a store written now is read by every older program and the other
// way round. Each table with its columns and each index, spelt as stored,
// including an index the gallery makes when it first sorts by a column.
TEST_F(SearchStoreTest, storeFileKeepsTheStoredNamesOfEveryTableColumnAndIndex)
{
    // Sorting by size creates Listview1_SizeIndex in the file, which the expected layout lists.
    store.setPictureOrder(QStringLiteral("Listview1_SizeIndex"));
    store.closeSearchStore();
    SqliteConnection file(path, SqliteConnection::Mode::OpenExisting);
    // Lists each object with its space-joined column names. The join gives indexes no columns,
    // SQLite's own objects are skipped, and rows are sorted by type, then name.
    SqliteStatement schema =
        file.prepare("SELECT s.type, s.name, group_concat(c.name, ' ') FROM sqlite_schema s"
                     " LEFT JOIN pragma_table_info(s.name) c ON s.type = 'table'"
                     " WHERE s.name NOT LIKE 'sqlite_%' GROUP BY s.type, s.name ORDER BY s.type, s.name");
    QStringList layout;
    while (schema.step()) {
        // Indexes have no column text, so they print without the colon part.
        layout.append(schema.columnText(0) + QLatin1Char(' ') + schema.columnText(1)
                      + (schema.columnText(2).isEmpty() ? QString() : QStringLiteral(": ") + schema.columnText(2)));
    }
    EXPECT_EQ(layout,
              (QStringList{
                  QStringLiteral("index Duplicates_PictureIndex"),
                  QStringLiteral("index Duplicates_UrlIndex"),
                  QStringLiteral("index Failed_UrlIndex"),
                  QStringLiteral("index Listbox1_TriesIndex"),
                  QStringLiteral("index Listbox1_UrlIndex"),
                  QStringLiteral("index Listbox7_TriesIndex"),
                  QStringLiteral("index Listbox7_UrlIndex"),
                  QStringLiteral("index Listbox9_UrlIndex"),
                  QStringLiteral("index Listview1_AddressIndex"),
                  QStringLiteral("index Listview1_DigestIndex"),
                  QStringLiteral("index Listview1_SavedFileIndex"),
                  QStringLiteral("index Listview1_SizeIndex"),
                  QStringLiteral("table T_Duplicates: id Url PictureId PictureName UrlRef"),
                  QStringLiteral("table T_Failed: id Url Reason Kind"),
                  QStringLiteral("table T_Ledger: id Count"),
                  QStringLiteral("table T_Listbox1: id Url Str Level Taken Tries"),
                  QStringLiteral("table T_Listbox2: id UrlRef"),
                  QStringLiteral("table T_Listbox7: id Url Str Taken Tries Level"),
                  QStringLiteral("table T_Listbox9: id Url"),
                  QStringLiteral("table T_Listboxs: id infos"),
                  QStringLiteral("table T_Listview1: id OriginalName WebDirectory PictureName DiskDirectory "
                                 "Size Width Height Type Checked Digest"),
              }));
}

// A version-4 store kept no tallies: the ledger it gets counts what its
// tables hold, so every address found has ended somewhere or still waits.
TEST_F(SearchStoreTest, aVersionFourStoreGetsALedgerThatBalances)
{
    store.appendWaitingPage("http://h/next", "r", 1);
    // In the current layout a waiting picture keeps its level, unlike the version-4 file read
    // after the rewrite.
    store.appendWaitingPicture("http://h/w.jpg", "w", 2);
    EXPECT_EQ(store.firstWaitingPicture()->level, 2);
    store.appendFetchedPage("http://h/");
    store.appendFetchedPage("http://h/a");
    PictureRecord saved = picture("http://h/", "a.jpg", 700);
    saved.digest = "00112233445566778899aabbccddeeff";
    store.appendPicture(saved, "pair a");
    store.appendDuplicate("http://h/copy.jpg", *store.pictureWithBytes(saved.digest, 700), "pair copy");
    store.appendFailure("http://h/gone.jpg", QStringLiteral("HTTP status 404"));
    store.closeSearchStore();
    {
        SqliteConnection v4(path, SqliteConnection::Mode::OpenExisting);
        // Turns the file into a user_version 4 layout: no ledger, no failure kind or its index,
        // and no level for waiting pictures.
        v4.exec("DROP TABLE T_Ledger; DROP INDEX Failed_UrlIndex; ALTER TABLE T_Failed DROP COLUMN Kind;"
                "ALTER TABLE T_Listbox7 DROP COLUMN Level; PRAGMA user_version = 4;");
    }
    reopen();
    // Its waiting picture's level was never kept.
    EXPECT_EQ(store.firstWaitingPicture()->level, 0);
    LedgerFigures expected;
    // found 7 = 2 pages read + 1 picture saved + 1 duplicate + 1 failure + 1 page waiting + 1
    // picture waiting, the sum balanced() checks.
    expected.found = 7;
    expected.pagesRead = 2;
    expected.picturesSaved = 1;
    expected.duplicates = 1;
    expected.failed = 1;
    expected.pagesWaiting = 1;
    expected.picturesWaiting = 1;
    const LedgerFigures ledger = store.ledger();
    EXPECT_EQ(ledger, expected);
    EXPECT_TRUE(ledger.balanced());
}

TEST_F(SearchStoreTest, aRecordTriedAgainWaitsBehindEveryRecordWithFewerTries)
{
    store.appendWaitingPicture("http://h/a.jpg", "a");
    store.appendWaitingPicture("http://h/b.jpg", "b");
    const qint64 a = store.firstWaitingPicture()->id;
    // Taking marks the record taken without deleting it, and retrying raises its tries.
    store.takeWaitingPicture(a);
    store.retryWaitingPicture(a);
    // It rests, taken, until it is returned.
    EXPECT_EQ(store.firstWaitingPicture()->url, "http://h/b.jpg");
    // Returning clears the taken mark, so the record can be picked again.
    store.returnWaitingPicture(a);
    reopen();
    // b has 0 tries and comes first, although a sorts before it by address. The one try outweighs
    // address order.
    const std::optional<WaitingPicture> first = takeFirstWaitingPicture(store);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->url, "http://h/b.jpg");
    const std::optional<WaitingPicture> second = store.firstWaitingPicture();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->url, "http://h/a.jpg");
    EXPECT_EQ(second->tries, 1);
    EXPECT_FALSE(second->taken);
}

// Grouped commits: nothing that waits for the commit runs before it, and
// every record of the group is announced only after the file steps of the
// whole group (a window reading a page of records at the first one told
// finds every file in place).
TEST_F(SearchStoreTest, aGroupRunsItsFileStepsBeforeAnyAnnouncement)
{
    // With an hour's delay nothing commits until commitGroup is called.
    store.setGroupCommitDelay(60 * 60 * 1000);
    QStringList ran;
    for (const char *name : {"a.jpg", "b.jpg"}) {
        store.appendPicture(picture("http://h/", name), "pair");
        // Each picture registers one file step and one announcement, interleaved across the two
        // pictures.
        store.afterCommit([&ran, name] { ran << QStringLiteral("file ") + QLatin1String(name); });
        store.announceAfterCommit([&ran, name] { ran << QStringLiteral("told ") + QLatin1String(name); });
    }
    EXPECT_TRUE(ran.isEmpty());
    store.commitGroup();
    // All file steps run first, then all announcements, each kind in the order it was registered.
    EXPECT_EQ(ran, (QStringList{"file a.jpg", "file b.jpg", "told a.jpg", "told b.jpg"}));
    reopen();
    EXPECT_EQ(store.pictureCount(), 2);
}

// Two equal pictures arriving in one commit group: the second finds the
// first before the group is committed, so it is never saved twice. A
// deleted picture's bytes count as saved no more; its duplicates stay.
TEST_F(SearchStoreTest, equalBytesAreFoundInsideTheOpenGroupAndNoLongerOnceDeleted)
{
    store.setGroupCommitDelay(60 * 60 * 1000);
    PictureRecord a = picture("http://h/", "a.jpg", 700);
    a.digest = "0123456789abcdef0123456789abcdef";
    const qint64 first = store.appendPicture(a, "pair a");
    // The digest and size lookup sees the picture still queued in the open group.
    const std::optional<PictureRecord> found = store.pictureWithBytes(a.digest, 700);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, first);
    store.appendDuplicate("http://h/copy.jpg", *found, "pair copy");
    store.commitGroup();
    reopen();
    EXPECT_EQ(store.pictureCount(), 1);
    // A duplicate keeps its address, the kept picture's id and name, and its own pair row.
    EXPECT_EQ(store.duplicates(),
              (QList<DuplicatePicture>{{"http://h/copy.jpg", first, QStringLiteral("a.jpg"), "pair copy"}}));

    store.deletePicture(first);
    // Once its picture is deleted, the digest is no longer found.
    EXPECT_FALSE(store.pictureWithBytes(a.digest, 700).has_value());
    EXPECT_EQ(store.duplicateCount(), 1);
    EXPECT_TRUE(store.pictureSaved("http://h/copy.jpg")); // not fetched again
    // Saving the same bytes again gives a new id, which the digest lookup then returns.
    const qint64 again = store.appendPicture(a, "pair a");
    EXPECT_EQ(store.pictureWithBytes(a.digest, 700)->id, again);
}

TEST_F(SearchStoreTest, aVersionThreeStoreGetsDigestsAndDuplicatesAndKeepsItsPictures)
{
    const qint64 old = store.appendPicture(picture("http://h/", "old.jpg", 700), "pair old");
    store.closeSearchStore();
    {
        SqliteConnection v3(path, SqliteConnection::Mode::OpenExisting);
        // Turns the file into a user_version 3 layout: no digests and no duplicates table.
        v3.exec("DROP TABLE T_Duplicates; DROP INDEX Listview1_DigestIndex;"
                "ALTER TABLE T_Listview1 DROP COLUMN Digest; PRAGMA user_version = 3;");
    }
    reopen();
    EXPECT_EQ(store.pictureCount(), 1);
    // The upgrade keeps the existing picture and its id.
    EXPECT_EQ(store.pictureAt(0)->id, old);
    EXPECT_EQ(store.duplicateCount(), 0);
    PictureRecord fresh = picture("http://h/", "new.jpg", 700);
    fresh.digest = "ffeeddccbbaa99887766554433221100";
    const qint64 added = store.appendPicture(fresh, "pair new");
    store.appendDuplicate("http://h/copy.jpg", *store.pictureWithBytes(fresh.digest, 700), "pair copy");
    store.closeSearchStore();
    {
        SqliteConnection upgraded(path, SqliteConnection::Mode::OpenExisting);
        EXPECT_EQ(upgraded.queryNumber("PRAGMA user_version"), 6);
        // The lookup by bytes walks the index, not the table.
        SqliteStatement plan = upgraded.prepare(
            "EXPLAIN QUERY PLAN SELECT id FROM T_Listview1 WHERE Digest = x'00' AND Size = 1 ORDER BY id LIMIT 1");
        ASSERT_TRUE(plan.step());
        // Column 3 of SQLite's query-plan output is the detail text naming the index used.
        EXPECT_TRUE(plan.columnBytes(3).contains("Listview1_DigestIndex")) << plan.columnBytes(3).constData();
    }
    reopen();
    EXPECT_EQ(store.pictureWithBytes(fresh.digest, 700)->id, added);
    EXPECT_EQ(store.duplicateCount(), 1);
}

// A store looked at while another is written: it is read beside its writer
// and never changed, so one that would need an upgrade is refused.
TEST_F(SearchStoreTest, aStoreOpenedToReadIsReadBesideItsWriterAndNeverChanged)
{
    store.appendPicture(picture("http://h/", "a.jpg", 700), "pair a");
    SearchStore reader;
    // The reader opens the same file while the writer still holds it open.
    reader.openSearchStoreToRead(path);
    EXPECT_EQ(reader.pictureCount(), 1);
    // Sorting and paging still work on a store opened to read.
    reader.setPictureOrder(QStringLiteral("Listview1_SizeIndex"));
    ASSERT_EQ(reader.picturePage(0, 5).size(), 1);
    EXPECT_EQ(reader.picturePage(0, 5).first().pictureName, QStringLiteral("a.jpg"));
    // A write through the reader throws, and the writer's count shows nothing was added.
    EXPECT_THROW(reader.appendPicture(picture("http://h/", "b.jpg", 800), "pair b"), SqliteError);
    EXPECT_EQ(store.pictureCount(), 1);
    reader.closeSearchStore();

    store.closeSearchStore();
    {
        SqliteConnection older(path, SqliteConnection::Mode::OpenExisting);
        // Marks the file as user_version 5, older than the layout the store needs, so reading it
        // would require an upgrade.
        older.exec("PRAGMA user_version = 5;");
    }
    try {
        reader.openSearchStoreToRead(path);
        FAIL() << "an older store was opened to read";
    } catch (const SqliteError &error) {
        EXPECT_NE(std::string(error.what()).find("older version"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(reader.isOpen());
    SqliteConnection check(path, SqliteConnection::Mode::OpenExisting);
    // The refused reader left the file's version at 5.
    EXPECT_EQ(check.queryNumber("PRAGMA user_version"), 5);
}

// A request that kept its picture ends by deleting its waiting record,
// which the picture (or the duplicate) took with it already: counted as
// one record fewer, the waiting count read too few until the writer ran.
TEST_F(SearchStoreTest, aRecordAKeptPictureTookWithItCountsOnceWhenItsRequestEnds)
{
    for (const bool duplicate : {false, true}) {
        SCOPED_TRACE(duplicate ? "duplicate" : "saved");
        // Each round starts from a new store at the same path.
        store.createSearchStore(path);
        // A short delay holds the writes in one group until commitGroup.
        store.setGroupCommitDelay(20);
        store.appendWaitingPicture("http://h/a.jpg", "a");
        store.appendWaitingPicture("http://h/b.jpg", "b");
        const qint64 a = store.firstWaitingPicture()->id;
        store.takeWaitingPicture(a);
        if (duplicate) {
            const qint64 kept = store.appendPicture(picture("http://h/", "k.jpg"), "pair");
            PictureRecord saved = picture("http://h/", "k.jpg");
            saved.id = kept;
            // Passing a's id lets the duplicate take the waiting record a with it, as the saved
            // picture does in the other branch.
            store.appendDuplicate("http://h/a.jpg", saved, "pair", a);
        } else {
            store.appendPicture(picture("http://h/", "a.jpg"), "pair", a);
        }
        // Record a was taken away with the kept picture, so only b counts.
        EXPECT_EQ(store.waitingPictureCount(), 1);
        store.deleteWaitingPicture(a);
        // Deleting the record already taken away must not lower the count a second time.
        EXPECT_EQ(store.waitingPictureCount(), 1);
        store.commitGroup();
        EXPECT_EQ(store.waitingPictureCount(), 1);
        reopen();
        EXPECT_EQ(store.waitingPictureCount(), 1);
        EXPECT_EQ(store.firstWaitingPicture()->url, "http://h/b.jpg");
        // Leaves the store with no group delay once the loop is done.
        store.setGroupCommitDelay(0);
    }
}
