#pragma once

#include "store/storestatements.h"

#include <QByteArray>

#include <optional>
#include <vector>

class StoreSession;

// What tells the two waiting tables apart: their statements. Both keep a
// level: a page's own, and for a picture the one it would have as a page.
struct WaitingKind
{
    StoreTable table;
    Sql append, appendAs, first, firstFrom, take, giveBack, remove, retry, returnAll, empty;
};
extern const WaitingKind kWaitingPages; // T_Listbox1
extern const WaitingKind kWaitingPictures; // T_Listbox7

// A waiting record of either table; level is 0 where it is not known.
struct WaitingRow
{
    qint64 id = 0;
    QByteArray url;
    QByteArray linkRecord;
    int level = 0;
    int tries = 0;
};

// One waiting table: records handed out fewest tries first, then by the
// smallest address, taken while their request runs (see WaitingQueues for
// the rules a crash must keep).
class WaitingQueue
{
public:
    WaitingQueue(StoreSession &session, const WaitingKind &kind);

    // The record and one more address found, in one step. With an id above
    // 0 the record takes that key (chosen before the write was queued).
    qint64 append(const QByteArray &url, const QByteArray &str, int level = 0, qint64 id = 0);
    std::optional<WaitingRow> first();
    // The first count records not taken, in the table's order.
    std::vector<WaitingRow> firstRows(int count);
    std::optional<WaitingRow> firstFrom(int tries, const QByteArray &url);
    void take(qint64 id);
    void giveBack(qint64 id);
    void remove(qint64 id);
    void retry(qint64 id);
    // Inside the caller's transaction: ReturnAllTaken returns both tables
    // together.
    void returnAll();
    // Addresses set aside unfetched leave the ledger with their table:
    // they were found for nothing.
    void empty();
    qint64 count();

private:
    std::optional<WaitingRow> read(SqliteStatement &s) const;

    StoreSession &m_session;
    const WaitingKind &m_kind;
};
