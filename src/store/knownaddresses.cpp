/*
 * Keeps a lookup's addresses in a filter that is filled lazily. The first mayHold on an open
 * session reads every row of readSql, and add feeds the filter only after that read has succeeded.
 * A failed read leaves the filter empty and marks it Unreadable, so every later query answers true
 * until forget resets it.
 */
#include "store/knownaddresses.h"

#include "store/sqliteerror.h"
#include "store/storelog.h"
#include "store/storesession.h"

KnownAddresses::KnownAddresses(StoreSession &session, Sql readSql)
    : m_session(session)
    , m_readSql(readSql)
{ }

bool KnownAddresses::mayHold(QByteArrayView address)
{
    // With no store open the filter is not read, and the answer stays true.
    if (!m_session.isOpen())
        return true;
    if (m_state == State::NotRead)
        read();
    return m_state == State::Unreadable || m_filter.mayHold(address);
}

void KnownAddresses::add(QByteArrayView address)
{
    // Until it is read the store itself holds the address: the read takes
    // every write queued before it.
    if (m_state == State::Read)
        m_filter.add(address);
}

void KnownAddresses::forget()
{
    m_filter.clear();
    m_state = State::NotRead;
}

void KnownAddresses::read()
{
    try {
        const StoreSession::Hold held = m_session.hold();
        SqliteStatement &s = m_session.statement(m_readSql);
        StatementReset reset(s);
        while (s.step())
            m_filter.add(s.columnBytes(0));
        m_state = State::Read;
    } catch (const SqliteError &error) {
        qCWarning(lcStore) << "could not read the addresses a lookup compares with:" << error.what();
        m_filter.clear();
        m_state = State::Unreadable;
    }
}
