// The store's writer thread as the crawl meets it: writes queued by the
// event loop are read back at once, kept by the thread's own commit, and
// what waits for them runs on the event loop only then (a file's rename on
// the committing thread, before the event loop hears); a group the thread
// cannot commit is reported, and nothing queued after it is kept.

#include "store/searchstore.h"
#include "store/sqliteconnection.h"
#include "store/sqliteerror.h"
#include "store/storenames.h"
#include "store/storeschema.h"
#include "store/storesession.h"
#include "store/storewriter.h"
#include "support/filesizelimit.h"
#include "support/sandbox.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

PictureRecord picture(const QByteArray &name)
{
    PictureRecord r;
    r.originalName = name;
    r.webDirectory = "http://h/";
    r.pictureName = QString::fromUtf8(name);
    r.diskDirectory = QStringLiteral("/pics/mypic/");
    r.size = 1000;
    r.type = UrlJpeg;
    return r;
}

// What another process would find in the file: only what is committed.
qint64 committedRows(const QString &path, const char *table)
{
    SqliteConnection reader(path, SqliteConnection::Mode::OpenExisting);
    return reader.queryNumber((QByteArray("SELECT count(*) FROM ") + table).constData());
}

class StoreWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.createSearchStore(path);
        store.setGroupCommitDelay(kGroupMs);
    }

    static constexpr int kGroupMs = 30;
    Sandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/s.dat");
    SearchStore store;
};

TEST_F(StoreWriterTest, QueuedWritesAreReadBackAtOnceAndKeptByTheThreadsOwnCommit)
{
    store.appendWaitingPicture("http://h/b.jpg", "b");
    store.appendWaitingPicture("http://h/a.jpg", "a");
    const qint64 page = store.appendWaitingPage("http://h/p.html", "p", 1);
    store.takeWaitingPage(page);
    const std::optional<WaitingPicture> first = store.firstWaitingPicture();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->url, "http://h/a.jpg");
    store.takeWaitingPicture(first->id);
    const qint64 saved = store.appendPicture(picture("a.jpg"), "pair a", first->id);
    // A delete that finds nothing: the count it expected is corrected.
    store.deleteWaitingPicture(first->id);
    // A file's rename needs nothing of the event loop: the thread that
    // commits runs it, with the record already in the file, and before the
    // event loop hears of the commit.
    std::atomic<qint64> rowsAtStep{-1};
    std::atomic<bool> stepOffEventLoop{false};
    const std::thread::id eventLoop = std::this_thread::get_id();
    store.afterCommitOnAnyThread([&, eventLoop] {
        rowsAtStep = committedRows(path, "T_Listview1");
        stepOffEventLoop = std::this_thread::get_id() != eventLoop;
    });
    bool kept = false;
    bool stepBeforeKept = false;
    store.announceAfterCommit([&] {
        kept = true;
        stepBeforeKept = rowsAtStep >= 0;
    });

    // Counted at once, and seen by every read of the store.
    EXPECT_EQ(store.waitingPictureCount(), 1);
    EXPECT_EQ(store.pictureCount(), 1);
    EXPECT_TRUE(store.pictureSaved("http://h/a.jpg"));
    EXPECT_FALSE(store.firstWaitingPage().has_value()); // taken
    EXPECT_EQ(store.picturesAfter(0, 10).value(0).id, saved);
    EXPECT_FALSE(kept);

    // Nobody asks for the commit: the thread makes it when the group's
    // time is up, and the event loop hears of it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return kept; }, 10000));
    EXPECT_TRUE(stepBeforeKept);
    EXPECT_TRUE(stepOffEventLoop);
    EXPECT_EQ(rowsAtStep, 1);
    EXPECT_EQ(committedRows(path, "T_Listview1"), 1);
    EXPECT_EQ(committedRows(path, "T_Listbox7"), 1);
    EXPECT_EQ(store.waitingPictureCount(), 1);
    EXPECT_EQ(store.waitingPageCount(), 1);
    EXPECT_TRUE(store.ledger().balanced());

    // Keys chosen ahead go on where the file's left off after reopening.
    store.closeSearchStore();
    store.openSearchStore(path);
    EXPECT_GT(store.appendPicture(picture("c.jpg"), "pair c"), saved);
    store.commitGroup();
    EXPECT_EQ(committedRows(path, "T_Listview1"), 2);
}

