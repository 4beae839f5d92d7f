/*
 * Builds the end-of-run summary from the search's counts and the run's per-filter counters, then
 * formats it for the window or the command line. of() gathers one Refusal per filter that kept
 * anything out, each with its text, the window option and the command-line flag. Both refusal-line
 * methods render these through countedLine. windowText joins endWord, the saved, failed and
 * waiting counts, the refusal lines and the scripts line into one status string. of() leaves
 * leftWaiting at 0, so "Unfinished" and the waiting clause appear only once a caller sets it.
 */
#include "search/views/searchsummary.h"

#include "pictures/picturechecks.h"
#include "search/steps/crawlcounters.h"
#include "settings/settingsrecords.h"

namespace {
// A limit in KB as a person reads it: whole megabytes in MB.
QString kilobytesText(int kilobytes)
{
    // Only exact multiples become MB: 2048 gives "2 MB", while 1536 stays "1536 KB" and so does
    // 512.
    if (kilobytes >= 1024 && kilobytes % 1024 == 0)
        return QStringLiteral("%1 MB").arg(kilobytes / 1024);
    return QStringLiteral("%1 KB").arg(kilobytes);
}

QString countedLine(const SearchSummary::Refusal &refusal, const QString &hint)
{
    // With count 14, what "larger than the 300 KB limit" and hint "Options > Search, Size Max",
    // this gives "14 larger than the 300 KB limit: Options > Search, Size Max". An empty hint
    // leaves only "14 larger than the 300 KB limit".
    const QString head = QStringLiteral("%1 %2").arg(refusal.count).arg(refusal.what);
    return hint.isEmpty() ? head : head + QStringLiteral(": ") + hint;
}
} // namespace

SearchSummary SearchSummary::of(const SearchCounts &counts, const CrawlCounters &counters, const SearchParameters &p,
                                bool thumbnailsRun, const QString &folder)
{
    using Size = CrawlCounters::SizeFilter;
    using Link = CrawlCounters::LinkFilter;
    SearchSummary summary;
    summary.counts = counts;
    summary.folder = folder;
    // This is counted only for a run with scripts off, because with scripts on there is nothing to
    // suggest. A 0 here makes scriptsLine return empty, so no scripts line is shown.
    summary.pagesNeedingScripts = p.scripts ? 0 : counters.pagesNeedingScriptsThisRun();
    // Zero counts are dropped, so refusals holds only filters that refused something. The order of
    // the add calls below fixes the order of the lines.
    const auto add = [&summary](int count, QString what, QString option, QString flag) {
        if (count > 0)
            summary.refusals.append({count, std::move(what), std::move(option), std::move(flag)});
    };
    // A thumbnails run reports only its byte maximum, measured against the thumbnail's own limit.
    // The minimum-size and dimension filters are not listed for it.
    if (thumbnailsRun) {
        add(counters.picturesRefusedBy(Size::AboveMaximumBytes),
            QStringLiteral("larger than the %1 a thumbnail may weigh").arg(kilobytesText(p.maxThumbnailSize)),
            QStringLiteral("Options > Search, Thumbnail Max"), QStringLiteral("--thumb-size"));
    } else {
        add(counters.picturesRefusedBy(Size::AboveMaximumBytes),
            QStringLiteral("larger than the %1 limit").arg(kilobytesText(p.maxPictureSize)),
            QStringLiteral("Options > Search, Size Max"), QStringLiteral("--max-size"));
        add(counters.picturesRefusedBy(Size::BelowMinimumBytes),
            QStringLiteral("smaller than the %1 minimum").arg(kilobytesText(p.minPictureSize)),
            QStringLiteral("Options > Search, Size Min"), QStringLiteral("--min-size"));
        add(counters.picturesRefusedBy(Size::BelowGivenSize),
            QStringLiteral("shown smaller than the minimum of %1x%2 pixels").arg(p.minWidth).arg(p.minHeight),
            QStringLiteral("Options > Search, Width Min and Height Min"), QStringLiteral("--min-width, --min-height"));
        add(counters.picturesRefusedBy(Size::BelowReadSize),
            QStringLiteral("smaller than the minimum of %1x%2 pixels once read").arg(p.minWidth).arg(p.minHeight),
            QStringLiteral("Options > Search, Width Min and Height Min"), QStringLiteral("--min-width, --min-height"));
    }
    // This entry has an empty option and flag, so countedLine prints it with no hint in either
    // front end.
    add(counters.picturesRefusedBy(Size::AbovePixelLimit),
        QStringLiteral("too large to show, over %1 million pixels").arg(kMaxPicturePixels / 1'000'000), {}, {});
    add(counters.linksRefused(Link::Type), QStringLiteral("of a picture type switched off"),
        QStringLiteral("Options > Search, Pictures"),
        QStringLiteral("the saved types, or leave out --no-jpg and the like"));
    add(counters.linksRefused(Link::Keyword), QStringLiteral("links left out by the keywords"),
        QStringLiteral("Options > Contents, Keywords"), QStringLiteral("--include, --exclude"));
    add(counters.linksRefused(Link::OffSite), QStringLiteral("links off the start site"),
        QStringLiteral("Options > Contents, All URLs"), QStringLiteral("--all-urls"));
    add(counters.robotsSkipsThisRun(), QStringLiteral("disallowed by robots.txt"),
        QStringLiteral("Options > Connection, Obey robots.txt"), QStringLiteral("--no-robots"));
    // Nothing to change: such a link leads to no page and no picture.
    add(counters.typeSkipsThisRun(), QStringLiteral("links to neither a page nor a picture (a zip, a video...)"), {},
        {});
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
    // The command line prefers the flag and falls back on the window option when the flag is
    // empty. When both are empty, as for the pixel limit, the bare line is printed.
    for (const Refusal &refusal : refusals)
        lines.append(countedLine(refusal, refusal.flag.isEmpty() ? refusal.option : refusal.flag));
    return lines;
}

