#pragma once

#include <QString>

// The three kinds of search; their numbers are the ones stored in parameter
// records and history icons.
enum class SearchKind
{
    AnyPicture = 0,
    Thumbnails = 1,
    BigPictures = 2
};

inline int searchKindNumber(SearchKind kind)
{
    return int(kind);
}
// A search of thumbnails stays one after its big pictures were fetched:
// the thumbnails it keeps can be ticked and fetched again.
inline bool isThumbnailsSearch(SearchKind kind)
{
    return kind != SearchKind::AnyPicture;
}
// A stored number that names no kind reads as an any-picture search.
inline SearchKind searchKindOf(int number)
{
    return number == 1 ? SearchKind::Thumbnails : number == 2 ? SearchKind::BigPictures : SearchKind::AnyPicture;
}

// The counters of a search, shown as pages:pictures->saved:failed.
struct SearchCounts
{
    int pagesWaiting = 0;
    int picturesWaiting = 0;
    int picturesSaved = 0;
    // Addresses, pages and pictures alike, whose request or picture failed:
    // one row each in the store's list of failures.
    int picturesFailed = 0;
    int elapsedSeconds = 0;
    // Pictures not saved since their bytes were saved already: neither
    // saved nor failed. Counted from the store's table of duplicates, not
    // kept in the parameter record.
    int picturesDuplicated = 0;
    // Addresses refused by the size limits after they were admitted, and
    // skipped because robots.txt disallows them; listed beside the
    // failures, not kept in the parameter record.
    int addressesRefused = 0;
    int addressesSkipped = 0;
    // Pages read: their addresses ended too, though nothing was kept.
    // Counted from the store's ledger, not kept in the parameter record.
    int pagesRead = 0;
    // Pages among those read that were read without their scripts (the
    // scripts option could not run them); listed with the failures.
    int pagesUnrendered = 0;
    // Pages rendered with some of their requests refused; listed with the
    // failures too.
    int pagesContained = 0;

    // Every address found has ended or still waits; the two make the
    // progress of a search: ended against found.
    qint64 addressesEnded() const
    {
        return qint64(pagesRead) + picturesSaved + picturesDuplicated + picturesFailed + addressesRefused
            + addressesSkipped;
    }
    qint64 addressesFound() const { return addressesEnded() + pagesWaiting + picturesWaiting; }

    bool operator==(const SearchCounts &) const = default;
};

// What a parameter record keeps of the run itself.
struct RunRecord
{
    bool substringPhaseDone = false;
    SearchCounts counts;
    SearchKind searchMode = SearchKind::AnyPicture;
    QString pageTitle;
};
