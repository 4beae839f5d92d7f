#include "search/controller/searchlock.h"

#include "platform/filelock.h"

#include <QLockFile>

SearchLock::SearchLock() = default;
SearchLock::~SearchLock() = default;

void SearchLock::setPath(const QString &lockFilePath)
{
    if (lockFilePath == m_path)
        return;
    release();
    m_path = lockFilePath;
    m_lock.reset();
}

bool SearchLock::acquire()
{
    if (m_path.isEmpty())
        return true; // no workspace yet: nothing to share
    if (held())
        return true;
    if (!m_lock) {
        m_lock = std::make_unique<QLockFile>(m_path);
        // Only a dead owner makes a lock stale; a long search is no reason.
        // That is also why the lock file is synced when taken (QLockFile
        // does it, once per search start): a lock is taken over only when it
        // names a process that is gone or a boot that is over, and one made
        // just before a power cut could come back empty without its sync,
        // naming nobody, and refuse every search until removed by hand.
        m_lock->setStaleLockTime(0);
    }
    if (m_lock->tryLock(0)) {
        m_failure.clear();
        return true;
    }
    // Only a lock that exists and is alive means another program; a lock
    // file that cannot be made at all is a problem of the folder or disk.
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        m_failure = refusedText();
        break;
    case QLockFile::PermissionError:
        m_failure = QStringLiteral("Cannot start a search: ") + lockFileCreationFailure(m_path, true) + u'.';
        break;
    default:
        m_failure = QStringLiteral("Cannot start a search: ") + lockFileCreationFailure(m_path, false) + u'.';
        break;
    }
    return false;
}

void SearchLock::release()
{
    if (m_lock && m_lock->isLocked())
        m_lock->unlock();
}

bool SearchLock::held() const
{
    return m_lock && m_lock->isLocked();
}

QString SearchLock::refusedText()
{
    return QStringLiteral("Another Lumora program is running a search in this workspace. "
                          "Wait until it has finished or stop it there.");
}
