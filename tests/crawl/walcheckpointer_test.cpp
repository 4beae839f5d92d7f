#include "store/searchstore.h"
#include "store/sqliteconnection.h"
#include "store/storecloser.h"
#include "store/storeschema.h"
#include "store/walcheckpointer.h"
#include "support/sandbox.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {
// Pages the log holds now, as a passive checkpoint of the writer reports
// them (one that finds everything copied copies nothing).
int logFrames(SqliteConnection &writer)
{
    int frames = -1;
    int copied = -1;
    sqlite3_wal_checkpoint_v2(writer.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
    return frames;
}

void writeRows(SqliteConnection &writer, int rows)
{
    SqliteSavepoint transaction(writer);
    for (int i = 0; i < rows; ++i)
        writer.exec("INSERT INTO T_Listbox9 (Url) VALUES (hex(randomblob(200)))");
    transaction.commit();
}
} // namespace

// The copy into the file happens on the thread, not in the commit that
// crossed the bound, and the writer's next transaction then starts the log
// from its beginning instead of growing it.
TEST(WalCheckpointer, theThreadCopiesTheLogAndTheWriterThenStartsItAnew)
{
    Sandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/s.dat");
    SqliteConnection writer = createStoreFile(path);
    {
        WalCheckpointer checkpointer(path, 64);
        checkpointer.watch(writer.handle());
        const qint64 fileBefore = QFileInfo(path).size();

        writeRows(writer, 30); // a few pages: below the bound, nothing asked
        EXPECT_EQ(checkpointer.finished(), 0u);
        EXPECT_EQ(QFileInfo(path).size(), fileBefore);

        writeRows(writer, 2000); // far past the bound in one commit
        checkpointer.waitFor(1);
        EXPECT_GT(QFileInfo(path).size(), fileBefore);

        writeRows(writer, 1);
        EXPECT_LT(logFrames(writer), 64);
        WalCheckpointer::unwatch(writer.handle());
    }
    EXPECT_EQ(writer.queryNumber("SELECT count(*) FROM T_Listbox9"), 2031);
}

// A store closed while its thread may still be copying keeps every row, and
// its close, the last, removes the log as it always did.
TEST(WalCheckpointer, aStoreClosedMidCopyKeepsEverythingAndLeavesNoLog)
{
    Sandbox sandbox;
    const QString path = SearchStore::storePath(sandbox.path() + QStringLiteral("/"), QStringLiteral("None"));
    SearchStore store;
    store.createSearchStore(path);
    store.setGroupCommitDelay(1000);
    for (int group = 0; group < 6; ++group) {
        for (int i = 0; i < 2000; ++i)
            store.appendWaitingPicture("http://h/" + QByteArray::number(group) + "/" + QByteArray::number(i) + ".jpg",
                                       QByteArray(4000, 'r')); // two pages or more each: the thread's bound is passed
        store.commitGroup();
    }
    store.closeSearchStore();
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));

    store.openSearchStore(path);
    EXPECT_EQ(store.waitingPictureCount(), 12000);
    EXPECT_TRUE(store.isWaitingOrListed("http://h/5/1999.jpg"));
}

namespace {
// A store with a log of several thousand pages left to copy at its close.
void fillLog(SearchStore &store, const QString &prefix)
{
    store.setGroupCommitDelay(1000);
    for (int i = 0; i < 3000; ++i)
        store.appendWaitingPicture("http://h/" + prefix.toUtf8() + "/" + QByteArray::number(i) + ".jpg",
                                   QByteArray(4000, 'r'));
    store.commitGroup();
}
} // namespace

// A store closed in the background is opened again at once with every row
// (the opening waits for the copy), and the close still removes the log.
TEST(StoreCloser, aStoreClosedInTheBackgroundReopensWholeAndLeavesNoLog)
{
    Sandbox sandbox;
    const QString path = SearchStore::storePath(sandbox.path() + QStringLiteral("/"), QStringLiteral("Cats"));
    SearchStore store;
    store.createSearchStore(path);
    fillLog(store, QStringLiteral("a"));
    store.closeSearchStoreInBackground();
    EXPECT_FALSE(store.isOpen());

    store.openSearchStore(path);
    EXPECT_EQ(store.waitingPictureCount(), 3000);
    store.closeSearchStoreInBackground();
    waitForStoreClose(path);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
}

// A store made under the name of one still closing in the background keeps
// its own log: the old close can no longer remove it, nor copy into it.
TEST(StoreCloser, aStoreMadeUnderTheNameOfOneStillClosingKeepsItsRows)
{
    Sandbox sandbox;
    const QString path = SearchStore::storePath(sandbox.path() + QStringLiteral("/"), QStringLiteral("None"));
    SearchStore store;
    store.createSearchStore(path);
    fillLog(store, QStringLiteral("old"));
    store.closeSearchStoreInBackground();

    SearchStore::deleteSearchStoreFile(path);
    store.createSearchStore(path);
    store.setGroupCommitDelay(0);
    store.appendWaitingPicture("http://h/new.jpg", "n");
    waitForStoreClose(path); // the old close, had it run on, is over
    SearchStore reader;
    reader.openSearchStoreToRead(path);
    EXPECT_EQ(reader.waitingPictureCount(), 1);
    EXPECT_TRUE(reader.isWaitingOrListed("http://h/new.jpg"));
    EXPECT_FALSE(reader.isWaitingOrListed("http://h/old/0.jpg"));
}
