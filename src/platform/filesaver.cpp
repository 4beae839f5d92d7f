#include "platform/filesaver.h"

#include "platform/atomicfile.h"
#include "platform/filelock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QDebug>

#include <algorithm>
#include <exception>

FileSaver::FileSaver(WriteFunction write, SyncFunction sync, QObject *parent)
    : QObject(parent)
    , m_write(write ? std::move(write) : WriteFunction(writeFileAtomically))
    , m_sync(sync ? std::move(sync) : SyncFunction(syncFileData))
    , m_thread([this] { run(); })
{ }

FileSaver::~FileSaver()
{
    {
        std::lock_guard guard(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join(); // the thread empties the queue before it ends
    for (const QString &failure : std::as_const(m_failures))
        qWarning().noquote() << failure;
}

void FileSaver::save(Save save)
{
    enqueue(Queued{std::move(save), std::nullopt});
}

bool FileSaver::replaceNowSyncLater(const QString &path, const QByteArray &bytes, QString *error)
{
    QString reason;
    std::optional<UnsyncedFile> file = replaceFileUnsynced(path, bytes, &reason);
    if (!file) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, reason);
        return false;
    }
    Save request;
    request.path = path;
    enqueue(Queued{std::move(request), std::move(file)});
    return true;
}

void FileSaver::enqueue(Queued item)
{
    {
        std::lock_guard guard(m_mutex);
        // A save of the same file still waiting is replaced where it stands:
        // its bytes are out of date, and writing them after ours would undo
        // ours. A sync still waiting is replaced the same way: the file it
        // would sync is no longer the one under the name. (One that is
        // running already may finish after the newer file took the name;
        // it syncs an unlinked file, which costs time and changes nothing.)
        const auto sameFile = std::find_if(m_queue.begin(), m_queue.end(),
                                           [&](const Queued &queued) { return queued.save.path == item.save.path; });
        if (sameFile != m_queue.end())
            *sameFile = std::move(item);
        else
            m_queue.push_back(std::move(item));
    }
    m_wake.notify_one();
}

void FileSaver::save(const QString &path, const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions)
{
    Save request;
    request.path = path;
    request.compose = [bytes](QString *) { return std::optional<QByteArray>(bytes); };
    request.permissions = permissions;
    save(std::move(request));
}

void FileSaver::wait()
{
    std::unique_lock guard(m_mutex);
    m_idle.wait(guard, [this] { return m_queue.empty() && !m_busy; });
}

QStringList FileSaver::flush()
{
    std::unique_lock guard(m_mutex);
    m_idle.wait(guard, [this] { return m_queue.empty() && !m_busy; });
    QStringList failures;
    failures.swap(m_failures);
    return failures;
}

void FileSaver::run()
{
    std::unique_lock guard(m_mutex);
    for (;;) {
        m_wake.wait(guard, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return; // stopping, with nothing left to write
        Queued item = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        guard.unlock();
        perform(item);
        guard.lock();
        m_busy = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

bool FileSaver::write(Save &save, QString *reason)
{
    try {
        const QString folder = QFileInfo(save.path).absolutePath();
        std::optional<QLockFile> lock;
        if (!save.lockPath.isEmpty())
            lock.emplace(save.lockPath);
        if (save.makeFolder && !QDir().mkpath(folder)) {
            *reason = QStringLiteral("the folder %1 cannot be created").arg(folder);
            return false;
        }
        if (lock && !lockForWriting(*lock, save.lockPath, reason))
            return false;
        const std::optional<QByteArray> bytes = save.compose(reason);
        // The lock goes only on return, once the file has taken its new place.
        return bytes && m_write(save.path, *bytes, reason, save.permissions);
    } catch (const std::exception &error) {
        *reason = QString::fromUtf8(error.what());
        return false;
    }
}

void FileSaver::perform(Queued &item)
{
    Save &save = item.save;
    QString reason;
    bool done = false;
    if (item.unsynced) {
        done = m_sync(*item.unsynced, &reason);
        if (!done)
            reason = QStringLiteral("its new contents could not be put on disk: ") + reason;
    } else {
        done = write(save, &reason);
    }
    const QString failure = QStringLiteral("Cannot write %1: %2").arg(save.path, reason);
    bool tell = false;
    {
        std::lock_guard guard(m_mutex);
        const QString key = save.path + u'\n';
        m_lastFailureOf.removeIf(
            [&](const QString &last) { return last.startsWith(key) && (done || last != key + reason); });
        if (!done && !m_lastFailureOf.contains(key + reason)) {
            m_lastFailureOf.append(key + reason);
            m_failures.append(failure);
            tell = true;
        }
    }
    if (done) {
        if (save.written)
            save.written();
        return;
    }
    if (save.failed)
        save.failed();
    if (tell)
        QMetaObject::invokeMethod(this, &FileSaver::tellFailures, Qt::QueuedConnection);
    else
        qWarning().noquote() << failure;
}

void FileSaver::tellFailures()
{
    QStringList failures;
    {
        std::lock_guard guard(m_mutex);
        failures.swap(m_failures);
    }
    for (const QString &failure : std::as_const(failures))
        Q_EMIT saveFailed(failure);
}
