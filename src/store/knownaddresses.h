#pragma once

#include "store/addressfilter.h"
#include "store/storestatements.h"

#include <QByteArray>

class StoreSession;

// The addresses one of the store's lookups compares with, as a filter: a
// lookup it answers "never held" for is not made. The crawl asks these
// lookups for nearly every address it finds or takes, and each query takes
// the store's connection, which applies the queued writes on the asking
// thread instead of the writer's. The filter is read from the store at its
// first use and fed from then on by the owner as each write is queued.
class KnownAddresses
{
public:
    // readSql selects every address the lookup compares with.
    KnownAddresses(StoreSession &session, Sql readSql);

    // False: the lookup cannot find the address. True: it has to be made
    // (also when the filter could not be read).
    bool mayHold(QByteArrayView address);
    void add(QByteArrayView address);
    // For the next store opened.
    void forget();

private:
    enum class State
    {
        NotRead,
        Read,
        Unreadable
    };
    void read();

    StoreSession &m_session;
    const Sql m_readSql;
    AddressFilter m_filter;
    State m_state = State::NotRead;
};