namespace {
QString scriptsLine(int pages, const QString &how)
{
    if (pages <= 0)
        return {};
    // With one page the wording is singular and the count is written as "1"; any higher count
    // takes the plural form.
    return pages == 1
        ? QStringLiteral("1 page gave nothing to follow without its scripts and seems built by them: %1").arg(how)
        : QStringLiteral("%1 pages gave nothing to follow without their scripts and seem built by them: %2")
              .arg(pages)
              .arg(how);
}
} // namespace

QString SearchSummary::windowScriptsLine() const
{
    return scriptsLine(pagesNeedingScripts, QStringLiteral("Options > Advanced, Enable Javascript Interpreter"));
}

QString SearchSummary::commandLineScriptsLine() const
{
    return scriptsLine(pagesNeedingScripts, QStringLiteral("try --scripts"));
}

QString SearchSummary::endWord(bool stopped) const
{
    if (stopped)
        return QStringLiteral("Stopped");
    // "Stopped" wins even when addresses are still waiting; otherwise any waiting address makes
    // the run "Unfinished".
    return leftWaiting > 0 ? QStringLiteral("Unfinished") : QStringLiteral("Finished");
}

QString SearchSummary::windowText(bool stopped) const
{
    // For example: "Finished: 120 saved in <folder>, 3 failed; skipped 14 larger than the 300 KB
    // limit: Options > Search, Size Max".
    QString text = QStringLiteral("%1: %2 saved in %3").arg(endWord(stopped)).arg(counts.picturesSaved).arg(folder);
    if (counts.picturesFailed > 0)
        text += QStringLiteral(", %1 failed").arg(counts.picturesFailed);
    if (leftWaiting > 0)
        text += QStringLiteral(", %1 still waiting (Continue fetches them)").arg(leftWaiting);
    const QStringList skipped = windowRefusalLines();
    if (!skipped.isEmpty())
        text += QStringLiteral("; skipped ") + skipped.join(QStringLiteral("; "));
    const QString scripts = windowScriptsLine();
    if (!scripts.isEmpty())
        text += QStringLiteral("; ") + scripts;
    return text;
}