TEST_F(StoreWriterTest, AGroupTheThreadCannotCommitIsReportedAndNothingQueuedWithItIsKept)
{
    QSignalSpy failed(&store, &SearchStore::groupCommitFailed);
    store.appendWaitingPage("http://h/kept", "kept", 1);
    store.commitGroup();

    QStringList ran;
    std::atomic<int> stepsRan{0};
    {
        // A full disk: the log cannot grow past what it holds.
        const FileSizeLimit fullDisk(rlim_t(QFileInfo(path + QStringLiteral("-wal")).size()));
        ASSERT_TRUE(fullDisk.active());
        for (const char *name : {"http://h/lost1", "http://h/lost2"}) {
            store.appendWaitingPage(name, "lost", 1);
            store.afterCommit([&ran, name] { ran << QString::fromLatin1(name); });
            store.afterCommitOnAnyThread([&stepsRan] { ++stepsRan; });
        }
        ASSERT_TRUE(failed.wait(10000));
    }
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(stepsRan, 0);
    EXPECT_FALSE(store.isWaitingOrListed("http://h/lost1"));
    EXPECT_FALSE(store.isWaitingOrListed("http://h/lost2"));
    EXPECT_EQ(store.waitingPageCount(), 1);

    // The store goes on.
    store.appendWaitingPage("http://h/next", "next", 1);
    store.afterCommit([&ran] { ran << QStringLiteral("next"); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ran.isEmpty(); }, 10000));
    EXPECT_EQ(ran, QStringList{"next"});
    EXPECT_EQ(stepsRan, 0);
    EXPECT_EQ(failed.size(), 1);
    store.closeSearchStore();
    store.openSearchStore(path);
    EXPECT_EQ(store.waitingPageCount(), 2);
    EXPECT_TRUE(store.isWaitingOrListed("http://h/next"));
}

} // namespace

namespace {

// The crawl reads the waiting counts without taking the connection (it asks
// after every request): while the writer runs a queued delete, a count read
// must show the write's expected change, never the delete's own step before
// the expectation is undone (one record fewer: the run took the search as
// done and ended it with a record waiting).
TEST(StoreSessionCounts, ACountReadWhileAQueuedWriteRunsShowsItsExpectedChangeOnly)
{
    Sandbox sandbox;
    StoreSession session;
    session.setGroupDelay(30);
    session.open(createStoreFile(sandbox.path() + QStringLiteral("/s.dat")));
    ASSERT_EQ(session.count(StoreTable::WaitingPictures), 0);
    for (const char *url : {"http://h/a.jpg", "http://h/b.jpg"}) {
        session.write(
            [&session, url] {
                session.statement(AppendWaitingPictureSql)
                    .bind(1, QByteArray(url))
                    .bind(2, QByteArray("s"))
                    .bind(3, 0)
                    .run();
                session.added(StoreTable::WaitingPictures);
            },
            {{StoreTable::WaitingPictures, 1}});
    }
    EXPECT_EQ(session.count(StoreTable::WaitingPictures), 2);

    qint64 seenWhileRunning = -2;
    session.write(
        [&] {
            session.statement(DeleteWaitingPictureSql).bind(1, 1).run();
            session.removed(StoreTable::WaitingPictures);
            seenWhileRunning = session.count(StoreTable::WaitingPictures);
        },
        {{StoreTable::WaitingPictures, -1}});
    EXPECT_EQ(session.count(StoreTable::WaitingPictures), 1);
    session.commit();
    EXPECT_EQ(seenWhileRunning, 1);
    EXPECT_EQ(session.count(StoreTable::WaitingPictures), 1);
    session.close();
}

TEST(StoreSessionThreads, AThirdThreadIsRefusedLoudly)
{
    // Neither the event loop nor the writer: it would use the connection
    // unseen by both, and its reads would miss the queued writes.
    Sandbox sandbox;
    StoreSession session;
    session.setGroupDelay(30);
    session.open(createStoreFile(sandbox.path() + QStringLiteral("/s.dat")));
    bool refused = false;
    std::thread other([&] {
        try {
            const StoreSession::Hold held = session.hold();
        } catch (const std::logic_error &) {
            refused = true;
        }
    });
    other.join();
    EXPECT_TRUE(refused);
    // The event loop's own hold still works.
    {
        const StoreSession::Hold held = session.hold();
    }
    session.close();
}

TEST(StoreSessionGroups, AnOperationLeftHalfDoneGoesWithItsGroupAndAloneItTakesBackItself)
{
    // Inside the writer's group an operation takes no savepoint of its own:
    // what it did before it failed goes with the group, never into the file.
    // Outside a group its savepoint takes back only itself.
    Sandbox sandbox;
    StoreSession session;
    session.setGroupDelay(30);
    session.open(createStoreFile(sandbox.path() + QStringLiteral("/s.dat")));
    QString reported;
    session.onGroupFailed([&](const QString &reason) { reported = reason; });
    auto append = [&session](const char *url) {
        session.statement(AppendWaitingPictureSql).bind(1, QByteArray(url)).bind(2, QByteArray("s")).bind(3, 0).run();
    };
    auto failingHalfway = [&session, append] {
        SqliteSavepoint operation(session.connection());
        append("http://h/half.jpg");
        session.connection().exec("INSERT INTO nowhere VALUES (1)");
        operation.commit();
    };
    const char *const table = StoreNames::kWaitingPictures.stored.data();

    session.write([&] { append("http://h/before.jpg"); });
    session.write(failingHalfway);
    session.commit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reported.isEmpty(); }, 10000));
    EXPECT_EQ(committedRows(session.path(), table), 0);

    session.setGroupDelay(0);
    session.write([&] { append("http://h/alone.jpg"); });
    EXPECT_THROW(session.write(failingHalfway), SqliteError);
    EXPECT_EQ(committedRows(session.path(), table), 1);
    session.close();
}

