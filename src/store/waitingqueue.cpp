/*
 * Binds a queue to one of two statement sets, pages or pictures, and runs each table operation as
 * a prepared statement fetched from the session. The append and empty operations pair the table
 * write with a change to the found tally inside one savepoint, then update the session's count for
 * the table once the savepoint has committed. The reads step a statement and build rows from its
 * first five columns.
 */
#include "store/waitingqueue.h"

#include "store/storesession.h"

// Entries follow WaitingKind's member order (table, then append through empty); two swapped
// entries would run the wrong statement.
const WaitingKind kWaitingPages{StoreTable::WaitingPages,
                                AppendPageSql,
                                AppendPageAsSql,
                                FirstPageSql,
                                FirstPageFromSql,
                                TakePageSql,
                                ReturnPageSql,
                                DeletePageSql,
                                RetryPageSql,
                                ReturnAllPagesSql,
                                EmptyWaitingPages};
const WaitingKind kWaitingPictures{StoreTable::WaitingPictures,
                                   AppendWaitingPictureSql,
                                   AppendWaitingPictureAsSql,
                                   FirstWaitingPictureSql,
                                   FirstPictureFromSql,
                                   TakePictureSql,
                                   ReturnPictureSql,
                                   DeleteWaitingPictureSql,
                                   RetryPictureSql,
                                   ReturnAllPicturesSql,
                                   EmptyWaitingPictures};

WaitingQueue::WaitingQueue(StoreSession &session, const WaitingKind &kind)
    : m_session(session)
    , m_kind(kind)
{ }

qint64 WaitingQueue::append(const QByteArray &url, const QByteArray &str, int level, qint64 id)
{
    SqliteSavepoint transaction(m_session.connection());
    // With an id above 0 the appendAs statement takes the key as a fourth parameter; otherwise the
    // table picks it, and lastInsertRowId returns the key in either case.
    SqliteStatement &s =
        m_session.statement(id > 0 ? m_kind.appendAs : m_kind.append).bind(1, url).bind(2, str).bind(3, level);
    if (id > 0)
        s.bind(4, id);
    s.run();
    id = m_session.lastInsertRowId();
    // The tally rises by one in the same savepoint as the row, so both are kept together or
    // neither is.
    m_session.statement(AddTallySql).bind(1, int(TallyFound)).bind(2, 1).run();
    transaction.commit();
    // The session's count changes only after the commit has returned.
    m_session.added(m_kind.table);
    return id;
}

std::optional<WaitingRow> WaitingQueue::read(SqliteStatement &s) const
{
    // No row gives nullopt, which also ends the loop in firstRows.
    if (!s.step())
        return std::nullopt;
    // Column order is id, url, link record, level, tries; both the first and firstFrom statements
    // must select them so.
    WaitingRow row{s.columnInt64(0), s.columnBytes(1), s.columnBytes(2)};
    row.level = s.columnInt(3);
    row.tries = s.columnInt(4);
    return row;
}

std::optional<WaitingRow> WaitingQueue::first()
{
    SqliteStatement &s = m_session.statement(m_kind.first);
    StatementReset reset(s);
    // The same statement serves firstRows, so binding 1 asks for a single row.
    s.bind(1, 1);
    return read(s);
}

std::vector<WaitingRow> WaitingQueue::firstRows(int count)
{
    SqliteStatement &s = m_session.statement(m_kind.first);
    StatementReset reset(s);
    s.bind(1, count);
    std::vector<WaitingRow> rows;
    while (std::optional<WaitingRow> row = read(s))
        rows.push_back(std::move(*row));
    return rows;
}

std::optional<WaitingRow> WaitingQueue::firstFrom(int tries, const QByteArray &url)
{
    SqliteStatement &s = m_session.statement(m_kind.firstFrom);
    StatementReset reset(s);
    s.bind(1, tries).bind(2, url);
    return read(s);
}

void WaitingQueue::take(qint64 id)
{
    m_session.statement(m_kind.take).bind(1, id).run();
}

void WaitingQueue::giveBack(qint64 id)
{
    m_session.statement(m_kind.giveBack).bind(1, id).run();
}

void WaitingQueue::remove(qint64 id)
{
    m_session.statement(m_kind.remove).bind(1, id).run();
    // A delete of a record already gone changes no row, and the session's count stays as it was.
    if (m_session.changes() > 0)
        m_session.removed(m_kind.table);
}

void WaitingQueue::retry(qint64 id)
{
    m_session.statement(m_kind.retry).bind(1, id).run();
}

void WaitingQueue::returnAll()
{
    m_session.statement(m_kind.returnAll).run();
}

void WaitingQueue::empty()
{
    SqliteSavepoint transaction(m_session.connection());
    m_session.statement(m_kind.empty).run();
    // The tally drops by the rows just deleted: with 40 deleted it gets -40.
    m_session.statement(AddTallySql).bind(1, int(TallyFound)).bind(2, -m_session.changes()).run();
    transaction.commit();
    m_session.setCount(m_kind.table, 0);
}

qint64 WaitingQueue::count()
{
    // The session answers, with no query on the table.
    return m_session.count(m_kind.table);
}
