#include "search/searchlock.h"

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
        m_lock->setStaleLockTime(0);
    }
    return m_lock->tryLock(0);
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
