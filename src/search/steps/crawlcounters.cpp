#include "search/steps/crawlcounters.h"

#include <algorithm>

namespace {
QString twoDigits(qint64 value)
{
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

void takeOne(int &count)
{
    count = std::max(0, count - 1);
}
} // namespace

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
    ++m_pagesNeedingScripts;
}

void CrawlCounters::pageQueued()
{
    ++m_values.PagesWaiting;
    Q_EMIT changed();
}

void CrawlCounters::pictureQueued()
{
    ++m_values.PicturesWaiting;
    Q_EMIT changed();
}

void CrawlCounters::addressEnded(bool picture, End end)
{
    takeOne(picture ? m_values.PicturesWaiting : m_values.PagesWaiting);
    switch (end) {
    case End::PageRead:
        ++m_values.PagesRead;
        break;
    case End::Saved:
        ++m_values.PicturesSaved;
        break;
    case End::Duplicate:
        ++m_values.PicturesDuplicated;
        break;
    case End::Failed:
        ++m_values.PicturesFailed;
        break;
    case End::Refused:
        ++m_values.AddressesRefused;
        break;
    case End::Skipped:
        ++m_values.AddressesSkipped;
        ++m_robotsSkips;
        break;
    case End::SkippedForType:
        ++m_values.AddressesSkipped;
        ++m_typeSkips;
        break;
    }
    Q_EMIT changed();
}

void CrawlCounters::pageUnrendered()
{
    ++m_values.PagesUnrendered;
    Q_EMIT changed();
}

void CrawlCounters::pageContained()
{
    ++m_values.PagesContained;
    Q_EMIT changed();
}

void CrawlCounters::linkRefused(LinkFilter filter, int count)
{
    m_linksRefused[std::size_t(filter)] += std::max(0, count);
}

void CrawlCounters::picturesRefused(SizeFilter filter, int count)
{
    m_sizeRefused[std::size_t(filter)] += std::max(0, count);
}

SearchCounts CrawlCounters::fromLedger(const LedgerFigures &ledger, qint64 picturesKept, int elapsedSeconds)
{
    SearchCounts counts;
    counts.PagesWaiting = int(ledger.pagesWaiting);
    counts.PicturesWaiting = int(ledger.picturesWaiting);
    counts.PicturesSaved = int(picturesKept);
    counts.PicturesFailed = int(ledger.failed);
    counts.ElapsedSeconds = elapsedSeconds;
    counts.PicturesDuplicated = int(ledger.duplicates);
    counts.AddressesRefused = int(ledger.refusedBySize);
    counts.AddressesSkipped = int(ledger.skipped);
    counts.PagesRead = int(ledger.pagesRead);
    counts.PagesUnrendered = int(ledger.unrendered);
    counts.PagesContained = int(ledger.contained);
    return counts;
}

void CrawlCounters::secondPassed()
{
    ++m_values.ElapsedSeconds;
    Q_EMIT changed();
}

QString CrawlCounters::text() const
{
    QString counters = QStringLiteral("%1:%2->%3:%4")
                           .arg(m_values.PagesWaiting)
                           .arg(m_values.PicturesWaiting)
                           .arg(m_values.PicturesSaved)
                           .arg(m_values.PicturesFailed);
    if (m_values.PicturesDuplicated > 0)
        counters += QStringLiteral(" dup:%1").arg(m_values.PicturesDuplicated);
    if (m_values.AddressesRefused > 0)
        counters += QStringLiteral(" refused:%1").arg(m_values.AddressesRefused);
    if (m_values.AddressesSkipped > 0)
        counters += QStringLiteral(" skipped:%1").arg(m_values.AddressesSkipped);
    return counters;
}

QString CrawlCounters::timesText(bool rendering) const
{
    if (m_values.PicturesSaved <= 0)
        return {};
    // Whole-number division throughout; failed pictures weigh a tenth, a
    // duplicate as much as a saved one (it was fetched and taken in).
    const qint64 divisor = qint64(m_values.PicturesSaved) + m_values.PicturesDuplicated + m_values.PicturesFailed / 10;
    const qint64 remaining =
        qint64(m_values.PagesWaiting + m_values.PicturesWaiting) * m_values.ElapsedSeconds / divisor;
    return formatDuration(m_values.ElapsedSeconds) + QLatin1Char('|')
        + (rendering ? QStringLiteral("about ") : QString()) + formatDuration(remaining);
}

QString CrawlCounters::formatDuration(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const qint64 rest = seconds % 3600;
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(rest / 60) + QLatin1Char(':') + twoDigits(rest % 60);
}

void CrawlCounters::pictureDeleted()
{
    m_values.PicturesSaved = qMax(0, m_values.PicturesSaved - 1);
    Q_EMIT changed();
}

void CrawlCounters::pictureRestored()
{
    ++m_values.PicturesSaved;
    Q_EMIT changed();
}

void CrawlCounters::failuresRequeued(int pages, int pictures)
{
    m_values.PagesWaiting += pages;
    m_values.PicturesWaiting += pictures;
    m_values.PicturesFailed = qMax(0, m_values.PicturesFailed - pages - pictures);
    Q_EMIT changed();
}
