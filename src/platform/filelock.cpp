#include "platform/filelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryFile>

namespace {
// Rewriting a settings or history file takes milliseconds; a holder that
// keeps the lock longer than this is stuck, and the write is reported.
constexpr int kWriteLockWaitMs = 5000;
} // namespace

QString lockFileCreationFailure(const QString &lockPath, bool permissionError)
{
    const QString folder = QFileInfo(lockPath).absolutePath();
    // QLockFile keeps the system's words to itself; a file made in the same
    // folder gets them again.
    QTemporaryFile probe(folder + QStringLiteral("/.lumora-probe-XXXXXX"));
    QString words = probe.open() ? QString() : probe.errorString();
    if (permissionError) {
        return QStringLiteral("the lock file %1 cannot be created because the folder %2 is read-only or not "
                              "writable for this user%3")
            .arg(lockPath, folder, words.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(words));
    }
    return QStringLiteral("the lock file %1 cannot be created: %2")
        .arg(lockPath, words.isEmpty() ? QStringLiteral("unknown error") : words);
}

bool lockForWriting(QLockFile &lock, const QString &lockPath, QString *reason)
{
    if (lock.tryLock(kWriteLockWaitMs))
        return true;
    if (reason) {
        switch (lock.error()) {
        case QLockFile::LockFailedError:
            *reason = QStringLiteral("another Lumora program has held its lock file %1 for more than %2 seconds")
                          .arg(lockPath)
                          .arg(kWriteLockWaitMs / 1000);
            break;
        case QLockFile::PermissionError:
            *reason = lockFileCreationFailure(lockPath, true);
            break;
        default:
            *reason = lockFileCreationFailure(lockPath, false);
            break;
        }
    }
    return false;
}

QStringList filesOpenByLockHolder(const QString &lockPath)
{
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0 || pid == QCoreApplication::applicationPid()
        || host != QSysInfo::machineHostName())
        return {};
    // A holder that died has no folder of open files: its stale lock is
    // taken over by the next search.
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    QStringList files;
    for (const QFileInfo &descriptor :
         descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (const QString target = descriptor.symLinkTarget(); !target.isEmpty())
            files.append(target);
    }
    return files;
}
