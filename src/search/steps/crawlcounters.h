#pragma once

#include "store/runrecord.h"
#include "store/storerecords.h"

#include <array>

#include <QObject>
#include <QString>

// The counters of the search that runs or was opened last,
// pages:pictures->saved:failed and the elapsed seconds. The only place they
// change; every change is announced once through changed().
class CrawlCounters : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const SearchCounts &values() const { return m_values; }

    // A new run, or the counts a stored search was left with.
    void reset() { set(SearchCounts{}); }
    void restore(const SearchCounts &counts) { set(counts); }

    void pageQueued();
    void pictureQueued();
    // Where a waiting address ended, as the store's ledger records it: it
    // leaves the waiting count of the table it waited in (picture: the
    // pictures') and counts in its end. A page read counts nowhere else.
    // Skipped: robots.txt disallows it; SkippedForType: its answer was
    // neither a page nor a picture.
    enum class End
    {
        PageRead,
        Saved,
        Duplicate,
        Failed,
        Refused,
        Skipped,
        SkippedForType
    };
    void addressEnded(bool picture, End end);
    // A page read (or about to be) without its scripts: a note, not an end.
    void pageUnrendered();
    // A page rendered with some of its requests refused: a note too.
    void pageContained();
    // A link the search did not admit, by the filter that kept it out: a
    // count for the run only, of links (one address linked twice counts
    // twice), with no row in the store.
    enum class LinkFilter
    {
        Type,
        Keyword,
        OffSite,
        TooLong
    };
    void linkRefused(LinkFilter filter, int count = 1);
    int linksRefused(LinkFilter filter) const { return m_linksRefused[std::size_t(filter)]; }
    // A picture kept out by a size limit, or an address robots.txt
    // disallows: a count for the run only, beside the ledger's rows, that
    // tells which limit it was. Below the page-given size is decided in the
    // page scan and has no row either; below the minimum width or height
    // once read (where the page gave no size) has its row.
    enum class SizeFilter
    {
        BelowMinimumBytes,
        AboveMaximumBytes,
        BelowGivenSize,
        BelowReadSize,
        AbovePixelLimit
    };
    void picturesRefused(SizeFilter filter, int count = 1);
    int picturesRefusedBy(SizeFilter filter) const { return m_sizeRefused[std::size_t(filter)]; }
    int robotsSkipsThisRun() const { return m_robotsSkips; }
    // A page read as served that gave nothing to follow and seems built by
    // its scripts, in a run without them: a count for the run only.
    void pageNeedingScripts();
    int pagesNeedingScriptsThisRun() const { return m_pagesNeedingScripts; }
    int typeSkipsThisRun() const { return m_typeSkips; }
    void secondPassed();
    // A saved picture's record was deleted: by the user, or a thumbnail
    // its big picture replaced.
    void pictureDeleted();
    // A deleted picture came back (undo).
    void pictureRestored();
    // Failed addresses put back into the waiting tables: they wait again
    // and no longer count as failed.
    void failuresRequeued(int pages, int pictures);
    // The counts the store holds for a search: its ledger, the pictures it
    // keeps now and the seconds its runs took.
    static SearchCounts fromLedger(const LedgerFigures &ledger, qint64 picturesKept, int elapsedSeconds);

    // Panel 1: pages:pictures->saved:failed, followed by " dup:N",
    // " refused:N" and " skipped:N" once there are any.
    QString text() const;
    // Panel 11: elapsed|remaining, empty until a picture is saved.
    // "elapsed|remaining"; a remaining time of pages that are rendered is
    // only a rough guess (a page's scripts take as long as they take), and
    // says so.
    QString timesText(bool rendering = false) const;
    // s seconds as hh:mm:ss (hours may have more digits).
    static QString formatDuration(qint64 seconds);

Q_SIGNALS:
    void changed();

private:
    void set(const SearchCounts &counts);

    SearchCounts m_values;
    std::array<int, 4> m_linksRefused{};
    std::array<int, 5> m_sizeRefused{};
    int m_robotsSkips = 0;
    int m_pagesNeedingScripts = 0;
    int m_typeSkips = 0;
};
