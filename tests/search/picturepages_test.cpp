#include "search/steps/crawlcounters.h"
#include "search/steps/crawlstate.h"
#include "search/views/opensearchview.h"
#include "search/controller/picturecommands.h"
#include "search/views/picturepagemodel.h"
#include "settings/settingsrecords.h"
#include "store/searchstore.h"
#include "support/recordingdisplay.h"
#include "support/scriptedprompts.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Command = PicturePageModel::PageCommand;

// A search store in a temporary folder with numbered pictures: picture i is
// "pic<i>.jpg" (with a file on disk), its pair row the link "pair<i>|...".
class PicturePages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.createSearchStore(dir.path() + QStringLiteral("/search.dat"));
        pages.setPageSize(30);
    }

    qint64 add(int i, const QByteArray &webDirectory = "http://site.example/a/", const QString &name = {})
    {
        PictureRecord r;
        r.originalName = "pic" + QByteArray::number(i) + ".jpg";
        r.webDirectory = webDirectory;
        r.pictureName = name.isEmpty() ? QString::fromLatin1(r.originalName) : name;
        r.diskDirectory = dir.path() + QLatin1Char('/');
        r.size = 1000 + i;
        QFile file(r.filePath());
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
        r.id = store.appendPicture(r, "pair" + QByteArray::number(i) + "|0|0|0|0|*#page|");
        return r.id;
    }
    void addMany(int count)
    {
        for (int i = 1; i <= count; ++i)
            add(i);
    }
    QStringList names() const
    {
        QStringList shown;
        for (int row = 0; row < pages.rowCount(); ++row)
            shown << pages.index(row, PicturePageModel::OriginalName).data().toString();
        return shown;
    }
    QString name(int row) const { return pages.index(row, PicturePageModel::OriginalName).data().toString(); }

    QTemporaryDir dir;
    SearchStore store;
    SearchStore browsedStore;
    OpenSearchView view{store};
    PicturePageModel pages{view};
    CrawlCounters counters;
    CrawlState state;
    SearchParameters parameters;
    RecordingDisplay display;
    ScriptedPrompts prompts;
    PictureCommands commands{{store, browsedStore, pages, counters, state, parameters, display, prompts}};
};

TEST_F(PicturePages, PageCountAndRowsOfEachPage)
{
    const struct
    {
        qint64 pictures;
        int pageSize;
        qint64 pageCount;
    } cases[] = {{0, 30, 1}, {1, 30, 1}, {30, 30, 1}, {31, 30, 2}, {60, 30, 2}, {61, 30, 3}, {5, 1, 5}};
    for (const auto &c : cases)
        EXPECT_EQ(PicturePageModel::pageCountOf(c.pictures, c.pageSize), c.pageCount)
            << c.pictures << " / " << c.pageSize;

    addMany(60);
    QSignalSpy box(&pages, &PicturePageModel::pageBoxRebuilt);
    pages.showSearchPictures();
    ASSERT_EQ(box.size(), 1);
    EXPECT_EQ(box.at(0).at(0).toLongLong(), 2);
    EXPECT_TRUE(box.at(0).at(1).toBool());
    pages.showPage(Command::Next);
    EXPECT_EQ(pages.currentPage(), 2);
    ASSERT_EQ(pages.rowCount(), 30);
    EXPECT_EQ(name(0), QStringLiteral("pic31.jpg"));
    EXPECT_EQ(name(29), QStringLiteral("pic60.jpg"));
    pages.showPage(Command::Next); // on the last page: nothing
    EXPECT_EQ(pages.currentPage(), 2);

    // No page 0, none below it, none beyond the last.
    for (qint64 refused : {0, -1, 3})
        EXPECT_FALSE(pages.showPageNumber(refused)) << refused;
    EXPECT_EQ(pages.currentPage(), 2);
    EXPECT_TRUE(pages.showPageNumber(1));
    EXPECT_EQ(name(0), QStringLiteral("pic1.jpg"));
}

