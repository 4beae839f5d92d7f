#pragma once

#include "store/commitfollowers.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class SqliteConnection;

// The operations of a few milliseconds committed as one transaction, and
// what has to wait for that commit. A killed process loses at most the open
// group, never the file's consistency; an action queued with afterCommit
// (a picture file taking its name) runs only once the operations before it
// are kept, so nothing on disk or on screen ever speaks of a record the
// store lost.
//
// With a delay of 0 (the default) no group is opened: every operation is
// its own transaction and the actions run at once.
class GroupCommit : public QObject
{
    Q_OBJECT

public:
    // forgetDerived runs whenever a group's operations are gone: whatever
    // the store keeps in memory from them (record counts) is wrong then.
    GroupCommit(SqliteConnection &connection, std::function<void()> forgetDerived, QObject *parent = nullptr);

    // With a delay above 0, the first operation after a commit begins a
    // group and the group is committed that many milliseconds later, from
    // the event loop, or by commit() or closing. Setting 0 commits an open
    // group from the event loop's side (a failure is signalled).
    void setDelay(int milliseconds);
    int delay() const { return m_delayMs; }
    bool isOpen() const { return m_open; }

    // Called before every operation of the store: begins a group when
    // grouping is on and no transaction is open. Throws when SQLite rolled
    // the open group back after an error: nothing may be written as if it
    // had been kept, so this operation fails and the next one begins anew.
    void join();

    // Commits the open group now, then runs its afterCommit actions in the
    // order queued and after them its announcements. A failure rolls the
    // group back, drops its actions and throws.
    void commit();
    // The same for the event loop and closing: a failure is signalled.
    void commitReportingFailure();

    // Runs action once the operations made so far are committed: at once
    // when no group is open.
    void afterCommit(std::function<void()> action);
    // The same, but after every afterCommit action of that commit.
    void announceAfterCommit(std::function<void()> action);

Q_SIGNALS:
    // A group committed from the event loop or by closing failed (full
    // disk, a failing file): its operations are gone.
    void failed(const QString &reason);

private:
    // The group's operations are gone: nothing queued for it may run.
    void dropGroup();
    [[noreturn]] void throwLost() const;

    SqliteConnection &m_connection;
    std::function<void()> m_forgetDerived;
    int m_delayMs = 0;
    bool m_open = false;
    QTimer m_timer;
    CommitFollowers m_followers;
};
