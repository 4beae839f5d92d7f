/*
 * Tests SearchHistory, an item model of searches kept in his.dat as CRLF-ended pairs of lines, an
 * icon number and then a name, with a store file named after each search beside it. Every test
 * points the history at a fresh mysearch folder in its own sandbox. QAbstractItemModelTester
 * watches the model and fails fatally on any broken model rule during every change. The tests
 * cover saving and reading back, trimming to capacity, rebuilding a damaged file from the stores,
 * store removal through an injected remover, and saving through a FileSaver whose sync can be held
 * back.
 */
#include "history/searchhistory.h"
#include "platform/filesaver.h"

#include "support/gate.h"
#include "support/sandbox.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class SearchHistoryTest : public ::testing::Test
{
protected:
    // The folder is created and set before any test body runs, so loads and saves go to the
    // sandbox from the start.
    SearchHistoryTest()
    {
        folder = sandbox.path() + QStringLiteral("/mysearch/");
        QDir().mkpath(folder);
        history.setMysearchFolder(folder);
    }

    // Writes his.dat into the same folder the history reads from.
    QString writeHisDat(const QByteArray &content) const
    {
        return sandbox.writeFile(QStringLiteral("mysearch/his.dat"), content);
    }

    // Creates name.dat, so trimming and rebuilding have a store file to find or delete. Its
    // content is not a real store.
    void touchStore(const QString &name) const
    {
        sandbox.writeFile(QStringLiteral("mysearch/") + name + QStringLiteral(".dat"), "store");
    }

    bool storeExists(const QString &name) const { return QFile::exists(folder + name + QStringLiteral(".dat")); }

    Sandbox sandbox;
    QString folder;
    SearchHistory history;
    // Declared after history, so it is built once the model exists and is destroyed before it.
    QAbstractItemModelTester tester{&history, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(SearchHistoryTest, hisDatRoundTripsNamesAndIconsWithCrlfLines)
{
    history.addSearchNode(QStringLiteral("Cats"), 14);
    history.addSearchNode(QString::fromUtf8("Caf\xc3\xa9 (2)"), 16);
    // A search with no name is still written, as an empty name line, which is why the expected
    // file ends "12\r\n\r\n".
    history.addSearchNode(QString(), 12);
    EXPECT_TRUE(history.historyChanged());
    ASSERT_TRUE(history.saveSearchHistoryIfChanged());
    EXPECT_FALSE(history.historyChanged());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("mysearch/his.dat")),
              QByteArray("14\r\nCats\r\n16\r\nCaf\xc3\xa9 (2)\r\n12\r\n\r\n"));

    SearchHistory reread;
    // Marking the fresh history changed before loading shows that loading itself clears the flag.
    reread.markChanged();
    reread.setMysearchFolder(folder);
    reread.loadSearchHistory();
    EXPECT_FALSE(reread.historyChanged());
    ASSERT_EQ(reread.searchCount(), 3);
    EXPECT_EQ(reread.searchNames(), history.searchNames());
    EXPECT_EQ(reread.searchAt(0)->imageIndex(), 14);
    // Nothing runs while his.dat is read: a search left running by a crash
    // is shown stopped, ready to be continued.
    EXPECT_EQ(reread.searchAt(1)->imageIndex(), 15);
    EXPECT_EQ(reread.searchAt(2)->text(), QString());
}