TEST_F(PicturePages, PagingBarOnlyWithMoreThanOnePage)
{
    addMany(30);
    QSignalSpy box(&pages, &PicturePageModel::pageBoxRebuilt);
    pages.showSearchPictures();
    ASSERT_EQ(box.size(), 1);
    EXPECT_EQ(box.at(0).at(0).toLongLong(), 1);
    EXPECT_FALSE(box.at(0).at(1).toBool());
}

TEST_F(PicturePages, DeletingTheOnlyPictureOfTheLastPageGoesBackAPage)
{
    addMany(61);
    counters.restore({0, 0, 61, 0, 0});
    pages.showSearchPictures();
    pages.showPage(Command::Last);
    ASSERT_EQ(pages.currentPage(), 3);
    ASSERT_EQ(names(), QStringList{QStringLiteral("pic61.jpg")});
    const QString file = pages.recordAt(0)->filePath();

    ASSERT_TRUE(commands.deletePicture(0));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(store.pictureCount(), 60);
    EXPECT_EQ(store.recordCount(StoreTable::PicturePairs), 60);
    EXPECT_EQ(counters.values().picturesSaved, 60);
    EXPECT_EQ(pages.currentPage(), 2);
    EXPECT_EQ(pages.rowCount(), 30);
}

TEST_F(PicturePages, DeletedPictureTakesItsPairRowSoLaterPairsStayWithTheirPictures)
{
    addMany(5);
    pages.showSearchPictures();
    ASSERT_TRUE(commands.deletePicture(1)); // pic2
    const QList<PictureWithPair> rows = store.picturesWithPairs();
    ASSERT_EQ(rows.size(), 4);
    for (const PictureWithPair &row : rows)
        EXPECT_EQ(row.pairRow, "pair" + row.picture.originalName.mid(3).chopped(4) + "|0|0|0|0|*#page|");
    EXPECT_EQ(store.pairAt(1), QByteArray("pair3|0|0|0|0|*#page|"));
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("pic1.jpg"), QStringLiteral("pic3.jpg"), QStringLiteral("pic4.jpg"),
                           QStringLiteral("pic5.jpg")}));
}

TEST_F(PicturePages, DeleteIsRefusedWhileASearchRuns)
{
    addMany(3);
    pages.showSearchPictures();
    state.phase.begin(false);
    EXPECT_FALSE(commands.deletePicture(0));
    EXPECT_FALSE(commands.deletePictureWithId(pages.recordAt(0)->id));
    EXPECT_EQ(prompts.warnings, QStringList(2, QStringLiteral("Cannot delete an item while downloading.")));
    EXPECT_EQ(store.pictureCount(), 3);
    EXPECT_TRUE(QFile::exists(pages.recordAt(0)->filePath()));
}

TEST_F(PicturePages, NewestPicturesFillThePageAndStartTheNext)
{
    addMany(30);
    pages.showSearchPictures();
    QSignalSpy box(&pages, &PicturePageModel::pageBoxRebuilt);
    QSignalSpy appended(&pages, &PicturePageModel::newestPictureAppended);

    PictureRecord r31 = *store.pictureAt(0);
    r31.id = add(31);
    pages.addNewestPicture(r31);
    ASSERT_EQ(box.size(), 1);
    EXPECT_EQ(box.at(0).at(0).toLongLong(), 2);
    EXPECT_EQ(pages.currentPage(), 2);
    EXPECT_EQ(pages.rowCount(), 1);
    EXPECT_EQ(pages.recordAt(0)->id, r31.id);
    ASSERT_EQ(appended.size(), 1);

    PictureRecord r32 = *store.pictureAt(0);
    r32.id = add(32);
    pages.addNewestPicture(r32);
    EXPECT_EQ(box.size(), 1);
    EXPECT_EQ(pages.rowCount(), 2);
    EXPECT_EQ(appended.at(1).at(0).toInt(), 1);

    // Looking at page 1 when a picture lands on page 2: page 1 stays,
    // rows and all; going to the last page shows the new one.
    pages.showPage(Command::First);
    add(33);
    pages.addNewestPicture(*store.pictureAt(32));
    EXPECT_EQ(pages.currentPage(), 1);
    EXPECT_EQ(pages.rowCount(), 30);
    EXPECT_EQ(name(0), QStringLiteral("pic1.jpg"));
    EXPECT_EQ(appended.size(), 2);
    pages.showPage(Command::Last);
    EXPECT_EQ(pages.rowCount(), 3);
}

