#include "platform/atomicfile.h"
#include "platform/filesaver.h"
#include "platform/registry.h"
#include "support/filesizelimit.h"
#include "support/gate.h"
#include "support/sandbox.h"
#include "support/waitfor.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

namespace {
// Writes through the real atomic write, noting which file each write was
// for and on which thread it ran; the first write waits at the gate.
struct WatchedWrites
{
    Gate gate;
    std::promise<void> firstEntered;
    std::mutex mutex;
    QList<QPair<QString, QByteArray>> writes;
    QList<std::thread::id> threads;

    FileSaver::WriteFunction function()
    {
        return [this](const QString &path, const QByteArray &bytes, QString *reason,
                      std::optional<QFileDevice::Permissions> permissions) {
            bool first = false;
            {
                std::lock_guard guard(mutex);
                first = writes.isEmpty();
                writes.append({path, bytes});
                threads.append(std::this_thread::get_id());
            }
            if (first) {
                firstEntered.set_value();
                gate.pass();
            }
            return writeFileAtomically(path, bytes, reason, permissions);
        };
    }
};
} // namespace

// A save queued while another of the same file waits takes its place: the
// writes keep the order of their files, the last bytes of each file win,
// and not one of them runs on the thread that queued it.
TEST(FileSaver, keepsTheOrderOfItsFilesAndTheLastSaveOfEachWinsOffTheCallersThread)
{
    Sandbox sandbox;
    const QString a = sandbox.path() + QStringLiteral("/a");
    const QString b = sandbox.path() + QStringLiteral("/b");
    WatchedWrites watched;
    FileSaver saver(watched.function());

    saver.save(a, "a1");
    watched.firstEntered.get_future().wait(); // a1 is being written: the rest queue
    saver.save(b, "b1");
    saver.save(a, "a2");
    saver.save(a, "a3");
    saver.save(b, "b2");
    watched.gate.open();
    EXPECT_TRUE(saver.flush().isEmpty());

    const QList<QPair<QString, QByteArray>> expected{{a, "a1"}, {b, "b2"}, {a, "a3"}};
    EXPECT_EQ(watched.writes, expected);
    EXPECT_EQ(sandbox.readFile(QStringLiteral("a")), "a3");
    EXPECT_EQ(sandbox.readFile(QStringLiteral("b")), "b2");
    for (const std::thread::id id : std::as_const(watched.threads))
        EXPECT_NE(id, std::this_thread::get_id());
}

// A failed save gives the file and the system's reason, once: through the
// signal when the event loop runs, or from flush when that comes first.
// The same failure again goes to the log only, until a save of the file
// has succeeded.
TEST(FileSaver, aFailedSaveIsToldOnceWithItsFileAndCause)
{
    Sandbox sandbox;
    sandbox.writeFile(QStringLiteral("blocker"), "a file where a folder should be");
    const QString path = sandbox.path() + QStringLiteral("/blocker/his.dat");
    FileSaver saver;
    QSignalSpy told(&saver, &FileSaver::saveFailed);

    saver.save(path, "1\r\nCats\r\n");
    const QStringList failures = saver.flush();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("Cannot write ") + path + QStringLiteral(": ")))
        << failures[0].toStdString();
    EXPECT_GT(failures[0].size(), QStringLiteral("Cannot write ").size() + path.size() + 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(told.count(), 0); // flush took it

    saver.save(path, "again");
    EXPECT_TRUE(saver.flush().isEmpty()) << "the same cause was told again";

    QFile::remove(sandbox.path() + QStringLiteral("/blocker"));
    QDir(sandbox.path()).mkdir(QStringLiteral("blocker"));
    saver.save(path, "now");
    EXPECT_TRUE(saver.flush().isEmpty());
    QDir(sandbox.path()).rename(QStringLiteral("blocker"), QStringLiteral("gone"));
    saver.save(path, "failing again");
    ASSERT_TRUE(waitFor([&] { return told.count() == 1; }, 10000));
    EXPECT_TRUE(told[0][0].toString().startsWith(QStringLiteral("Cannot write ") + path));
    EXPECT_TRUE(saver.flush().isEmpty());
}

// The saver's end waits for every queued save: nothing queued before the
// program ends is lost.
TEST(FileSaver, itsEndWritesEverySaveQueuedBeforeIt)
{
    Sandbox sandbox;
    {
        FileSaver saver;
        for (int i = 0; i < 20; ++i)
            saver.save(sandbox.path() + QStringLiteral("/f%1").arg(i), QByteArray::number(i));
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sandbox.readFile(QStringLiteral("f%1").arg(i)), QByteArray::number(i));
}

