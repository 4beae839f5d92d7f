/*
 * Batches store operations into one transaction. join begins it and starts a single-shot timer,
 * and commit ends it; commit is reached from the timer, from setDelay(0) or by a direct call. If
 * the connection has no transaction while a group is marked open, SQLite has ended it, so the
 * group, its queued followers and the derived state go through dropGroup. Actions queued during a
 * group wait in m_followers and run only after a successful COMMIT; with no group open they run at
 * once.
 */
#include "store/groupcommit.h"

#include "store/sqliteconnection.h"
#include "store/sqliteerror.h"

#include <QFile>

#include <algorithm>

GroupCommit::GroupCommit(SqliteConnection &connection, std::function<void()> forgetDerived, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_forgetDerived(std::move(forgetDerived))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &GroupCommit::commitReportingFailure);
}

void GroupCommit::setDelay(int milliseconds)
{
    // A negative delay counts as 0, which turns grouping off and commits any open group now.
    m_delayMs = std::max(0, milliseconds);
    if (m_delayMs == 0 && m_open)
        commitReportingFailure();
}

void GroupCommit::throwLost() const
{
    throw SqliteError(0, QFile::encodeName(m_connection.path()).toStdString()
                             + ": its last changes were lost after an error");
}

void GroupCommit::dropGroup()
{
    m_open = false;
    m_timer.stop();
    m_forgetDerived();
    m_followers.drop();
}

void GroupCommit::join()
{
    // The group is marked open but SQLite holds no transaction, so it was rolled back; this
    // operation fails instead of writing on top of lost changes.
    if (m_open && !m_connection.inTransaction()) {
        dropGroup();
        throwLost();
    }
    // A group begins only when grouping is on and no transaction is already in progress.
    if (m_delayMs == 0 || m_open || !m_connection.isOpen() || m_connection.inTransaction())
        return;
    m_connection.exec("BEGIN");
    m_open = true;
    m_timer.start(m_delayMs);
}

void GroupCommit::commit()
{
    if (!m_open)
        return;
    m_timer.stop();
    m_open = false;
    try {
        if (!m_connection.inTransaction())
            throwLost();
        m_connection.exec("COMMIT");
    } catch (const SqliteError &) {
        try {
            if (m_connection.inTransaction())
                m_connection.exec("ROLLBACK");
        } catch (const SqliteError &) {
        }
        dropGroup();
        throw;
    }
    m_followers.runAll();
}

void GroupCommit::commitReportingFailure()
{
    try {
        commit();
    } catch (const SqliteError &error) {
        Q_EMIT failed(QString::fromUtf8(error.what()));
    }
}

void GroupCommit::afterCommit(std::function<void()> action)
{
    if (m_open)
        m_followers.addAction(std::move(action));
    else
        action();
}

void GroupCommit::announceAfterCommit(std::function<void()> action)
{
    if (m_open)
        m_followers.addAnnouncement(std::move(action));
    else
        action();
}