// Without "Track the latest picture" the last page is completed where it
// stands and a new page is not followed; with it, it is.
TEST_F(PicturePages, OnlyATrackedLastPageFollowsANewPage)
{
    for (const bool tracked : {false, true}) {
        SCOPED_TRACE(tracked ? "tracked" : "not tracked");
        QTemporaryDir folder;
        SearchStore own;
        own.createSearchStore(folder.path() + QStringLiteral("/search.dat"));
        OpenSearchView ownView{own};
        PicturePageModel model{ownView};
        model.setPageSize(2);
        model.setFollowNewest(tracked);
        PictureRecord r;
        r.diskDirectory = folder.path() + QLatin1Char('/');
        const auto addOne = [&](int i) {
            r.originalName = "n" + QByteArray::number(i) + ".jpg";
            r.pictureName = QString::fromLatin1(r.originalName);
            r.id = own.appendPicture(r, "pair|0|0|0|0|*#page|");
            model.addNewestPicture(r);
        };
        addOne(1);
        model.showSearchPictures();
        addOne(2); // completes page 1
        EXPECT_EQ(model.rowCount(), 2);
        addOne(3); // opens page 2
        EXPECT_EQ(model.pageCount(), 2);
        EXPECT_EQ(model.currentPage(), tracked ? 2 : 1);
        EXPECT_EQ(model.rowCount(), tracked ? 1 : 2);
    }
}

TEST_F(PicturePages, PicturesAnnouncedAfterTheirGroupWasStoredAreShownOnce)
{
    addMany(30);
    pages.showSearchPictures();
    QSignalSpy box(&pages, &PicturePageModel::pageBoxRebuilt);
    // Three pictures committed together, then announced one by one.
    const qint64 first = add(31);
    add(32);
    add(33);
    for (qint64 k = 30; k < 33; ++k)
        pages.addNewestPicture(*store.pictureAt(k));
    ASSERT_EQ(box.size(), 1);
    EXPECT_EQ(box.at(0).at(0).toLongLong(), 2);
    EXPECT_TRUE(box.at(0).at(1).toBool());
    EXPECT_EQ(pages.currentPage(), 2);
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("pic31.jpg"), QStringLiteral("pic32.jpg"), QStringLiteral("pic33.jpg")}));
    EXPECT_EQ(pages.recordAt(0)->id, first);
}

// A group that starts on one page and ends on the next: the last page is
// read once, and the pictures of the earlier page are not put on it.
TEST_F(PicturePages, AGroupAcrossAPageBoundaryReadsTheLastPageOnce)
{
    addMany(25);
    pages.showSearchPictures();
    QSignalSpy shown(&pages, &PicturePageModel::pageShown);
    for (int i = 26; i <= 35; ++i)
        add(i);
    for (qint64 k = 25; k < 35; ++k)
        pages.addNewestPicture(*store.pictureAt(k));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(pages.currentPage(), 2);
    EXPECT_EQ(names(), (QStringList{"pic31.jpg", "pic32.jpg", "pic33.jpg", "pic34.jpg", "pic35.jpg"}));
}

