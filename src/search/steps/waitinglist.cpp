/*
 * Routes each list operation to the store's picture or page call by the flag fixed at
 * construction, and turns either table's row type into the shared WaitingRecord. The optional
 * overload lets first() and firstFrom() pass an empty result straight through.
 */
#include "search/steps/waitinglist.h"

#include "store/crawlstore.h"

namespace {
WaitingRecord recordOf(const WaitingPage &page)
{
    return WaitingRecord{page.id, page.url, page.linkRecord, page.level, page.tries};
}

WaitingRecord recordOf(const WaitingPicture &picture)
{
    return WaitingRecord{picture.id, picture.url, picture.linkRecord, picture.level, picture.tries};
}

// An empty optional from the store stays empty; a present one is converted by the overload
// matching its row type.
template <typename Record>
std::optional<WaitingRecord> recordOf(const std::optional<Record> &record)
{
    if (!record)
        return std::nullopt;
    return recordOf(*record);
}
} // namespace

qint64 WaitingList::count()
{
    // Asked of the store on every call; nothing is cached here.
    return m_pictures ? m_store.waitingPictureCount() : m_store.waitingPageCount();
}

std::optional<WaitingRecord> WaitingList::first()
{
    return m_pictures ? recordOf(m_store.firstWaitingPicture()) : recordOf(m_store.firstWaitingPage());
}

std::optional<WaitingRecord> WaitingList::firstFrom(int tries, const QByteArray &url)
{
    return m_pictures ? recordOf(m_store.firstWaitingPictureFrom(tries, url))
                      : recordOf(m_store.firstWaitingPageFrom(tries, url));
}

void WaitingList::take(qint64 id)
{
    m_pictures ? m_store.takeWaitingPicture(id) : m_store.takeWaitingPage(id);
}

void WaitingList::giveBack(qint64 id)
{
    m_pictures ? m_store.returnWaitingPicture(id) : m_store.returnWaitingPage(id);
}

void WaitingList::drop(qint64 id)
{
    m_pictures ? m_store.deleteWaitingPicture(id) : m_store.deleteWaitingPage(id);
}

void WaitingList::retry(qint64 id)
{
    m_pictures ? m_store.retryWaitingPicture(id) : m_store.retryWaitingPage(id);
}
