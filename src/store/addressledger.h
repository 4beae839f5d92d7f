#pragma once

#include "store/storerecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

class StoreSession;

// Where the addresses found have ended that are no pictures saved: pages
// fetched (T_Listbox9), failures, refusals and skips (T_Failed), and the
// tallies no table holds (T_Ledger).
class AddressLedger
{
public:
    explicit AddressLedger(StoreSession &session);

    void appendFetchedPage(const QByteArray &url);
    void forgetFetchedPage(const QByteArray &url);
    void emptyFetchedPages();
    bool pageFetched(const QByteArray &address);
    // Waiting in either table, or listed with its reason.
    bool isWaitingOrListed(const QByteArray &address);

    void appendFailure(const QByteArray &url, const QString &reason, AddressEnd kind);
    QList<FailedAddress> failures();
    // everyKind: refusals and skips go too, not only failures.
    bool forgetFailure(const QByteArray &url, bool everyKind);
    void recordPageRead();
    // The tallies and the counts of the list; what waits and the duplicates
    // are the other tables' to add.
    LedgerFigures figures();

private:
    StoreSession &m_session;
};