// A group landing on the shown last page: in saving order its pictures are
// appended to the rows; sorted by a column they can fall anywhere on the
// page, so the page is read again in that order.
TEST_F(PicturePages, AGroupOnTheShownPageIsAppendedInSavingOrderOnly)
{
    addMany(10);
    pages.showSearchPictures();
    QSignalSpy resets(&pages, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&pages, &QAbstractItemModel::rowsInserted);
    QSignalSpy appended(&pages, &PicturePageModel::newestPictureAppended);
    for (int i = 11; i <= 13; ++i)
        add(i);
    for (qint64 k = 10; k < 13; ++k)
        pages.addNewestPicture(*store.pictureAt(k));
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 10);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 12);
    EXPECT_EQ(pages.rowCount(), 13);
    EXPECT_EQ(name(12), QStringLiteral("pic13.jpg"));
    ASSERT_EQ(appended.size(), 3);
    EXPECT_EQ(appended.at(2).at(0).toInt(), 12);

    commands.sortByColumn(PicturePageModel::OriginalName);
    PictureRecord r14, r15;
    r14.id = add(14);
    r15.id = add(15);
    pages.addNewestPicture(r14);
    pages.addNewestPicture(r15);
    EXPECT_EQ(pages.rowCount(), 15);
    EXPECT_EQ(name(0), QStringLiteral("pic1.jpg"));
    EXPECT_EQ(name(1), QStringLiteral("pic10.jpg"));
    EXPECT_EQ(name(5), QStringLiteral("pic14.jpg"));
}

// The filter's pages while a run adds pictures and the user deletes and
// ticks: only passing pictures count, each once, and a page told of a
// change shows it on every page.
TEST_F(PicturePages, FilteredPagesFollowNewDeletedAndTickedPictures)
{
    for (int i = 1; i <= 5; ++i)
        add(i, i % 2 ? "http://site.example/Keep/" : "http://site.example/drop/");
    pages.setPageSize(2);
    pages.setFilter(QStringLiteral("keep"));
    EXPECT_EQ(pages.pictureCount(), 3); // 1, 3, 5
    EXPECT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(names(), (QStringList{"pic1.jpg", "pic3.jpg"}));

    QSignalSpy appended(&pages, &PicturePageModel::newestPictureAppended);
    add(6, "http://site.example/drop/");
    pages.addNewestPicture(*store.pictureAt(5));
    EXPECT_EQ(appended.size(), 0);
    EXPECT_EQ(pages.pictureCount(), 3);
    add(7, "http://site.example/keep/");
    pages.addNewestPicture(*store.pictureAt(6));
    pages.addNewestPicture(*store.pictureAt(6)); // told twice, shown once
    EXPECT_EQ(pages.pictureCount(), 4);
    // The user reads page 1: it stays.
    EXPECT_EQ(pages.currentPage(), 1);
    EXPECT_EQ(names(), (QStringList{"pic1.jpg", "pic3.jpg"}));
    EXPECT_EQ(appended.size(), 0);
    pages.showPage(Command::Last);
    EXPECT_EQ(names(), (QStringList{"pic5.jpg", "pic7.jpg"}));

    commands.setAllChecked(true);
    ASSERT_TRUE(commands.deletePicture(0)); // pic5
    pages.showPage(Command::First);
    EXPECT_EQ(pages.pictureCount(), 3);
    EXPECT_TRUE(pages.index(1, 0).data(PicturePageModel::CheckedRole).toBool());
    pages.showPage(Command::Last);
    EXPECT_EQ(names(), QStringList{"pic7.jpg"});

    // Cleared: the whole search again, its counts from the store.
    pages.setFilter(QStringLiteral("  "));
    EXPECT_EQ(pages.pictureCount(), 6);
    EXPECT_EQ(pages.currentPage(), 1);
}

TEST_F(PicturePages, ShortNames)
{
    const struct
    {
        const char *name;
        const char *shown;
    } cases[] = {
        {"abcdefghijklmnopqrstuvwxy", "abcdef...pqrstuvwxy"},
        {"abcdefghijklmnopqrs", "abcdefghijklmnopqrs"}, // 19: as it is
        {"abcdefghijklmnopqrst", "abcdef...klmnopqrst"}, // 20: shortened
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PicturePageModel::shortName(QString::fromLatin1(c.name)), QString::fromLatin1(c.shown)) << c.name;
}

