/*
 * Records how an address ended in three places: a row in the store, the run's counters, and a
 * report to the display. list handles failed, refused and skipped addresses and maps the row's
 * kind and cause onto both the counter end and the report end. readUnrendered and
 * renderedContained share notePageRead, which writes a row and a report but counts a note rather
 * than an end. readElsewhere and fetched work only on the store, and readElsewhere also on the
 * counters.
 */
#include "search/steps/addressends.h"

#include "search/steps/crawlcounters.h"
#include "search/controller/crawldisplay.h"
#include "store/crawlstore.h"

namespace {
// MaximumBytes and PictureType both reach AboveMaximumBytes; list never passes PictureType here,
// since it counts that refusal as a link refused by type.
CrawlCounters::SizeFilter sizeFilterOf(AddressRow::SizeLimit limit)
{
    switch (limit) {
    case AddressRow::SizeLimit::MinimumBytes:
        return CrawlCounters::SizeFilter::BelowMinimumBytes;
    case AddressRow::SizeLimit::MinimumPixels:
        return CrawlCounters::SizeFilter::BelowReadSize;
    case AddressRow::SizeLimit::MaximumPixels:
        return CrawlCounters::SizeFilter::AbovePixelLimit;
    case AddressRow::SizeLimit::MaximumBytes:
    case AddressRow::SizeLimit::PictureType:
        break;
    }
    return CrawlCounters::SizeFilter::AboveMaximumBytes;
}
} // namespace

void AddressEnds::list(const QByteArray &address, const QByteArray &referrer, bool picture, const AddressRow &row)
{
    m_store.appendFailure(address, row.reason, row.kind);
    const bool robots = row.skip == AddressRow::SkipCause::Robots;
    // The chain picks the end in order: RefusedBySize gives Refused, any kind but Skipped gives
    // Failed, a robots skip gives Skipped, and any other skip gives SkippedForType. For example,
    // Skipped with NeitherPageNorPicture raises addressesSkipped and the type skips.
    m_counters.addressEnded(picture,
                            row.kind == AddressEnd::RefusedBySize ? CrawlCounters::End::Refused
                                : row.kind != AddressEnd::Skipped ? CrawlCounters::End::Failed
                                : robots                          ? CrawlCounters::End::Skipped
                                                                  : CrawlCounters::End::SkippedForType);
    // A refusal by picture type goes to the link counts, not the size counts.
    if (row.kind == AddressEnd::RefusedBySize && row.limit == AddressRow::SizeLimit::PictureType)
        m_counters.linkRefused(CrawlCounters::LinkFilter::Type);
    else if (row.kind == AddressEnd::RefusedBySize)
        m_counters.picturesRefused(sizeFilterOf(row.limit));
    AddressEndReport report;
    // Both skip causes reach the report as Skipped.
    report.end = row.kind == AddressEnd::RefusedBySize ? AddressEndReport::End::Refused
        : row.kind == AddressEnd::Skipped              ? AddressEndReport::End::Skipped
                                                       : AddressEndReport::End::Failed;
    report.picture = picture;
    report.address = address;
    report.referrer = referrer;
    report.reason = row.reason;
    m_display.reportAddressEnd(report);
}

void AddressEnds::readUnrendered(const QByteArray &address, const QByteArray &referrer, const QString &reason)
{
    m_counters.pageUnrendered();
    // The waiting count is left alone: this note is not where the address ends.
    notePageRead(address, referrer, reason, AddressEnd::ReadUnrendered, AddressEndReport::End::Unrendered);
}

void AddressEnds::renderedContained(const QByteArray &address, const QByteArray &referrer, const QString &reason)
{
    m_counters.pageContained();
    notePageRead(address, referrer, reason, AddressEnd::RenderedContained, AddressEndReport::End::Contained);
}

void AddressEnds::notePageRead(const QByteArray &address, const QByteArray &referrer, const QString &reason,
                               AddressEnd kind, AddressEndReport::End end)
{
    m_store.appendFailure(address, reason, kind);
    AddressEndReport report;
    report.end = end;
    report.picture = false;
    report.address = address;
    report.referrer = referrer;
    report.reason = reason;
    m_display.reportAddressEnd(report);
}

void AddressEnds::readElsewhere(qint64 pageId)
{
    // The store's page-read figure rises and the waiting row goes before the counters move the
    // page from waiting to read.
    m_store.recordPageRead();
    m_store.deleteWaitingPage(pageId);
    m_counters.addressEnded(false, CrawlCounters::End::PageRead);
}

void AddressEnds::fetched(const QByteArray &address)
{
    // Checking first keeps one row per address, so repeated calls add nothing.
    if (!m_store.pageFetched(address))
        m_store.appendFetchedPage(address);
}