TEST_F(SearchHistoryTest, loadingReadsPairsOfLinesAndKeepsTheNewestWithinCapacity)
{
    struct Case
    {
        QByteArray file;
        QStringList names;
        QList<int> images;
    };
    // A "running" icon comes back one lower, so 13 reads as 12, the way 16 reads as 15. Icon 20 is
    // kept. An empty file gives no search, since no store lies beside it yet.
    const Case cases[] = {
        {"14\r\nDogs\r\n", {QStringLiteral("Dogs")}, {14}},
        {"13\r\nRunning\r\n20\r\nLast\r\n", {QStringLiteral("Running"), QStringLiteral("Last")}, {12, 20}},
        {"", {}, {}},
    };
    for (const Case &c : cases) {
        writeHisDat(c.file);
        history.loadSearchHistory();
        EXPECT_EQ(history.searchNames(), c.names) << c.file.toStdString();
        for (int i = 0; i < c.images.size(); ++i)
            EXPECT_EQ(history.searchAt(i)->imageIndex(), c.images[i]);
    }

    // Twelve searches, each with a store, are read under a capacity of ten.
    QByteArray twelve;
    for (int i = 1; i <= 12; ++i) {
        twelve += "14\r\nS" + QByteArray::number(i) + "\r\n";
        touchStore(QStringLiteral("S%1").arg(i));
    }
    writeHisDat(twelve);
    history.setCapacity(10);
    history.loadSearchHistory();
    // Only the newest ten, S3 to S12, are kept, yet S1.dat and S2.dat stay on disk: loading trims
    // without deleting stores.
    ASSERT_EQ(history.searchCount(), 10);
    EXPECT_EQ(history.searchAt(0)->text(), QStringLiteral("S3"));
    EXPECT_EQ(history.lastSearch()->text(), QStringLiteral("S12"));
    EXPECT_TRUE(storeExists(QStringLiteral("S1")));
    EXPECT_TRUE(storeExists(QStringLiteral("S2")));

    // A missing his.dat loads as an empty history, replacing the ten read before.
    QFile::remove(folder + QStringLiteral("his.dat"));
    history.loadSearchHistory();
    EXPECT_EQ(history.searchCount(), 0);
}

// A damaged or emptied his.dat is kept aside, and the searches come back
// from the stores beside it, oldest store first, with the icons the stores
// give; the rebuilt history is written at once.
TEST_F(SearchHistoryTest, aDamagedOrEmptyHisDatIsKeptAsideAndRebuiltFromTheStores)
{
    struct Case
    {
        const char *what;
        QByteArray file;
        QString said;
    };
    // Empty and whitespace-only files count as empty. A non-numeric icon, a number that is no
    // search icon, an unpaired last line, or a name holding a NUL and invalid UTF-8 count as
    // damaged. The explicit length of 10 keeps the bytes after the NUL.
    const Case cases[] = {
        {"empty", "", QStringLiteral("empty")},
        {"blank", "\r\n  \r\n", QStringLiteral("empty")},
        {"icon not a number", "x\r\nOne\r\n", QStringLiteral("damaged")},
        {"no search icon", "999\r\nOne\r\n", QStringLiteral("damaged")},
        {"name missing", "14\r\nOne\r\n14", QStringLiteral("damaged")},
        {"binary name", QByteArray("14\r\nO\0\xff\xfe\r\n", 10), QStringLiteral("damaged")},
    };
    for (const Case &c : cases) {
        // Each case gets its own sandbox, so one case's set-aside copy and stores never reach the
        // next.
        Sandbox box;
        const QString mysearch = box.path() + QStringLiteral("/mysearch/");
        const QDateTime old = QDateTime::currentDateTime().addDays(-2);
        const QString first = box.writeFile(QStringLiteral("mysearch/Older.dat"), "store");
        const QString second = box.writeFile(QStringLiteral("mysearch/Newer.dat"), "store");
        box.writeFile(QStringLiteral("mysearch/notastore.dat"), "junk");
        // Older is dated two days back and Newer one minute later. Name order would put Newer
        // first, so the expected order shows that the rebuild follows modification time.
        for (const auto &[path, age] : {std::pair{first, old}, std::pair{second, old.addSecs(60)}}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.setFileTime(age, QFileDevice::FileModificationTime);
        }
        box.writeFile(QStringLiteral("mysearch/his.dat"), c.file);

        SearchHistory rebuilt;
        rebuilt.setMysearchFolder(mysearch);
        // The reader gives each file's icon. Returning nullopt, as it does for notastore.dat,
        // keeps that file out of the rebuilt history.
        rebuilt.setStoreImageReader([](const QString &path) -> std::optional<int> {
            if (path.endsWith(QStringLiteral("/Older.dat")))
                return 14;
            if (path.endsWith(QStringLiteral("/Newer.dat")))
                return 17;
            return std::nullopt;
        });
        const QString note = rebuilt.loadSearchHistory();
        EXPECT_EQ(rebuilt.searchNames(), (QStringList{QStringLiteral("Older"), QStringLiteral("Newer")})) << c.what;
        ASSERT_EQ(rebuilt.searchCount(), 2) << c.what;
        EXPECT_EQ(rebuilt.searchAt(0)->imageIndex(), 14);
        EXPECT_EQ(rebuilt.searchAt(1)->imageIndex(), 17);
        EXPECT_EQ(box.readFile(QStringLiteral("mysearch/his.dat")), "14\r\nOlder\r\n17\r\nNewer\r\n") << c.what;
        // The rebuilt history is already written, so nothing is left to save.
        EXPECT_FALSE(rebuilt.historyChanged());

        // The original bytes are kept in exactly one file whose name starts with his.dat.damaged-.
        const QStringList aside = QDir(mysearch).entryList({QStringLiteral("his.dat.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << c.what;
        EXPECT_EQ(box.readFile(QStringLiteral("mysearch/") + aside.first()), c.file) << c.what;
        // The returned note gives the kind of fault, the full path of the copy set aside, and how
        // many searches were rebuilt.
        EXPECT_TRUE(note.contains(c.said)) << note.toStdString();
        EXPECT_TRUE(note.contains(mysearch + aside.first())) << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("2 searches"))) << note.toStdString();
    }
}

// An empty his.dat with no store beside it is a history with no search:
// nothing is kept aside or said.
TEST_F(SearchHistoryTest, anEmptyHisDatWithoutStoresIsAnEmptyHistory)
{
    writeHisDat("");
    // This reader would accept any store, but with no store present nothing is rebuilt. An empty
    // note and his.dat alone in the folder show that nothing was set aside.
    history.setStoreImageReader([](const QString &) { return std::optional<int>(14); });
    EXPECT_EQ(history.loadSearchHistory(), QString());
    EXPECT_EQ(history.searchCount(), 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("his.dat")});
}

