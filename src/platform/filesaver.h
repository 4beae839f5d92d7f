#pragma once

#include "platform/atomicfile.h"

#include <QByteArray>
#include <QFileDevice>
#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Rewrites small files on a thread of its own, so that the event loop that
// drives every transfer never waits for the disk to sync (a slow disk or a
// network home folder can take far longer than a frame for each save).
//
// Saves of one file keep their order and the last one wins: a save queued
// while an earlier one of the same file still waits takes its place, so
// the earlier bytes are never written after the later ones. Saves of
// different files run in the order they were queued.
//
// A save that names a lock file is made under that lock, taken by the
// saver's thread: the lock covers the reading of the file as it is now,
// the merge of the owner's changes into it and the write, so another
// program that takes the same lock sees either the file before or after
// the whole save, and never writes between our read and our write.
//
// his.dat cannot wait in the queue: a search killed a moment after it was
// named must be found there by the next program. replaceNowSyncLater
// writes such a file and renames it into place on the caller's thread,
// where a killed process can no longer lose it, and leaves only its sync
// (what a power cut is about) to the saver's thread.
//
// A failed save is kept with its cause ("Cannot write <file>: <reason>")
// and told by saveFailed on the thread that owns the saver, or returned by
// flush, whichever comes first; each failure is told once, and a file that
// keeps failing for the same cause is told again only after a save of it
// has succeeded (the repeats go to the log). The destructor
// finishes every queued save first, so nothing queued is lost at exit; a
// failure nobody took by then goes to the log.
class FileSaver : public QObject
{
    Q_OBJECT
public:
    // The bytes to write, read and merged on the saver's thread (under the
    // lock, when the save names one); nullopt with reason to give it up.
    using Compose = std::function<std::optional<QByteArray>(QString *reason)>;
    // Writes the bytes in the file's place; false with reason on failure.
    using WriteFunction = std::function<bool(const QString &path, const QByteArray &bytes, QString *reason,
                                             std::optional<QFileDevice::Permissions> permissions)>;

    struct Save
    {
        QString path;
        // Empty: the file has no lock of its own (its owner holds a lock
        // that covers it, or no other program writes it).
        QString lockPath;
        Compose compose;
        std::optional<QFileDevice::Permissions> permissions;
        // Called on the saver's thread once the file holds the bytes, or
        // once the save has failed.
        std::function<void()> written;
        std::function<void()> failed;
        // The file's folder is made first when missing (before the lock,
        // which lies in it).
        bool makeFolder = false;
    };

    // Puts the bytes of a file replaced at once on disk; false with reason.
    using SyncFunction = std::function<bool(const UnsyncedFile &file, QString *reason)>;

    // write replaces the atomic write with its sync, and sync the later sync
    // of replaceNowSyncLater, for tests that watch where they run or make
    // them fail.
    explicit FileSaver(WriteFunction write = {}, SyncFunction sync = {}, QObject *parent = nullptr);
    ~FileSaver() override;
    FileSaver(const FileSaver &) = delete;
    FileSaver &operator=(const FileSaver &) = delete;

    void save(Save save);
    // The bytes as they are, with no lock.
    void save(const QString &path, const QByteArray &bytes,
              std::optional<QFileDevice::Permissions> permissions = std::nullopt);

    // Replaces the file with the bytes now, on the calling thread
    // (replaceFileUnsynced), and queues its sync. False when the file could
    // not be replaced, error then "Cannot write <file>: <reason>"; a failed
    // sync is told later as a failed save is. A file saved this way is saved
    // only this way: a queued save of it would bring back older bytes.
    bool replaceNowSyncLater(const QString &path, const QByteArray &bytes, QString *error = nullptr);

    // Waits until every save queued so far is on disk (or has failed); the
    // failures not told yet, each "Cannot write <file>: <reason>". For a
    // caller that needs the files written now: before another program may
    // read them, before the command line exits, in tests.
    QStringList flush();
    // Waits as flush does, leaving the failures to be told.
    void wait();

Q_SIGNALS:
    void saveFailed(const QString &message);

private:
    // A save to perform, or only the sync of a file replaced already.
    struct Queued
    {
        Save save;
        std::optional<UnsyncedFile> unsynced;
    };

    void enqueue(Queued item);
    void run();
    void perform(Queued &item);
    bool write(Save &save, QString *reason);
    void tellFailures();

    WriteFunction m_write;
    SyncFunction m_sync;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Queued> m_queue;
    QStringList m_failures;
    QStringList m_lastFailureOf; // "path\ncause" of each file failing now
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread; // last: started once the rest is there
};
