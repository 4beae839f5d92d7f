// The rules a killed or failing store must keep, checked on the store on
// disk and on the fake the step tests use, so the fake cannot drift from
// them: a waiting record in flight is neither handed out twice nor lost,
// and nothing that waits for a commit runs before it, or at all when the
// commit fails.

#include "store/searchstore.h"
#include "store/sqliteerror.h"
#include "support/fakecrawlstore.h"
#include "support/filesizelimit.h"
#include "support/sandbox.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// How each store is made to group its commits, and to fail the next one.
template <typename Store>
struct Grouping;

template <>
struct Grouping<SearchStore>
{
    static void on(SearchStore &store) { store.setGroupCommitDelay(60 * 60 * 1000); }
    // A full disk: the log cannot grow past what it holds.
    static std::shared_ptr<void> failCommits(SearchStore &store)
    {
        auto limit = std::make_shared<FileSizeLimit>(rlim_t(QFileInfo(store.path() + QStringLiteral("-wal")).size()));
        EXPECT_TRUE(limit->active());
        return limit;
    }
};

template <>
struct Grouping<FakeCrawlStore>
{
    static void on(FakeCrawlStore &) { } // it always groups
    static std::shared_ptr<void> failCommits(FakeCrawlStore &store)
    {
        store.failing.insert(FakeCrawlStore::Operation::commitGroup);
        return std::shared_ptr<void>(nullptr,
                                     [&store](void *) { store.failing.erase(FakeCrawlStore::Operation::commitGroup); });
    }
};

template <typename Store>
class CrashSafetyContract : public ::testing::Test
{
protected:
    void SetUp() override { store.createSearchStore(path); }
    void reopen()
    {
        store.closeSearchStore();
        store.openSearchStore(path);
    }

    Sandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/s.dat");
    Store store;
};

using Stores = ::testing::Types<SearchStore, FakeCrawlStore>;
TYPED_TEST_SUITE(CrashSafetyContract, Stores);

// What the cases see of a waiting record.
struct Seen
{
    QByteArray url;
    int tries = 0;
    bool operator==(const Seen &) const = default;
};

// One waiting queue, pages or pictures, through the same few moves.
struct QueueKind
{
    const char *name;
    std::function<qint64(WaitingQueues &, const QByteArray &)> append;
    std::function<std::optional<Seen>(WaitingQueues &)> first;
    void (WaitingQueues::*take)(qint64);
    void (WaitingQueues::*giveBack)(qint64);
    void (WaitingQueues::*retry)(qint64);
    qint64 (WaitingQueues::*count)();
    std::function<std::optional<qint64>(WaitingQueues &)> firstId;
};

template <typename Record>
std::optional<Seen> seen(const std::optional<Record> &record)
{
    if (!record)
        return std::nullopt;
    return Seen{record->url, record->tries};
}

const QueueKind kQueues[] = {
    {"pages", [](WaitingQueues &q, const QByteArray &url) { return q.appendWaitingPage(url, "s", 1); },
     [](WaitingQueues &q) { return seen(q.firstWaitingPage()); }, &WaitingQueues::takeWaitingPage,
     &WaitingQueues::returnWaitingPage, &WaitingQueues::retryWaitingPage, &WaitingQueues::waitingPageCount,
     [](WaitingQueues &q) -> std::optional<qint64> {
         const auto page = q.firstWaitingPage();
         return page ? std::optional<qint64>(page->id) : std::nullopt;
     }},
    {"pictures",
     [](WaitingQueues &q, const QByteArray &url) {
         q.appendWaitingPicture(url, "s");
         return q.firstWaitingPictureFrom(0, url)->id;
     },
     [](WaitingQueues &q) { return seen(q.firstWaitingPicture()); }, &WaitingQueues::takeWaitingPicture,
     &WaitingQueues::returnWaitingPicture, &WaitingQueues::retryWaitingPicture, &WaitingQueues::waitingPictureCount,
     [](WaitingQueues &q) -> std::optional<qint64> {
         const auto picture = q.firstWaitingPicture();
         return picture ? std::optional<qint64>(picture->id) : std::nullopt;
     }},
};

// Takes every record left, in the order they are handed out.
QList<Seen> takeAll(WaitingQueues &q, const QueueKind &kind)
{
    QList<Seen> taken;
    for (int bound = 0; bound < 100; ++bound) {
        const std::optional<qint64> id = kind.firstId(q);
        if (!id)
            break;
        taken.append(*kind.first(q));
        (q.*kind.take)(*id);
    }
    return taken;
}

} // namespace

TYPED_TEST(CrashSafetyContract, ATakenRecordIsHandedOutOnceAndReturnedComesBackInItsPlace)
{
    for (const QueueKind &kind : kQueues) {
        SCOPED_TRACE(kind.name);
        WaitingQueues &q = this->store;
        const qint64 c = kind.append(q, "http://h/c");
        const qint64 a = kind.append(q, "http://h/a");
        const qint64 b = kind.append(q, "http://h/b");

        EXPECT_EQ(takeAll(q, kind), (QList<Seen>{{"http://h/a"}, {"http://h/b"}, {"http://h/c"}}));
        EXPECT_FALSE(kind.first(q).has_value());
        // Taken records stay in their table until their request ends.
        EXPECT_EQ((q.*kind.count)(), 3);

        // Returned in another order, they are handed out in theirs.
        for (const qint64 id : {c, a, b})
            (q.*kind.giveBack)(id);
        EXPECT_EQ(takeAll(q, kind), (QList<Seen>{{"http://h/a"}, {"http://h/b"}, {"http://h/c"}}));
        this->store.returnAllTaken();
    }
}

