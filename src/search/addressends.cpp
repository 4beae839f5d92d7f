/*
 * Records how each crawled address ended, writing the crawl store and the crawl counters together.
 * list stores a failure row and counts its kind; readElsewhere counts a page read and drops its
 * waiting record; fetched records a fetched page.
 */
#include "search/addressends.h"

#include "search/crawlcounters.h"
#include "store/crawlstore.h"

void AddressEnds::list(const QByteArray &address, bool picture, const AddressRow &row)
{
    m_store.AppendFailure(address, row.reason, row.kind);
    // RefusedBySize counts as Refused, SkippedByRobots as Skipped, and every other kind as Failed.
    m_counters.addressEnded(picture, row.kind == AddressEnd::RefusedBySize     ? CrawlCounters::End::Refused
                                     : row.kind == AddressEnd::SkippedByRobots ? CrawlCounters::End::Skipped
                                                                               : CrawlCounters::End::Failed);
    if (row.kind == AddressEnd::RefusedBySize)
        m_counters.picturesRefused(row.belowMinimum ? CrawlCounters::SizeFilter::BelowMinimumBytes
                                                    : CrawlCounters::SizeFilter::AboveMaximumBytes);
}

void AddressEnds::readElsewhere(qint64 pageId)
{
    m_store.RecordPageRead();
    m_store.DeleteWaitingPage(pageId);
    m_counters.addressEnded(false, CrawlCounters::End::PageRead);
}

void AddressEnds::fetched(const QByteArray &address)
{
    // Appends only when the address is not yet recorded, so repeated calls add one row.
    if (!m_store.PageFetched(address))
        m_store.AppendFetchedPage(address);
}