TEST_F(PicturePages, ColumnClicksSortThenGoBackToSavingOrder)
{
    add(1, "d/", QStringLiteral("b.jpg"));
    add(2, "d/", QStringLiteral("c.jpg"));
    add(3, "d/", QStringLiteral("a.jpg"));
    pages.setPageSize(2);
    pages.showSearchPictures();
    pages.showPage(Command::Last);
    auto pictureNames = [&] {
        QStringList shown;
        for (int row = 0; row < pages.rowCount(); ++row)
            shown << pages.recordAt(row)->pictureName;
        return shown;
    };

    EXPECT_EQ(commands.sortByColumn(PicturePageModel::PictureName), PicturePageModel::PictureName);
    EXPECT_EQ(pages.currentPage(), 1);
    EXPECT_EQ(pictureNames(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_FALSE(commands.sortDescending());
    // The second click: the other way round.
    EXPECT_EQ(commands.sortByColumn(PicturePageModel::PictureName), PicturePageModel::PictureName);
    EXPECT_TRUE(commands.sortDescending());
    EXPECT_EQ(pictureNames(), (QStringList{QStringLiteral("c.jpg"), QStringLiteral("b.jpg")}));
    // The third: saving order, no arrow.
    EXPECT_EQ(commands.sortByColumn(PicturePageModel::PictureName), -1);
    EXPECT_EQ(pictureNames(), (QStringList{QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    // Size orders by the number.
    EXPECT_EQ(commands.sortByColumn(PicturePageModel::Size), PicturePageModel::Size);
    EXPECT_EQ(pictureNames(), (QStringList{QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    // Height takes away the arrow and keeps the order.
    EXPECT_EQ(commands.sortByColumn(PicturePageModel::Height), -1);
    EXPECT_EQ(store.pictureOrder(), QStringLiteral("Listview1_SizeIndex"));
}

TEST_F(PicturePages, TicksAreWrittenToTheStoreAcrossPages)
{
    for (int i = 1; i <= 60; ++i)
        add(i, i % 2 ? "http://site.example/odd/" : "http://site.example/even/");
    pages.setCheckBoxesShown(true);
    pages.showSearchPictures();
    auto storedTicks = [&] {
        int ticked = 0;
        for (const PictureWithPair &row : store.picturesWithPairs())
            ticked += row.picture.ticked;
        return ticked;
    };

    commands.toggleChecked(1);
    EXPECT_EQ(store.pictureAt(1)->ticked, 1);
    EXPECT_EQ(pages.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // A view's check box goes the same way.
    QObject::connect(&pages, &PicturePageModel::checkRequested,
                     [&](int row, bool checked) { commands.setChecked(row, checked); });
    EXPECT_TRUE(pages.setData(pages.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(store.pictureAt(1)->ticked, 0);

    commands.setCheckedInDirectory(0, true); // odd ones, on both pages
    EXPECT_EQ(storedTicks(), 30);
    pages.showPage(Command::Next);
    EXPECT_TRUE(pages.index(0, 0).data(PicturePageModel::CheckedRole).toBool()); // pic31
    EXPECT_FALSE(pages.index(1, 0).data(PicturePageModel::CheckedRole).toBool());
    commands.setCheckedInDirectory(0, false);
    EXPECT_EQ(storedTicks(), 0);

    commands.setAllChecked(true);
    EXPECT_EQ(storedTicks(), 60);
    EXPECT_TRUE(pages.index(29, 0).data(PicturePageModel::CheckedRole).toBool());
    commands.setAllChecked(false);
    EXPECT_EQ(storedTicks(), 0);
}

TEST_F(PicturePages, FailedAddressesWaitAgainForContinue)
{
    parameters.maxLevel = 3;
    store.appendFailure("http://site.example/p.jpg", QStringLiteral("HTTP 404"));
    store.appendFailure("http://site.example/page.html", QStringLiteral("time-out"));
    store.appendWaitingPicture("http://site.example/waiting.jpg", "x");
    // An error page is read for its links, so it counts as fetched.
    store.appendFetchedPage("http://site.example/page.html");
    // A refusal would come out the same: it stays listed.
    const FailedAddress refused{"http://site.example/big.jpg", QStringLiteral("refused by the size limits (9 bytes)"),
                                AddressEnd::RefusedBySize};
    store.appendFailure(refused.url, refused.reason, refused.kind);
    store.appendFailure("http://site.example/setup.exe", QStringLiteral("refused"));
    counters.restore({0, 1, 0, 2, 0});

    EXPECT_EQ(commands.retryFailures(), 2);
    EXPECT_EQ(store.failures(),
              (QList<FailedAddress>{refused, {"http://site.example/setup.exe", QStringLiteral("refused")}}));
    EXPECT_FALSE(store.pageFetched("http://site.example/page.html"));
    EXPECT_EQ(store.waitingPictureCount(), 2);
    ASSERT_EQ(store.waitingPageCount(), 1);
    const WaitingPage page = *store.firstWaitingPage();
    EXPECT_EQ(page.url, "http://site.example/page.html");
    EXPECT_EQ(page.level, 3);
    // Both leave the failed count: pages count there as pictures do.
    EXPECT_EQ(counters.text(), QStringLiteral("1:2->0:0"));
    EXPECT_TRUE(display.states.continueEnabled);

    // Not while a search runs.
    store.appendFailure("http://site.example/q.jpg", QStringLiteral("HTTP 500"));
    state.phase.begin(false);
    EXPECT_EQ(commands.retryFailures(), 0);
    EXPECT_EQ(store.failures().size(), 3);
}

} // namespace

namespace {
// A thumbnail is called by its name on the web (a saved name may carry a
// time stamp); the tooltip tells the rest; sizes read in the user's locale.
TEST(PictureCaptions, NameOnTheWebSizeInUnitsAndTheWholeInTheTooltip)
{
    PictureRecord r;
    r.originalName = "blur%20background.png";
    r.webDirectory = "http://site.example/img/";
    r.pictureName = QStringLiteral("blur background-2026-12-14-05-00-14.png");
    r.size = 1468006;
    r.width = 1300;
    r.height = 940;
    EXPECT_EQ(PicturePageModel::captionOf(r), QStringLiteral("blur background.png"));
    const QString tip = PicturePageModel::toolTipOf(r);
    for (const QString &part : {r.pictureName, QStringLiteral("1300 × 940 pixels"),
                                QStringLiteral("http://site.example/img/blur%20background.png")})
        EXPECT_TRUE(tip.contains(part)) << tip.toStdString();
    r.originalName.clear();
    EXPECT_EQ(PicturePageModel::captionOf(r), r.pictureName);

    const QLocale before;
    const std::pair<QLocale::Language, QStringList> cases[] = {
        {QLocale::English, {QStringLiteral("512 bytes"), QStringLiteral("2 kB"), QStringLiteral("1.4 MB")}},
        {QLocale::German, {QStringLiteral("512 Bytes"), QStringLiteral("2 kB"), QStringLiteral("1,4 MB")}},
    };
    for (const auto &[language, shown] : cases) {
        QLocale::setDefault(QLocale(language));
        EXPECT_EQ((QStringList{PicturePageModel::sizeText(512), PicturePageModel::sizeText(2000),
                               PicturePageModel::sizeText(1468006)}),
                  shown);
    }
    QLocale::setDefault(before);
}
} // namespace

// A picture's file has its name only once its group is committed. The
// gallery follows the announcements: a picture queued after the one
// announced was read too, and its thumbnail, asked for before its file had
// a name, stayed blank.
TEST_F(PicturePages, TheNewestPicturesShownAreTheCommittedOnesOnly)
{
    store.setGroupCommitDelay(600000); // only the test commits
    pages.showSearchPictures();
    PictureRecord first;
    first.id = add(1);
    store.commitGroup();
    first = view.pictureAt(0).value();
    add(2); // queued, its group not committed
    pages.addNewestPicture(first);
    EXPECT_EQ(names(), QStringList{QStringLiteral("pic1.jpg")});
    store.commitGroup();
    pages.addNewestPicture(view.pictureAt(1).value());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("pic1.jpg"), QStringLiteral("pic2.jpg")}));
}