TEST(StoreSessionGroups, AGroupLostBeforeARunBeganIsReportedLateWithoutEndingIt)
{
    // A group lost at the end of one run is reported through the event
    // loop, which may still be busy ending that run: when a quick Continue
    // has begun the next run by then, the late report must not end it (it
    // did, and the continued search saved nothing). A group lost during the
    // run still ends it.
    Sandbox sandbox;
    StoreSession session;
    session.setGroupDelay(30);
    session.open(createStoreFile(sandbox.path() + QStringLiteral("/s.dat")));
    QStringList reported;
    session.onGroupFailed([&](const QString &reason) { reported.append(reason); });
    const auto failing = [&session] { session.connection().exec("INSERT INTO nowhere VALUES (1)"); };

    session.write(failing);
    session.commit(); // lost; its report waits for the event loop
    session.markRunStart();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(reported.isEmpty()) << qPrintable(reported.join(QLatin1Char('\n')));

    session.write(failing);
    session.commit();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(reported.size(), 1);
    session.close();
}

TEST(StoreSessionHolds, AStepFailingAfterAHoldsCommitIsReportedAndTheStoreGoesOn)
{
    // The end of a hold commits and runs what waited for that commit: a
    // failure there must not leave the hold's destructor, where it would
    // end the program.
    Sandbox sandbox;
    StoreSession session;
    session.setGroupDelay(30);
    session.open(createStoreFile(sandbox.path() + QStringLiteral("/s.dat")));
    QString reported;
    session.onGroupFailed([&](const QString &reason) { reported = reason; });
    {
        const StoreSession::Hold held = session.hold();
        session.afterCommit([] { throw std::runtime_error("the picture could not take its name"); }, false);
    }
    EXPECT_EQ(reported, QStringLiteral("the picture could not take its name"));

    // The writer has the connection back: a queued write is kept.
    session.write(
        [&session] {
            session.statement(AppendWaitingPictureSql)
                .bind(1, QByteArray("http://h/a.jpg"))
                .bind(2, QByteArray("s"))
                .bind(3, 0)
                .run();
            session.added(StoreTable::WaitingPictures);
        },
        {{StoreTable::WaitingPictures, 1}});
    session.commit();
    EXPECT_EQ(committedRows(session.path(), StoreNames::kWaitingPictures.stored.data()), 1);
    session.close();
}

QString g_critical;
void keepCritical(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg)
        g_critical = message;
}

TEST(StoreSessionThreads, ASessionDroppedOnAThirdThreadSaysSoAndTheProgramGoesOn)
{
    // Its destructor's last commit is refused there; the refusal must not
    // leave the destructor, where it would end the program.
    Sandbox sandbox;
    auto session = std::make_unique<StoreSession>();
    session->setGroupDelay(30);
    session->open(createStoreFile(sandbox.path() + QStringLiteral("/s.dat")));
    g_critical.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepCritical);
    std::thread other([&] { session.reset(); });
    other.join();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_critical.contains(QStringLiteral("neither opened it nor writes it"))) << g_critical.toStdString();
}

} // namespace