TEST_F(SearchHistoryTest, aFullHistoryDropsTheOldestSearchAndItsStoreBeforeAdding)
{
    history.setCapacity(18);
    for (int i = 1; i <= 18; ++i) {
        touchStore(QStringLiteral("S%1").arg(i));
        history.addSearchNode(QStringLiteral("S%1").arg(i), 14);
    }
    EXPECT_TRUE(storeExists(QStringLiteral("S1")));
    // The oldest search is made both current and selected, so the next add drops a node the
    // history is pointing at.
    history.setCurrentSearchNode(history.searchAt(0));
    history.setSelectedNode(history.searchAt(0));

    // Adding a nineteenth search drops S1 and deletes S1.dat, so the count stays at 18. The
    // current search moves to the new node, while the selection is cleared.
    SearchHistoryNode *added = history.addSearchNode(QStringLiteral("None"), 13);
    EXPECT_EQ(history.searchCount(), 18);
    EXPECT_EQ(history.searchAt(0)->text(), QStringLiteral("S2"));
    EXPECT_EQ(history.lastSearch(), added);
    EXPECT_EQ(history.currentSearchNode(), added);
    EXPECT_EQ(history.selectedNode(), nullptr); // the selected node was the one dropped
    EXPECT_FALSE(storeExists(QStringLiteral("S1")));
    EXPECT_TRUE(storeExists(QStringLiteral("S2")));
    EXPECT_TRUE(history.historyChanged());
}

TEST_F(SearchHistoryTest, storeRemovalGoesThroughTheRemoverAndStaysInTheFolder)
{
    QStringList removed;
    // The remover only records paths, so the test sees which stores would go without any file
    // being touched.
    history.setStoreRemover([&removed](const QString &path) { removed.append(path); });
    history.setCapacity(10);
    // An older his.dat may list a search named "his", whose store would be
    // his.dat itself.
    writeHisDat("14\r\n../../evil\r\n14\r\nHis\r\n14\r\nB\r\n");
    history.loadSearchHistory();
    // A name leading out of the folder, and "His", whose store would be his.dat itself, both get
    // no store path. The root has none either.
    EXPECT_EQ(history.storePathOf(history.searchAt(0)), QString());
    EXPECT_EQ(history.storePathOf(history.searchAt(1)), QString());
    EXPECT_EQ(history.storePathOf(history.searchAt(2)), folder + QStringLiteral("B.dat"));
    EXPECT_EQ(history.storePathOf(history.mySearchRoot()), QString());

    // Three loaded plus seven added fills the capacity of ten, so each of the next three adds
    // drops the oldest search.
    for (int i = 0; i < 7; ++i)
        history.addSearchNode(QStringLiteral("N%1").arg(i), 12);
    history.addSearchNode(QStringLiteral("X"), 12); // drops "../../evil": nothing to remove
    history.addSearchNode(QStringLiteral("Y"), 12); // drops "His": nothing to remove
    history.addSearchNode(QStringLiteral("Z"), 12); // drops "B"
    EXPECT_EQ(removed, QStringList{folder + QStringLiteral("B.dat")});
}

