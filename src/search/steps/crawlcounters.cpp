/*
 * Holds the run's counts in a SearchCounts, beside run-only tallies of refused links, size
 * refusals, robots and type skips, and pages needing scripts. Queue calls raise the waiting
 * counts, and addressEnded moves an address from waiting to its end. Changes to the SearchCounts
 * emit changed(), while the run-only tallies change without a signal. text and timesText format
 * the values for two panels, and fromLedger builds counts from the store's figures.
 */
#include "search/steps/crawlcounters.h"

#include <algorithm>

namespace {
QString twoDigits(qint64 value)
{
    // 7 becomes "07" and 12 stays "12".
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

void takeOne(int &count)
{
    // Floors at zero, so 0 stays 0 rather than going negative.
    count = std::max(0, count - 1);
}
} // namespace

// Restoring keeps the stored figures but starts every run-only tally at zero, with one changed()
// for the whole change.
void CrawlCounters::set(const SearchCounts &counts)
{
    m_values = counts;
    m_linksRefused = {};
    m_sizeRefused = {};
    m_robotsSkips = 0;
    m_pagesNeedingScripts = 0;
    m_typeSkips = 0;
    Q_EMIT changed();
}

void CrawlCounters::pageNeedingScripts()
{
    // No changed() here: only changes to the SearchCounts are announced.
    ++m_pagesNeedingScripts;
}

void CrawlCounters::pageQueued()
{
    ++m_values.pagesWaiting;
    Q_EMIT changed();
}

void CrawlCounters::pictureQueued()
{
    ++m_values.picturesWaiting;
    Q_EMIT changed();
}

void CrawlCounters::addressEnded(bool picture, End end)
{
    // The waiting count drops first (floored at zero), then the end's count rises; both skip ends
    // raise addressesSkipped and one run-only tally each.
    takeOne(picture ? m_values.picturesWaiting : m_values.pagesWaiting);
    switch (end) {
    case End::PageRead:
        ++m_values.pagesRead;
        break;
    case End::Saved:
        ++m_values.picturesSaved;
        break;
    case End::Duplicate:
        ++m_values.picturesDuplicated;
        break;
    case End::Failed:
        ++m_values.picturesFailed;
        break;
    case End::Refused:
        ++m_values.addressesRefused;
        break;
    case End::Skipped:
        ++m_values.addressesSkipped;
        ++m_robotsSkips;
        break;
    case End::SkippedForType:
        ++m_values.addressesSkipped;
        ++m_typeSkips;
        break;
    }
    Q_EMIT changed();
}

void CrawlCounters::pageUnrendered()
{
    ++m_values.pagesUnrendered;
    Q_EMIT changed();
}

void CrawlCounters::pageContained()
{
    ++m_values.pagesContained;
    Q_EMIT changed();
}

void CrawlCounters::linkRefused(LinkFilter filter, int count)
{
    // A negative count adds nothing. The enum value indexes the array directly, so its size must
    // stay equal to the number of filters.
    m_linksRefused[std::size_t(filter)] += std::max(0, count);
}

void CrawlCounters::picturesRefused(SizeFilter filter, int count)
{
    m_sizeRefused[std::size_t(filter)] += std::max(0, count);
}

SearchCounts CrawlCounters::fromLedger(const LedgerFigures &ledger, qint64 picturesKept, int elapsedSeconds)
{
    SearchCounts counts;
    counts.pagesWaiting = int(ledger.pagesWaiting);
    counts.picturesWaiting = int(ledger.picturesWaiting);
    counts.picturesSaved = int(picturesKept);
    counts.picturesFailed = int(ledger.failed);
    counts.elapsedSeconds = elapsedSeconds;
    counts.picturesDuplicated = int(ledger.duplicates);
    counts.addressesRefused = int(ledger.refusedBySize);
    counts.addressesSkipped = int(ledger.skipped);
    counts.pagesRead = int(ledger.pagesRead);
    counts.pagesUnrendered = int(ledger.unrendered);
    counts.pagesContained = int(ledger.contained);
    return counts;
}

void CrawlCounters::secondPassed()
{
    ++m_values.elapsedSeconds;
    Q_EMIT changed();
}

QString CrawlCounters::text() const
{
    // For example, 3 pages and 10 pictures waiting, 5 saved, 1 failed, 2 duplicates and none
    // refused give "3:10->5:1 dup:2".
    QString counters = QStringLiteral("%1:%2->%3:%4")
                           .arg(m_values.pagesWaiting)
                           .arg(m_values.picturesWaiting)
                           .arg(m_values.picturesSaved)
                           .arg(m_values.picturesFailed);
    if (m_values.picturesDuplicated > 0)
        counters += QStringLiteral(" dup:%1").arg(m_values.picturesDuplicated);
    if (m_values.addressesRefused > 0)
        counters += QStringLiteral(" refused:%1").arg(m_values.addressesRefused);
    if (m_values.addressesSkipped > 0)
        counters += QStringLiteral(" skipped:%1").arg(m_values.addressesSkipped);
    return counters;
}

QString CrawlCounters::timesText(bool rendering) const
{
    // This return also keeps the divisor below at one or more.
    if (m_values.picturesSaved <= 0)
        return {};
    // Whole-number division throughout; failed pictures weigh a tenth, a
    // duplicate as much as a saved one (it was fetched and taken in).
    const qint64 divisor = qint64(m_values.picturesSaved) + m_values.picturesDuplicated + m_values.picturesFailed / 10;
    // For example, 4 saved, 1 duplicate and 25 failed give a divisor of 4+1+2=7. With 20 waiting
    // and 70 seconds elapsed, 20*70/7=200, and the text is "00:01:10|00:03:20".
    const qint64 remaining =
        qint64(m_values.pagesWaiting + m_values.picturesWaiting) * m_values.elapsedSeconds / divisor;
    return formatDuration(m_values.elapsedSeconds) + QLatin1Char('|')
        + (rendering ? QStringLiteral("about ") : QString()) + formatDuration(remaining);
}

QString CrawlCounters::formatDuration(qint64 seconds)
{
    // For example, 3725 seconds give 1 hour with a rest of 125, which is "01:02:05".
    const qint64 hours = seconds / 3600;
    const qint64 rest = seconds % 3600;
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(rest / 60) + QLatin1Char(':') + twoDigits(rest % 60);
}

void CrawlCounters::pictureDeleted()
{
    m_values.picturesSaved = qMax(0, m_values.picturesSaved - 1);
    Q_EMIT changed();
}

void CrawlCounters::pictureRestored()
{
    ++m_values.picturesSaved;
    Q_EMIT changed();
}

void CrawlCounters::failuresRequeued(int pages, int pictures)
{
    m_values.pagesWaiting += pages;
    m_values.picturesWaiting += pictures;
    // The waiting counts rise by the full numbers, while failed drops by their sum, floored at
    // zero. For example, 3 failed with 2 pages and 2 pictures requeued leave 0 failed and 4 more
    // waiting.
    m_values.picturesFailed = qMax(0, m_values.picturesFailed - pages - pictures);
    Q_EMIT changed();
}