TEST(SqliteSavepoints, AnOperationWhoseTransactionCouldNotEndLeavesNoneOpenAndTheNextOneIsKept)
{
    // A commit refused so that the savepoint can be neither released nor
    // rolled back to (here a write still in progress; in the program a full
    // disk at the wrong moment) must not leave its transaction open: every
    // later write of the connection would go into it and never reach the
    // file.
    Sandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/s.dat");
    SqliteConnection connection = createStoreFile(path);
    const QByteArray insert = QByteArray("INSERT INTO ") + StoreNames::kWaitingPictures.stored.data() + " ("
        + StoreNames::kUrl.stored.data() + ", " + StoreNames::kLinkRecord.stored.data() + ", "
        + StoreNames::kLevel.stored.data() + ") VALUES (?1, 's', 0)";
    SqliteStatement pending = connection.prepare(insert + " RETURNING id");
    {
        SqliteSavepoint operation(connection);
        ASSERT_TRUE(pending.bind(1, QByteArray("http://h/lost")).step());
        EXPECT_THROW(operation.commit(), SqliteError);
    }
    pending.reset();
    EXPECT_FALSE(connection.inTransaction());
    {
        SqliteSavepoint operation(connection);
        connection.prepare(insert).bind(1, QByteArray("http://h/kept")).run();
        operation.commit();
    }
    EXPECT_EQ(committedRows(path, StoreNames::kWaitingPictures.stored.data()), 1);
}

// A long queue is applied by the writer's thread before the group's time
// (left to it, the event loop's next read applied it all itself), and it is
// still committed with its group only.
TEST(StoreWriterEager, ALongQueueIsAppliedOnTheWritersThreadAndCommittedWithItsGroup)
{
    Sandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/e.dat");
    SqliteConnection connection = createStoreFile(path);
    connection.exec("CREATE TABLE t (n INTEGER)");
    std::mutex mutex;
    std::condition_variable applied;
    std::vector<std::thread::id> threads;
    {
        // A group time no test waits for: only the queue's length can wake
        // the thread before the writer is closed.
        StoreWriter writer(connection, 600000, [](const StoreWriter::Report &) { });
        for (std::uint64_t n = 1; n <= StoreWriter::kEagerWrites; ++n) {
            writer.enqueue(n, [&connection, &mutex, &applied, &threads, n] {
                connection.exec(QByteArray("INSERT INTO t VALUES (" + QByteArray::number(qulonglong(n)) + ")")
                                    .constData());
                std::lock_guard lock(mutex);
                threads.push_back(std::this_thread::get_id());
                applied.notify_all();
            });
        }
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(applied.wait_for(lock, std::chrono::seconds(30),
                                         [&] { return threads.size() == StoreWriter::kEagerWrites; }));
        }
        for (const std::thread::id &thread : threads)
            EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(writer.committedThrough(), 0u);
        EXPECT_EQ(committedRows(path, "t"), 0);
    } // closing commits the group
    EXPECT_EQ(committedRows(path, "t"), qint64(StoreWriter::kEagerWrites));
}

// The gallery counts a picture once its group is committed and its file
// named; before, it read rows whose files were still unnamed and kept
// blank thumbnails for them.
TEST_F(StoreWriterTest, TheGallerysCountWaitsForTheCommitThatNamesThePictures)
{
    store.setGroupCommitDelay(600000); // only the test commits
    store.appendPicture(picture("a.jpg"), "pair-a");
    store.appendPicture(picture("b.jpg"), "pair-b");
    EXPECT_EQ(store.pictureCount(), 2);
    EXPECT_EQ(store.announcedPictureCount(), 0);
    bool announced = false;
    store.announceAfterCommit([&] {
        announced = true;
        EXPECT_EQ(store.announcedPictureCount(), 2); // what the announcement's reader sees
    });
    store.commitGroup();
    EXPECT_TRUE(announced);
    store.appendPicture(picture("c.jpg"), "pair-c");
    EXPECT_EQ(store.pictureCount(), 3);
    EXPECT_EQ(store.announcedPictureCount(), 2);
    store.commitGroup();
    EXPECT_EQ(store.announcedPictureCount(), 3);
}
