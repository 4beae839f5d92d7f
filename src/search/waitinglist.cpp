/*
 * Gives one interface over the crawl store's two waiting queues, pages and pictures. m_pictures
 * picks which queue every call reaches, and each method forwards to the matching store call.
 * Entries come back as WaitingRecord, copied field by field from the page or picture row, so
 * callers handle both queues alike.
 */
#include "search/waitinglist.h"

#include "store/crawlstore.h"

namespace {
WaitingRecord recordOf(const WaitingPage &page)
{
    return WaitingRecord{page.id, page.Url, page.Str, page.Level, page.Tries};
}

WaitingRecord recordOf(const WaitingPicture &picture)
{
    return WaitingRecord{picture.id, picture.Url, picture.Str, picture.Level, picture.Tries};
}

// Lifts the two converters to optional results, so an empty answer from the store stays empty.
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
    return m_pictures ? m_store.WaitingPictureCount() : m_store.WaitingPageCount();
}

std::optional<WaitingRecord> WaitingList::first()
{
    return m_pictures ? recordOf(m_store.FirstWaitingPicture()) : recordOf(m_store.FirstWaitingPage());
}

// The tries and url arguments are passed unchanged to whichever queue is selected.
std::optional<WaitingRecord> WaitingList::firstFrom(int tries, const QByteArray &url)
{
    return m_pictures ? recordOf(m_store.FirstWaitingPictureFrom(tries, url))
                      : recordOf(m_store.FirstWaitingPageFrom(tries, url));
}

void WaitingList::take(qint64 id)
{
    m_pictures ? m_store.TakeWaitingPicture(id) : m_store.TakeWaitingPage(id);
}

void WaitingList::giveBack(qint64 id)
{
    m_pictures ? m_store.ReturnWaitingPicture(id) : m_store.ReturnWaitingPage(id);
}

void WaitingList::drop(qint64 id)
{
    m_pictures ? m_store.DeleteWaitingPicture(id) : m_store.DeleteWaitingPage(id);
}

void WaitingList::retry(qint64 id)
{
    m_pictures ? m_store.RetryWaitingPicture(id) : m_store.RetryWaitingPage(id);
}