TEST_F(SearchHistoryTest, changesSetHistoryChangedAndRemovalClearsTheCurrentSearch)
{
    SearchHistoryNode *a = history.addSearchNode(QStringLiteral("None"), 13);
    ASSERT_TRUE(history.saveSearchHistoryIfChanged());

    history.setNodeText(a, QStringLiteral("Cats"));
    EXPECT_TRUE(history.historyChanged());
    ASSERT_TRUE(history.saveSearchHistoryIfChanged());
    history.setNodeImage(a, 14);
    EXPECT_TRUE(history.historyChanged());
    ASSERT_TRUE(history.saveSearchHistoryIfChanged());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("mysearch/his.dat")), QByteArray("14\r\nCats\r\n"));

    // The search sits under mySearchRoot and gives its name for the display role and its icon for
    // ImageIndexRole. It cannot be edited in place, while deletedRoot accepts drops.
    const QModelIndex at = history.indexOfNode(a);
    EXPECT_EQ(history.data(at).toString(), QStringLiteral("Cats"));
    EXPECT_EQ(history.data(at, SearchHistory::ImageIndexRole).toInt(), 14);
    EXPECT_EQ(history.nodeAt(at.parent()), history.mySearchRoot());
    EXPECT_FALSE(history.flags(at) & Qt::ItemIsEditable);
    EXPECT_TRUE(history.flags(history.indexOfNode(history.deletedRoot())) & Qt::ItemIsDropEnabled);

    ASSERT_EQ(history.currentSearchNode(), a);
    // Removing the current search leaves no current search and marks the history changed.
    history.removeSearchNode(a);
    EXPECT_EQ(history.currentSearchNode(), nullptr);
    EXPECT_TRUE(history.historyChanged());
}

TEST_F(SearchHistoryTest, aFailedSaveKeepsTheChangeToSaveLater)
{
    history.addSearchNode(QStringLiteral("A"), 12);
    // A save into a folder that does not exist fails. The change flag stays set, so the next save,
    // once the folder is good again, writes it.
    history.setMysearchFolder(sandbox.path() + QStringLiteral("/missing/"));
    EXPECT_FALSE(history.saveSearchHistoryIfChanged());
    EXPECT_TRUE(history.historyChanged());
    history.setMysearchFolder(folder);
    EXPECT_TRUE(history.saveSearchHistoryIfChanged());
    EXPECT_FALSE(history.historyChanged());
}

// With a saver his.dat is read back by the next program as soon as the save
// returns, though its sync waits: a search killed just after it was named
// is found and continued.
TEST_F(SearchHistoryTest, aSaveThroughTheSaverIsInTheFileBeforeItsSync)
{
    Gate syncing;
    // The sync waits at the gate, so the file can be read while its sync is still held.
    FileSaver saver({}, [&](const UnsyncedFile &file, QString *reason) {
        syncing.pass();
        return syncFileData(file, reason);
    });
    history.setSaver(&saver);
    history.addSearchNode(QStringLiteral("Cats"), 14);
    ASSERT_TRUE(history.saveSearchHistoryIfChanged());
    EXPECT_FALSE(history.historyChanged());

    SearchHistory next;
    next.setMysearchFolder(folder);
    // A second history reads his.dat while the sync is still held and already finds the search.
    next.loadSearchHistory();
    EXPECT_EQ(next.searchNames(), QStringList{QStringLiteral("Cats")});
    // Opening the gate lets the sync finish, after which flush reports nothing.
    syncing.open();
    EXPECT_TRUE(saver.flush().isEmpty());
}
