#include "store/storesession.h"

#include "store/sqliteerror.h"

StoreSession::StoreSession()
    : m_group(m_connection, [this] { forgetCounts(); })
    , m_statements(SqlCount)
{
}

namespace {
// Pages of log (2 KB each) between two checkpoints of the thread: a few a
// search of 10,000 pictures, each copying what that stretch changed.
constexpr int kCheckpointFrames = 8192;
} // namespace

void StoreSession::open(SqliteConnection connection)
{
    // A file left open is closed after its thread, as close() does.
    WalCheckpointer::unwatch(m_connection.handle());
    m_checkpointer.reset();
    m_connection = std::move(connection);
    m_checkpointer = std::make_unique<WalCheckpointer>(m_connection.path(), kCheckpointFrames);
    m_checkpointer->watch(m_connection.handle());
}

void StoreSession::close()
{
    if (m_connection.isOpen())
        m_group.commitReportingFailure();
    forgetCounts();
    for (auto &statement : m_statements)
        statement.reset();
    // The thread's connection goes first, so that this one is the last and
    // its close copies the rest of the log and removes it, as before.
    WalCheckpointer::unwatch(m_connection.handle());
    m_checkpointer.reset();
    m_connection.close();
}

SqliteConnection &StoreSession::connection()
{
    if (!m_connection.isOpen())
        throw SqliteError(0, "No search store is open");
    m_group.join();
    return m_connection;
}

SqliteStatement &StoreSession::statement(Sql sql)
{
    if (m_group.delay() > 0)
        m_group.join();
    auto &slot = m_statements[sql];
    if (!slot)
        slot = std::make_unique<SqliteStatement>(connection().prepare(SqlText(sql)));
    return *slot;
}

bool StoreSession::finds(Sql sql, const QByteArray &value)
{
    if (!isOpen())
        return false;
    try {
        SqliteStatement &s = statement(sql);
        StatementReset reset(s);
        return s.bind(1, value).step();
    } catch (const SqliteError &) {
        return false;
    }
}

qint64 StoreSession::count(StoreTable table)
{
    if (!isOpen())
        return 0;
    if (m_countsRollbacks != m_connection.rollbacks()) {
        forgetCounts();
        m_countsRollbacks = m_connection.rollbacks();
    }
    qint64 &count = m_counts[size_t(table)];
    if (count < 0) {
        SqliteStatement &s = statement(CountStatementOf(table));
        StatementReset reset(s);
        count = s.step() ? s.columnInt64(0) : 0;
    }
    return count;
}

void StoreSession::added(StoreTable table)
{
    if (qint64 &count = m_counts[size_t(table)]; count >= 0)
        count += m_connection.changes();
}

void StoreSession::removed(StoreTable table)
{
    if (qint64 &count = m_counts[size_t(table)]; count >= 0)
        count -= m_connection.changes();
}

void StoreSession::setCount(StoreTable table, qint64 count)
{
    m_counts[size_t(table)] = count;
}