// The settings file through a saver: two programs on one file keep each
// other's values, the reading and merging happening under the lock on the
// saver's thread; a write the disk refuses is told by the saver (not
// thrown) and made with the next change.
TEST(FileSaver, settingsSavedInTheBackgroundKeepEachOthersValuesAndRetryAFailedWrite)
{
    Sandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/cfg/registry.conf");
    const QString key = QStringLiteral("\\Software\\Lumora\\srl");
    WatchedWrites watched;
    watched.gate.open();
    FileSaver windowSaver(watched.function());
    FileSaver terminalSaver;
    Registry window(path, &windowSaver);
    Registry terminal(path, &terminalSaver);
    for (int i = 0; i < 5; ++i) {
        window.setValue(key, QStringLiteral("w%1").arg(i), QByteArray::number(i));
        terminal.setValue(key, QStringLiteral("t%1").arg(i), QByteArray::number(i));
    }
    EXPECT_TRUE(windowSaver.flush().isEmpty());
    EXPECT_TRUE(terminalSaver.flush().isEmpty());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Registry(path).value(key, QStringLiteral("w%1").arg(i)), QByteArray::number(i));
        EXPECT_EQ(Registry(path).value(key, QStringLiteral("t%1").arg(i)), QByteArray::number(i));
    }
    for (const std::thread::id id : std::as_const(watched.threads))
        EXPECT_NE(id, std::this_thread::get_id());

    const QByteArray before = sandbox.readFile(QStringLiteral("cfg/registry.conf"));
    {
        FileSizeLimit fullDisk(before.size() + 4);
        ASSERT_TRUE(fullDisk.active());
        window.setValue(key, QStringLiteral("agent"), QByteArray(200, 'x'));
        const QStringList failures = windowSaver.flush();
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures[0].startsWith(QStringLiteral("Cannot write ") + path + ": ")) << failures[0].toStdString();
        EXPECT_TRUE(failures[0].contains(QStringLiteral("too large"), Qt::CaseInsensitive))
            << failures[0].toStdString();
    }
    EXPECT_EQ(sandbox.readFile(QStringLiteral("cfg/registry.conf")), before);
    window.setValue(key, QStringLiteral("other"), "1");
    EXPECT_TRUE(windowSaver.flush().isEmpty());
    EXPECT_EQ(Registry(path).value(key, QStringLiteral("agent")), QByteArray(200, 'x'));
    EXPECT_EQ(Registry(path).value(key, QStringLiteral("t4")), "4");
}

namespace {
// Syncs through the real sync, noting the thread and the file; each sync
// waits at the gate first.
struct HeldSyncs
{
    Gate gate;
    std::mutex mutex;
    QList<std::thread::id> threads;

    FileSaver::SyncFunction function()
    {
        return [this](const UnsyncedFile &file, QString *reason) {
            {
                std::lock_guard guard(mutex);
                threads.append(std::this_thread::get_id());
            }
            gate.pass();
            return syncFileData(file, reason);
        };
    }
};
} // namespace

// A file replaced now and synced later: the new bytes are under the name
// before the call returns, while no sync has run (a process killed then
// loses nothing), with the old file's permissions and no file left beside
// it; the syncs run on the saver's thread.
TEST(FileSaver, aFileReplacedNowIsThereAtOnceAndSyncedOnTheSaversThread)
{
    Sandbox sandbox;
    const QString path = sandbox.writeFile(QStringLiteral("his.dat"), "old");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    HeldSyncs syncs;
    FileSaver saver({}, syncs.function());

    QString error;
    ASSERT_TRUE(saver.replaceNowSyncLater(path, "14\r\nCats\r\n", &error)) << error.toStdString();
    EXPECT_EQ(sandbox.readFile(QStringLiteral("his.dat")), "14\r\nCats\r\n");
    ASSERT_TRUE(saver.replaceNowSyncLater(path, "14\r\nCats\r\n15\r\nDogs\r\n", &error)) << error.toStdString();
    EXPECT_EQ(sandbox.readFile(QStringLiteral("his.dat")), "14\r\nCats\r\n15\r\nDogs\r\n");
    EXPECT_EQ(QFile::permissions(path),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(QDir(sandbox.path()).entryList(QDir::Files), QStringList{QStringLiteral("his.dat")});

    syncs.gate.open();
    EXPECT_TRUE(saver.flush().isEmpty());
    ASSERT_FALSE(syncs.threads.isEmpty());
    EXPECT_LE(syncs.threads.size(), 2); // a sync still waiting gives way to the newer file's
    for (const std::thread::id id : std::as_const(syncs.threads))
        EXPECT_NE(id, std::this_thread::get_id());
}

// A file that cannot be replaced says so at once, with its cause, and the
// old file stays; a sync that fails later is told as a failed save is,
// with the system's reason.
TEST(FileSaver, aFileReplacedNowReportsAFailedReplaceAtOnceAndAFailedSyncLater)
{
    Sandbox sandbox;
    FileSaver saver({}, [](const UnsyncedFile &, QString *reason) {
        *reason = QStringLiteral("Input/output error");
        return false;
    });

    QString error;
    const QString missing = sandbox.path() + QStringLiteral("/gone/his.dat");
    EXPECT_FALSE(saver.replaceNowSyncLater(missing, "1\r\nCats\r\n", &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write ") + missing + QStringLiteral(": ")))
        << error.toStdString();
    EXPECT_GT(error.size(), QStringLiteral("Cannot write ").size() + missing.size() + 2);

    const QString path = sandbox.path() + QStringLiteral("/his.dat");
    ASSERT_TRUE(saver.replaceNowSyncLater(path, "1\r\nCats\r\n", &error));
    EXPECT_EQ(sandbox.readFile(QStringLiteral("his.dat")), "1\r\nCats\r\n");
    EXPECT_EQ(saver.flush(),
              QStringList{QStringLiteral("Cannot write ") + path
                          + QStringLiteral(": its new contents could not be put on disk: "
                                           "Input/output error")});
}
