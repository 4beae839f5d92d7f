/*
 * Keeps the counts of one search and changes them as its requests are queued, end and fail. Each
 * mutator adjusts the fields and then emits changed() once. text() and timesText() format the
 * current values for display.
 */
#include "search/crawlcounters.h"

#include <algorithm>

namespace {
QString twoDigits(qint64 value)
{
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

// Clamps at zero, so an end reported for an address that was never counted as waiting cannot make
// a count negative.
void takeOne(int &count)
{
    count = std::max(0, count - 1);
}
} // namespace

void CrawlCounters::set(const SearchCounts &counts)
{
    m_values = counts;
    Q_EMIT changed();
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

void CrawlCounters::pictureRefused()
{
    takeOne(m_values.PicturesWaiting);
    Q_EMIT changed();
}

void CrawlCounters::pageSkipped()
{
    takeOne(m_values.PagesWaiting);
    Q_EMIT changed();
}

void CrawlCounters::requestFailed(bool picture)
{
    if (picture) {
        takeOne(m_values.PicturesWaiting);
        ++m_values.PicturesFailed;
    } else {
        takeOne(m_values.PagesWaiting);
    }
    Q_EMIT changed();
}

void CrawlCounters::countIntake(IntakeOutcome outcome, UrlClass addressClass)
{
    // The count that drops is the one the address was queued under, whatever the answer turned out
    // to be.
    const bool queuedAsPage = addressClass == UrlPage;
    takeOne(queuedAsPage ? m_values.PagesWaiting : m_values.PicturesWaiting);
    switch (outcome) {
    case IntakeOutcome::PageFetched:
        // A picture address that answered with a page has failed. A page address only leaves its
        // waiting count.
        if (!queuedAsPage)
            ++m_values.PicturesFailed;
        break;
    case IntakeOutcome::PictureSaved:
        ++m_values.PicturesSaved;
        break;
    case IntakeOutcome::PictureFailed:
        ++m_values.PicturesFailed;
        break;
    }
    Q_EMIT changed();
}

void CrawlCounters::countDuplicate(UrlClass addressClass)
{
    takeOne(addressClass == UrlPage ? m_values.PagesWaiting : m_values.PicturesWaiting);
    ++m_values.PicturesDuplicated;
    Q_EMIT changed();
}

void CrawlCounters::secondPassed()
{
    ++m_values.ElapsedSeconds;
    Q_EMIT changed();
}

void CrawlCounters::runEnded()
{
    // Pictures still waiting when the run ends become failures; pages still waiting are dropped
    // without a count.
    m_values.PagesWaiting = 0;
    m_values.PicturesFailed += m_values.PicturesWaiting;
    m_values.PicturesWaiting = 0;
    Q_EMIT changed();
}

QString CrawlCounters::text() const
{
    QString counters = QStringLiteral("%1:%2->%3:%4")
                           .arg(m_values.PagesWaiting)
                           .arg(m_values.PicturesWaiting)
                           .arg(m_values.PicturesSaved)
                           .arg(m_values.PicturesFailed);
    // Example: 3 pages waiting, 12 pictures waiting, 40 saved, 2 failed and 5 duplicates give
    // "3:12->40:2 dup:5".
    if (m_values.PicturesDuplicated > 0)
        counters += QStringLiteral(" dup:%1").arg(m_values.PicturesDuplicated);
    return counters;
}

QString CrawlCounters::timesText() const
{
    if (m_values.PicturesSaved <= 0)
        return {};
    // Whole-number division throughout; failed pictures weigh a tenth, a
    // duplicate as much as a saved one (it was fetched and taken in).
    const qint64 divisor =
        qint64(m_values.PicturesSaved) + m_values.PicturesDuplicated + m_values.PicturesFailed / 10;
    const qint64 remaining =
        qint64(m_values.PagesWaiting + m_values.PicturesWaiting) * m_values.ElapsedSeconds / divisor;
    return FormatDuration(m_values.ElapsedSeconds) + QLatin1Char('|') + FormatDuration(remaining);
}

QString CrawlCounters::FormatDuration(qint64 seconds)
{
    // Example: 3725 s is 1 hour with 125 s left over, which gives "01:02:05".
    const qint64 hours = seconds / 3600;
    const qint64 rest = seconds % 3600;
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(rest / 60) + QLatin1Char(':') + twoDigits(rest % 60);
}

void CrawlCounters::pictureDeleted()
{
    m_values.PicturesSaved = qMax(0, m_values.PicturesSaved - 1);
    Q_EMIT changed();
}

void CrawlCounters::failuresRequeued(int pages, int pictures)
{
    m_values.PagesWaiting += pages;
    m_values.PicturesWaiting += pictures;
    // Only the pictures among the requeued addresses leave the failed count, and it does not go
    // below zero.
    m_values.PicturesFailed = qMax(0, m_values.PicturesFailed - pictures);
    Q_EMIT changed();
}
