/*
 * Builds the end-of-search summary: the counts and folder, plus one refusal entry for each filter
 * that turned something away. Of reads the refusal counters of CrawlCounters and pairs each
 * nonzero count with its wording, the Options place that sets it and the command-line flag.
 * windowRefusalLines and commandLineRefusalLines turn the same entries into lines for the window
 * or the command line, and windowText joins them into one status sentence.
 */
#include "search/searchsummary.h"

#include "pictures/picturechecks.h"
#include "search/crawlcounters.h"
#include "settings/settingsrecords.h"

namespace {
// A limit in KB as a person reads it: whole megabytes in MB.
QString kilobytesText(int kilobytes)
{
    // 2048 gives "2 MB"; 1536 and 512 stay in KB, as "1536 KB" and "512 KB".
    if (kilobytes >= 1024 && kilobytes % 1024 == 0)
        return QStringLiteral("%1 MB").arg(kilobytes / 1024);
    return QStringLiteral("%1 KB").arg(kilobytes);
}

// The most a thumbnail may weigh; a thumbnails run sets it in place of the
// minimum size, whatever the options say.
constexpr int kThumbnailKilobytes = 10;

QString countedLine(const SearchSummary::Refusal &refusal, const QString &hint)
{
    // Count 3 with hint "Options > Contents, All URLs" gives "3 links off the start site: Options
    // > Contents, All URLs"; an empty hint leaves the count and text alone.
    const QString head = QStringLiteral("%1 %2").arg(refusal.count).arg(refusal.what);
    return hint.isEmpty() ? head : head + QStringLiteral(": ") + hint;
}
} // namespace

SearchSummary SearchSummary::Of(const SearchCounts &counts, const CrawlCounters &counters,
                                const SearchParameters &p, bool thumbnailsRun, const QString &folder)
{
    using Size = CrawlCounters::SizeFilter;
    using Link = CrawlCounters::LinkFilter;
    SearchSummary summary;
    summary.counts = counts;
    summary.folder = folder;
    // Zero counts are skipped, so only filters that refused something appear, in the order they
    // are added below.
    const auto add = [&summary](int count, QString what, QString option, QString flag) {
        if (count > 0)
            summary.refusals.append({count, std::move(what), std::move(option), std::move(flag)});
    };
    // A thumbnails run reports only the size maximum, against the fixed thumbnail limit, with no
    // option or flag to change it; minimum size and pixel refusals are not listed.
    if (thumbnailsRun) {
        add(counters.picturesRefusedBy(Size::AboveMaximumBytes),
            QStringLiteral("larger than the %1 of a thumbnail").arg(kilobytesText(kThumbnailKilobytes)), {}, {});
    } else {
        add(counters.picturesRefusedBy(Size::AboveMaximumBytes),
            QStringLiteral("larger than the %1 limit").arg(kilobytesText(p.size1)),
            QStringLiteral("Options > Search, Size Max"), QStringLiteral("--max-size"));
        add(counters.picturesRefusedBy(Size::BelowMinimumBytes),
            QStringLiteral("smaller than the %1 minimum").arg(kilobytesText(p.size)),
            QStringLiteral("Options > Search, Size Min"), QStringLiteral("--min-size"));
        add(counters.picturesRefusedBy(Size::BelowGivenSize),
            QStringLiteral("shown smaller than the minimum of %1x%2 pixels").arg(p.width).arg(p.height),
            QStringLiteral("Options > Search, Width Min and Height Min"), QStringLiteral("--min-width, --min-height"));
        add(counters.picturesRefusedBy(Size::BelowReadSize),
            QStringLiteral("smaller than the minimum of %1x%2 pixels once read").arg(p.width).arg(p.height),
            QStringLiteral("Options > Search, Width Min and Height Min"), QStringLiteral("--min-width, --min-height"));
    }
    // The pixel limit and the link filters are reported for both kinds of run.
    add(counters.picturesRefusedBy(Size::AbovePixelLimit),
        QStringLiteral("too large to show, over %1 million pixels").arg(kMaxPicturePixels / 1'000'000), {}, {});
    add(counters.linksRefused(Link::Type), QStringLiteral("of a picture type switched off"),
        QStringLiteral("Options > Search, Pictures"), QStringLiteral("the saved types, or leave out --no-jpg and the like"));
    add(counters.linksRefused(Link::Keyword), QStringLiteral("links left out by the keywords"),
        QStringLiteral("Options > Contents, Keywords"), QStringLiteral("--include, --exclude"));
    add(counters.linksRefused(Link::OffSite), QStringLiteral("links off the start site"),
        QStringLiteral("Options > Contents, All URLs"), QStringLiteral("--all-urls"));
    add(counters.robotsSkipsThisRun(), QStringLiteral("disallowed by robots.txt"),
        QStringLiteral("Options > Connection, Obey robots.txt"), QStringLiteral("--no-robots"));
    return summary;
}

QStringList SearchSummary::windowRefusalLines() const
{
    QStringList lines;
    for (const Refusal &refusal : refusals)
        lines.append(countedLine(refusal, refusal.option));
    return lines;
}

QStringList SearchSummary::commandLineRefusalLines() const
{
    QStringList lines;
    // Without a flag the option is the hint; for the thumbnail maximum and the pixel limit both
    // are empty and the line is the count and text only.
    for (const Refusal &refusal : refusals)
        lines.append(countedLine(refusal, refusal.flag.isEmpty() ? refusal.option : refusal.flag));
    return lines;
}

QString SearchSummary::windowText(bool stopped) const
{
    // E.g. "Finished: 12 saved in D:/pics, 2 failed; skipped 3 links off the start site: Options >
    // Contents, All URLs".
    QString text = QStringLiteral("%1: %2 saved in %3")
                       .arg(stopped ? QStringLiteral("Stopped") : QStringLiteral("Finished"))
                       .arg(counts.PicturesSaved)
                       .arg(folder);
    if (counts.PicturesFailed > 0)
        text += QStringLiteral(", %1 failed").arg(counts.PicturesFailed);
    const QStringList skipped = windowRefusalLines();
    if (!skipped.isEmpty())
        text += QStringLiteral("; skipped ") + skipped.join(QStringLiteral("; "));
    return text;
}
