#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One search at a time per workspace, whichever program runs it: a lock
// file next to his.dat, held while a search runs. Two programs writing the
// same history file or store at once would lose each other's changes. A
// lock left by a program that died is taken over (its process is gone).
class SearchLock
{
public:
    SearchLock();
    ~SearchLock();

    void setPath(const QString &lockFilePath);
    QString path() const { return m_path; }
    // True when this program holds the lock, already or now.
    bool acquire();
    void release();
    bool held() const;
    // Why the last acquire failed: refusedText() when another program holds
    // the lock, otherwise why the lock file cannot be made (a read-only
    // folder, a full disk).
    QString failureText() const { return m_failure; }

    static QString refusedText();

private:
    QString m_path;
    QString m_failure;
    std::unique_ptr<QLockFile> m_lock;
};
