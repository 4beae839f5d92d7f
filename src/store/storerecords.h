#pragma once

#include "pictures/picturerecord.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The six tables of the first layout of a search store, named for what
// they hold; their stored names are in storenames.h.
enum class StoreTable
{
    ParameterRecord, // T_Listboxs
    WaitingPages, // T_Listbox1
    WaitingPictures, // T_Listbox7
    FetchedPages, // T_Listbox9
    PicturePairs, // T_Listbox2
    Pictures // T_Listview1
};

// The table of a stored name, matched without regard to case ("T_listbox1").
std::optional<StoreTable> storeTableNamed(const QString &name);
// The table's stored name.
const char *storeTableName(StoreTable table);

// A record of the pages-waiting table.
struct WaitingPage
{
    qint64 id = 0; // the record's key, for deleting it
    QByteArray url;
    QByteArray linkRecord; // the link record text
    int level = 0;
    bool taken = false; // its request runs
    int tries = 0; // requests that met a passing fault (refused, reset, time-out, 5xx, 429)
};

// A record of the pictures-waiting table.
struct WaitingPicture
{
    qint64 id = 0;
    QByteArray url;
    QByteArray linkRecord;
    bool taken = false; // its request runs
    int tries = 0;
    // The level it has should it answer with a page: one below the page it
    // was found on; 0 where that is not known.
    int level = 0;
};

// How a found address ended when it was not fetched whole: the rows of the
// table of failures. Refusals and skips are listed beside the failures so
// that every address the search found can be accounted for, and an address
// listed is not fetched again when another page links it.
enum class AddressEnd
{
    Failed = 0, // the request or the picture failed
    RefusedBySize = 1, // outside the size limits (declared, or grown past them)
    // Never asked for (robots.txt disallows it) or ended at its header (its
    // answer is neither a page nor a picture).
    Skipped = 2,
    // A page read as the server sent it because its scripts could not be
    // run: a note beside the page read, not an end of its own, so it is
    // neither counted as found nor tried again.
    ReadUnrendered = 3,
    // A page rendered with some of its requests refused (they would have
    // reached the user's machine or network, or sent something): a note
    // like the one before.
    RenderedContained = 4,
};
// "failed", "refused", "skipped", "unrendered", "contained": the word a
// listing shows.
const char *addressEndWord(AddressEnd end);

// A picture or page that failed, was refused or skipped, and why: kept so a
// person can tell a broken site from a broken run.
struct FailedAddress
{
    QByteArray url;
    QString reason;
    AddressEnd kind = AddressEnd::Failed;

    bool operator==(const FailedAddress &) const = default;
};

// A picture whose bytes equal those of a picture the search had saved: it is
// not saved again but recorded with that picture.
struct DuplicatePicture
{
    QByteArray url; // where it was fetched
    qint64 pictureId = 0; // the picture saved with these bytes (its record may be deleted since)
    QString pictureName; // that picture's file name, kept should its record go
    QByteArray pairRow; // the pair row it would have had

    bool operator==(const DuplicatePicture &) const = default;
};

// Where the addresses a search found have ended, over all its runs. Every
// address found is admitted into a waiting table once; it leaves it saved,
// as a page read, as a duplicate, or listed (failed, refused, skipped). So
// found = ended + waiting, whatever stopped or killed the runs between.
struct LedgerFigures
{
    qint64 found = 0;
    qint64 pagesRead = 0;
    qint64 picturesSaved = 0; // ever saved, also those the person deleted since
    qint64 duplicates = 0;
    qint64 failed = 0;
    qint64 refusedBySize = 0;
    qint64 skipped = 0;
    // Pages read without their scripts; they are among pagesRead.
    qint64 unrendered = 0;
    // Pages rendered with some of their requests refused.
    qint64 contained = 0;
    qint64 pagesWaiting = 0;
    qint64 picturesWaiting = 0;

    qint64 waiting() const { return pagesWaiting + picturesWaiting; }
    qint64 ended() const { return pagesRead + picturesSaved + duplicates + failed + refusedBySize + skipped; }
    bool balanced() const { return found == ended() + waiting(); }

    bool operator==(const LedgerFigures &) const = default;
};

// A picture record with the pair row that belongs to it.
struct PictureWithPair
{
    PictureRecord picture;
    QByteArray pairRow;
};