TYPED_TEST(CrashSafetyContract, ARetriedRecordRestsTakenAndKeepsItsTriesWhenReturned)
{
    for (const QueueKind &kind : kQueues) {
        SCOPED_TRACE(kind.name);
        WaitingQueues &q = this->store;
        const qint64 a = kind.append(q, "http://h/a");
        kind.append(q, "http://h/b");

        (q.*kind.take)(a);
        (q.*kind.retry)(a);
        EXPECT_EQ(kind.first(q), (Seen{"http://h/b"}));
        (q.*kind.giveBack)(a);
        // Behind every record with fewer tries, whatever its address.
        EXPECT_EQ(takeAll(q, kind), (QList<Seen>{{"http://h/b"}, {"http://h/a", 1}}));
        (q.*kind.retry)(a);
        (q.*kind.giveBack)(a);
        EXPECT_EQ(kind.first(q), (Seen{"http://h/a", 2}));
        this->store.returnAllTaken();
        this->store.emptyTable(StoreTable::WaitingPages);
        this->store.emptyTable(StoreTable::WaitingPictures);
    }
}

// A killed program leaves the records that were in flight taken: they are
// neither handed out nor lost, and continuing returns them all, tries kept.
TYPED_TEST(CrashSafetyContract, TakenRecordsAndTriesSurviveReopeningUntilAllAreReturned)
{
    for (const QueueKind &kind : kQueues) {
        SCOPED_TRACE(kind.name);
        const qint64 a = kind.append(this->store, "http://h/a");
        const qint64 b = kind.append(this->store, "http://h/b");
        kind.append(this->store, "http://h/c");
        (this->store.*kind.take)(a);
        (this->store.*kind.take)(b);
        (this->store.*kind.retry)(b);

        this->reopen();
        EXPECT_EQ((this->store.*kind.count)(), 3);
        EXPECT_EQ(kind.first(this->store), (Seen{"http://h/c"}));
        this->store.returnAllTaken();
        EXPECT_EQ(takeAll(this->store, kind), (QList<Seen>{{"http://h/a"}, {"http://h/c"}, {"http://h/b", 1}}));
    }
}

TYPED_TEST(CrashSafetyContract, ActionsRunAfterTheGroupCommitsInTheirOrderAndAnnouncementsLast)
{
    Grouping<TypeParam>::on(this->store);
    AfterStoreCommit &commits = this->store;
    QStringList ran;
    const auto queue = [&](const char *name) {
        commits.afterCommit([&ran, name] { ran << QStringLiteral("file ") + QLatin1String(name); });
        commits.announceAfterCommit([&ran, name] { ran << QStringLiteral("told ") + QLatin1String(name); });
    };

    this->store.appendWaitingPage("http://h/a", "a", 1);
    queue("a");
    this->store.appendWaitingPage("http://h/b", "b", 1);
    queue("b");
    EXPECT_TRUE(ran.isEmpty());
    commits.commitGroup();
    EXPECT_EQ(ran, (QStringList{"file a", "file b", "told a", "told b"}));

    // Nothing left to commit: nothing to wait for.
    ran.clear();
    commits.afterCommit([&ran] { ran << QStringLiteral("at once"); });
    EXPECT_EQ(ran, QStringList{"at once"});

    // Closing commits the group, and what waited for it runs.
    ran.clear();
    this->store.appendWaitingPage("http://h/c", "c", 1);
    queue("c");
    EXPECT_TRUE(ran.isEmpty());
    this->store.closeSearchStore();
    EXPECT_EQ(ran, (QStringList{"file c", "told c"}));
    this->store.openSearchStore(this->path);
    EXPECT_EQ(this->store.waitingPageCount(), 3);
}

TYPED_TEST(CrashSafetyContract, NothingQueuedRunsWhenItsGroupFailsAndTheStoreGoesOn)
{
    Grouping<TypeParam>::on(this->store);
    CrawlStore &store = this->store;
    QStringList ran;
    store.appendWaitingPage("http://h/kept", "kept", 1);
    store.commitGroup();

    store.appendWaitingPage("http://h/lost", "lost", 1);
    store.afterCommit([&ran] { ran << QStringLiteral("file"); });
    store.announceAfterCommit([&ran] { ran << QStringLiteral("told"); });
    {
        const std::shared_ptr<void> fullDisk = Grouping<TypeParam>::failCommits(this->store);
        EXPECT_THROW(store.commitGroup(), SqliteError);
    }
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_FALSE(store.isWaitingOrListed("http://h/lost"));
    EXPECT_EQ(store.waitingPageCount(), 1);

    store.appendWaitingPage("http://h/next", "next", 1);
    store.afterCommit([&ran] { ran << QStringLiteral("next"); });
    store.commitGroup();
    EXPECT_EQ(ran, QStringList{"next"});
    this->reopen();
    EXPECT_EQ(takeAll(store, kQueues[0]), (QList<Seen>{{"http://h/kept"}, {"http://h/next"}}));
}
