#include "store/searchstore.h"
#include "store/sqliteconnection.h"
#include "support/sandbox.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace {
// Runs the writer until it has reported at least `steps` completed steps,
// kills it, and answers the last step it reported.
int runAndKill(const QString &path, int from, int steps)
{
    QProcess writer;
    writer.start(QStringLiteral(STORE_CRASH_WRITER), {path, QString::number(from)});
    EXPECT_TRUE(writer.waitForStarted(10000));
    QByteArray output;
    QDeadlineTimer deadline(60000);
    while (output.count('\n') < steps && !deadline.hasExpired() && writer.state() == QProcess::Running) {
        writer.waitForReadyRead(100);
        output += writer.readAllStandardOutput();
    }
    writer.kill(); // SIGKILL: no destructor, no close, no checkpoint
    EXPECT_TRUE(writer.waitForFinished(10000));
    output += writer.readAllStandardOutput();
    const QList<QByteArray> lines = output.trimmed().split('\n');
    EXPECT_GE(lines.size(), steps) << writer.readAllStandardError().constData();
    return lines.last().toInt();
}
} // namespace

// Every step the writer reported complete is in the file after a kill, the
// file opens, and SQLite finds nothing wrong in it.
TEST(SearchStoreCrash, everyCompletedStepSurvivesAKilledWriter)
{
    Sandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/None.dat");
    {
        SearchStore store;
        store.createSearchStore(path);
    }
    {
        SqliteConnection check(path, SqliteConnection::Mode::OpenExisting);
        SqliteStatement mode = check.prepare("PRAGMA journal_mode");
        ASSERT_TRUE(mode.step());
        EXPECT_EQ(mode.columnBytes(0), "wal"); // what the guarantee below rests on
    }

    // The later rounds run long enough for the log to be checkpointed into
    // the file, so a kill can land in a checkpoint as well.
    const int steps[] = {150, 1500, 4000};
    int from = 0;
    for (int round = 0; round < 3; ++round) {
        const int last = runAndKill(path, from, steps[round]);
        ASSERT_GE(last, from);

        SearchStore store;
        ASSERT_NO_THROW(store.openSearchStore(path));
        for (int i = 0; i <= last; ++i) {
            const QByteArray n = QByteArray::number(i);
            ASSERT_TRUE(store.pageFetched("http://h/fetched" + n)) << i;
            ASSERT_TRUE(store.pictureSaved("http://h/" + n + ".jpg")) << i;
            // What a continued search compares new pictures with.
            const std::optional<PictureRecord> byBytes = store.pictureWithBytes("digest" + n, i);
            ASSERT_TRUE(byBytes.has_value()) << i;
            ASSERT_EQ(byBytes->PictureName, QString::fromLatin1(n + ".jpg")) << i;
            if (i % 4 == 0) {
                ASSERT_TRUE(store.pictureSaved("http://h/copy" + n + ".jpg")) << i;
            }
        }
        // A step cut in the middle leaves whole operations only: each
        // picture with its pair, exactly one parameter record.
        EXPECT_EQ(store.recordCount(StoreTable::Pictures), store.recordCount(StoreTable::PicturePairs));
        EXPECT_GE(store.pictureCount(), last + 1);
        EXPECT_EQ(store.recordCount(StoreTable::ParameterRecord), 1);
        const int recorded = store.loadParameterRecord()->mid(6).trimmed().toInt();
        EXPECT_GE(recorded, last);
        EXPECT_LE(recorded, last + 1);
        // Pages taken every third step: what is left is the rest.
        EXPECT_GE(store.waitingPageCount(), (last + 1) - (last / 3 + 1));
        const auto pairs = store.picturesWithPairs();
        for (const PictureWithPair &p : pairs)
            ASSERT_EQ(p.UrlRef, "pair" + p.picture.OriginalName.chopped(4));
        store.closeSearchStore();

        SqliteConnection check(path, SqliteConnection::Mode::OpenExisting);
        SqliteStatement integrity = check.prepare("PRAGMA integrity_check");
        ASSERT_TRUE(integrity.step());
        EXPECT_EQ(integrity.columnBytes(0), "ok");
        // The next writer goes on after the last reported step, redoing the
        // one the kill may have cut half-way (its picture kept, its copy not).
        from = last + 1;
    }
}
