#include "store/searchstore.h"
#include "store/sqliteconnection.h"
#include "support/sandbox.h"

#include <QDeadlineTimer>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {
// The writer runs as a child started by posix_spawn, not QProcess: Qt starts
// its children with clone(CLONE_VM), and ThreadSanitizer's clone hook then
// runs its after-fork bookkeeping in the child on the parent's own memory
// (one address space, one thread state). The parent's thread stops ordering
// its locks, and later tests in the process report races that are not there
// (the checkpointer's counter, read and written under its mutex). glibc's
// posix_spawn starts the child without that hook.
class CrashWriter
{
public:
    CrashWriter(const QString &path, int from)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const QByteArray program = QByteArrayLiteral(STORE_CRASH_WRITER);
        const QByteArray file = QFile::encodeName(path);
        const QByteArray first = QByteArray::number(from);
        char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(file.constData()),
                        const_cast<char *>(first.constData()), nullptr};
        if (posix_spawn(&m_pid, program.constData(), &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_out = fds[0];
    }
    ~CrashWriter()
    {
        kill();
        if (m_out >= 0)
            ::close(m_out);
    }
    CrashWriter(const CrashWriter &) = delete;
    CrashWriter &operator=(const CrashWriter &) = delete;

    bool started() const { return m_pid > 0 && m_out >= 0; }
    // What it wrote within the time, or nothing at its end or a timeout.
    QByteArray read(int timeoutMs)
    {
        pollfd ready{m_out, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0)
            return {};
        char buffer[4096];
        const ssize_t n = ::read(m_out, buffer, sizeof buffer);
        if (n <= 0) {
            m_ended = true;
            return {};
        }
        return QByteArray(buffer, int(n));
    }
    bool ended() const { return m_ended; }
    // SIGKILL: no destructor, no close, no checkpoint. True once reaped.
    bool kill()
    {
        if (m_pid <= 0)
            return false;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        const bool reaped = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return reaped;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_ended = false;
};

// Runs the writer until it has reported at least `steps` completed steps,
// kills it, and answers the last step it reported.
int runAndKill(const QString &path, int from, int steps)
{
    CrashWriter writer(path, from);
    EXPECT_TRUE(writer.started());
    QByteArray output;
    QDeadlineTimer deadline(60000);
    while (writer.started() && output.count('\n') < steps && !deadline.hasExpired() && !writer.ended())
        output += writer.read(100);
    EXPECT_TRUE(writer.kill());
    // Whole lines only: the last may have been cut by the kill.
    output.truncate(output.lastIndexOf('\n') + 1);
    const QList<QByteArray> lines = output.trimmed().split('\n');
    EXPECT_GE(lines.size(), steps);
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
            ASSERT_EQ(byBytes->pictureName, QString::fromLatin1(n + ".jpg")) << i;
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
            ASSERT_EQ(p.pairRow, "pair" + p.picture.originalName.chopped(4));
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
