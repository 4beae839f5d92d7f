#include "store/storedparameterrecord.h"

#include "store/storesession.h"

StoredParameterRecord::StoredParameterRecord(StoreSession &session)
    : m_session(session)
{ }

void StoredParameterRecord::save(const QByteArray &text)
{
    // Old and new record change places in one transaction: a crash leaves
    // either of them, never none and never two.
    SqliteSavepoint transaction(m_session.connection());
    m_session.statement(EmptyParameterRecord).run();
    m_session.statement(AppendParametersSql).bind(1, text).run();
    transaction.commit();
    m_session.setCount(StoreTable::ParameterRecord, 1);
}

std::optional<QByteArray> StoredParameterRecord::load()
{
    SqliteStatement &s = m_session.statement(FirstParametersSql);
    StatementReset reset(s);
    if (!s.step())
        return std::nullopt;
    return s.columnBytes(0);
}

void StoredParameterRecord::empty()
{
    m_session.statement(EmptyParameterRecord).run();
    m_session.setCount(StoreTable::ParameterRecord, 0);
}
