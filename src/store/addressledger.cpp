/*
 * Keeps the ledger of pages fetched, failed addresses and tallies through the prepared statements
 * of a StoreSession, which also keeps a count per table that the fetched-page methods adjust after
 * each write. failures and figures turn stored kind numbers back into AddressEnd values, and any
 * number they do not name counts as Failed. forgetFailure deletes rows and lowers the found tally
 * inside one savepoint.
 */
#include "store/addressledger.h"

#include "store/storesession.h"

AddressLedger::AddressLedger(StoreSession &session)
    : m_session(session)
{ }

void AddressLedger::appendFetchedPage(const QByteArray &url)
{
    m_session.statement(AppendFetchedSql).bind(1, url).run();
    // Each append adds one to the session's count for FetchedPages, so the count follows the table
    // without a query.
    m_session.added(StoreTable::FetchedPages);
}

void AddressLedger::forgetFetchedPage(const QByteArray &url)
{
    m_session.statement(ForgetFetchedSql).bind(1, url).run();
    m_session.removed(StoreTable::FetchedPages);
}

void AddressLedger::emptyFetchedPages()
{
    m_session.statement(EmptyFetchedPages).run();
    // The count is set straight to 0 rather than lowered, matching the table the statement just
    // emptied.
    m_session.setCount(StoreTable::FetchedPages, 0);
}

bool AddressLedger::pageFetched(const QByteArray &address)
{
    return m_session.finds(FindFetchedSql, address);
}

bool AddressLedger::isWaitingOrListed(const QByteArray &address)
{
    return m_session.finds(FindWaitingSql, address);
}

void AddressLedger::appendFailure(const QByteArray &url, const QString &reason, AddressEnd kind)
{
    m_session.statement(AppendFailureSql).bind(1, url).bind(2, reason).bind(3, int(kind)).run();
}

QList<FailedAddress> AddressLedger::failures()
{
    QList<FailedAddress> failures;
    SqliteStatement &s = m_session.statement(FailuresSql);
    StatementReset reset(s);
    while (s.step()) {
        const int kind = s.columnInt(2);
        // Columns are the url, the reason and the kind; a stored kind that no branch names, such
        // as 99, comes back as Failed.
        failures.append({s.columnBytes(0), s.columnText(1),
                         kind == int(AddressEnd::RefusedBySize)           ? AddressEnd::RefusedBySize
                             : kind == int(AddressEnd::Skipped)           ? AddressEnd::Skipped
                             : kind == int(AddressEnd::ReadUnrendered)    ? AddressEnd::ReadUnrendered
                             : kind == int(AddressEnd::RenderedContained) ? AddressEnd::RenderedContained
                                                                          : AddressEnd::Failed});
    }
    return failures;
}

bool AddressLedger::forgetFailure(const QByteArray &url, bool everyKind)
{
    // The delete and the lowering of the found tally go into one savepoint, which is committed
    // only after both have run.
    SqliteSavepoint transaction(m_session.connection());
    m_session.statement(everyKind ? ForgetEndsSql : ForgetFailureSql).bind(1, url).run();
    // Every row was an address found once.
    const qint64 rows = m_session.changes();
    const bool had = rows > 0;
    // When nothing was removed, no tally row is written and the method returns false.
    if (had)
        m_session.statement(AddTallySql).bind(1, int(TallyFound)).bind(2, -rows).run();
    transaction.commit();
    return had;
}

void AddressLedger::recordPageRead()
{
    m_session.statement(AddTallySql).bind(1, int(TallyPagesRead)).bind(2, 1).run();
}

LedgerFigures AddressLedger::figures()
{
    LedgerFigures figures;
    {
        SqliteStatement &s = m_session.statement(TallySql);
        StatementReset reset(s);
        while (s.step()) {
            // Tally ids other than these three are ignored, and a tally with no row leaves its
            // field at its initial value.
            switch (s.columnInt(0)) {
            case TallyFound:
                figures.found = s.columnInt64(1);
                break;
            case TallyPagesRead:
                figures.pagesRead = s.columnInt64(1);
                break;
            case TallyPicturesSaved:
                figures.picturesSaved = s.columnInt64(1);
                break;
            }
        }
    }
    {
        SqliteStatement &s = m_session.statement(FailureCountsSql);
        StatementReset reset(s);
        while (s.step()) {
            const qint64 count = s.columnInt64(1);
            // Counts add up with += because unnamed kinds fold into failed: 2 rows of an unknown
            // kind plus 3 of Failed give failed 5.
            switch (s.columnInt(0)) {
            case int(AddressEnd::RefusedBySize):
                figures.refusedBySize += count;
                break;
            case int(AddressEnd::Skipped):
                figures.skipped += count;
                break;
            case int(AddressEnd::ReadUnrendered):
                figures.unrendered += count;
                break;
            case int(AddressEnd::RenderedContained):
                figures.contained += count;
                break;
            default:
                figures.failed += count;
                break;
            }
        }
    }
    return figures;
}
